/*
 * Keeps a picture of a stage up to date through asynchronous grabs, with at most one running for
 * the item. Requests pass through refresh, which gathers those of one turn, then grabNow, which
 * starts a grab or notes why it must wait, and grabbed, which stores the answer and starts the
 * grab that was held back.
 */
#include "view/ZStageThumbnail.h"

#include "document/ZStage.h"
#include "runtime/ZGrabImage.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZEditHistory.h"

#include <QPainter>
#include <QTimer>
#include <QUndoStack>

#include <cmath>

namespace {
// The longer side of the picture when the item has no size yet.
constexpr double kFallbackSize = 256;
} // namespace

ZStageThumbnail::ZStageThumbnail(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // An item built while this is false is not connected to the undo history later; it then
    // follows only setStage, refresh and being shown.
    if (zekraValid()) {
        connect(ZEditHistory::current().undoStack(), &QUndoStack::indexChanged, this,
                &ZStageThumbnail::refresh);
    }
}

ZStageThumbnail::~ZStageThumbnail() = default;

ZStage *ZStageThumbnail::stage() const
{
    return m_stage.data();
}

void ZStageThumbnail::setStage(ZStage *stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    // A grab still running for the former stage carries the old number, so its answer will not be
    // shown for the new one.
    ++m_ticket;
    if (!m_image.isNull()) {
        m_image = QImage();
        update();
    }
    emit stageChanged();
    refresh();
}

void ZStageThumbnail::refresh()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // With this as context the call is dropped if the item is destroyed first. The flag is cleared
    // before the grab, so a request made during it gets a turn of its own.
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        grabNow();
    });
}

void ZStageThumbnail::grabNow()
{
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    if (m_running) {
        m_again = true;
        return;
    }
    if (!m_stage) {
        if (!m_image.isNull()) {
            m_image = QImage();
            update();
            emit imageChanged();
        }
        return;
    }
    // An item of 160.2 x 90 asks for 161; one without a size asks for 256.
    const double side = std::ceil(qMax(width(), height()));
    m_running = true;
    const QPointer<ZStageThumbnail> self(this);
    const quint64 ticket = m_ticket;
    ZGrabImage::instance().grabStage(m_stage, side >= 1 ? side : kFallbackSize,
                                     [self, ticket](const QImage &image) {
                                         // The item may have gone while the stage rendered.
                                         if (self)
                                             self->grabbed(ticket, image);
                                     });
}

void ZStageThumbnail::grabbed(quint64 ticket, const QImage &image)
{
    // Cleared first, or the grabNow below would only note another request and never start.
    m_running = false;
    ++m_grabCount;
    const bool current = ticket == m_ticket;
    if (current) {
        m_image = image;
        update();
        emit imageChanged();
    }
    if (m_again || !current) {
        m_again = false;
        grabNow();
    }
}

void ZStageThumbnail::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Only a request missed while hidden is made up for; showing an item with nothing pending
    // costs no grab.
    if (change == ItemVisibleHasChanged && value.boolValue && m_stale) {
        m_stale = false;
        refresh();
    }
}

void ZStageThumbnail::paint(QPainter *painter)
{
    if (m_image.isNull() || width() < 1 || height() < 1)
        return;
    // A 200 x 100 picture in a 100 x 100 item is fitted to 100 x 50 and drawn at (0, 25).
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                        fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}

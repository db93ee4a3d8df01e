/*
 * Draws the outline held by another view and keeps no copy of it between paints. A change of
 * source or a resultChanged signal only schedules a repaint; paint then fetches the path afresh
 * and fits it to the item's current size.
 */
#include "mobile/ZMattingShapeView.h"

#include "mobile/ZMattingResultView.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <limits>

ZMattingShapeView::ZMattingShapeView(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::AllButtons);
}

ZMattingShapeView::~ZMattingShapeView() = default;

QObject *ZMattingShapeView::source() const
{
    return m_source.data();
}

void ZMattingShapeView::setSource(QObject *source)
{
    auto *view = qobject_cast<ZMattingResultView *>(source);
    // A source of another type casts to null, so setting one while there is none changes nothing
    // and emits nothing.
    if (view == m_source)
        return;
    // Without this the former view would go on triggering repaints here.
    disconnect(m_resultConnection);
    m_source = view;
    if (view)
        m_resultConnection = connect(view, &ZMattingResultView::resultChanged, this,
                                     &ZMattingShapeView::updateResult);
    emit sourceChanged();
    update();
}

void ZMattingShapeView::updateResult()
{
    update();
}

void ZMattingShapeView::paint(QPainter *painter)
{
    if (!m_source)
        return;
    QPainterPath path = m_source->resultPath();
    if (path.isEmpty())
        return;
    const QRectF bounds = path.boundingRect();
    const qreal w = width();
    const qreal h = height();
    // A flat outline (no width or no height) is scaled by its other side alone.
    const qreal none = std::numeric_limits<qreal>::max();
    const qreal rx = bounds.width() > 0 ? (w - 20) / bounds.width() : none;
    const qreal ry = bounds.height() > 0 ? (h - 20) / bounds.height() : none;
    // The smaller factor makes both sides fit: a 400 x 100 outline in a 220 x 120 item gives 0.5
    // and 1, so r is 0.5, dx 10 and dy 35.
    const qreal r = qMin(rx, ry);
    // Covers an outline whose points all coincide, and an item with no room left inside the
    // margins.
    if (r == none || r <= 0)
        return;
    const qreal dx = (w - bounds.width() * r) / 2;
    const qreal dy = (h - bounds.height() * r) / 2;
    // Moving the points of this local copy, instead of scaling the painter, keeps the pen width
    // and the squares the same size at every scale.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        path.setElementPositionAt(i, (e.x - bounds.left()) * r + dx, (e.y - bounds.top()) * r + dy);
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, QColor(255, 255, 0, 64));
    painter->strokePath(path,
                        QPen(QColor(255, 255, 0), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        painter->fillRect(QRectF(e.x - 2, e.y - 2, 4, 4), QColor(255, 255, 0));
    }
}

void ZMattingShapeView::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from items underneath and brings the release here.
    event->accept();
}

void ZMattingShapeView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

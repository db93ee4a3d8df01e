/*
 * Lets the user mark an area by lasso or rectangle and turns the foreground found there into a
 * traced shape symbol. Press and move collect points in m_polygon, which paint() draws; release
 * turns them into m_path or m_rect, clears them and starts a timer. When it fires, process() grabs
 * the image, finds and traces the foreground and hands the new symbol to finish(), which may
 * switch to the selector. An empty m_polygon also means that no gesture is being drawn, which
 * Space needs to start panning.
 */
#include "view/ZSmartShapeCreator.h"

#include "document/ZDesignSelection.h"
#include "document/ZSymbol.h"
#include "runtime/Globals.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZPictureAnalysis.h"
#include "view/ZSmartTools.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>

#include <cmath>

namespace {

// The pause between the release and the grab, in milliseconds.
constexpr int kProcessDelay = 200;

} // namespace

ZSmartShapeCreator::ZSmartShapeCreator(QQuickItem *parent) : ZCreator(QString(), parent)
{
    setName(QStringLiteral("SmartShapeCreator"));
    setUsePaintedCanvas(true);
    m_timer.setSingleShot(true);
    // process() is virtual, so a derived tool's own version runs on the same timer.
    connect(&m_timer, &QTimer::timeout, this, &ZSmartShapeCreator::process);
}

ZSmartShapeCreator::~ZSmartShapeCreator() = default;

void ZSmartShapeCreator::setGrabCut(bool grabCut)
{
    if (grabCut == m_grabCut)
        return;
    m_grabCut = grabCut;
    if (isUsing())
        showToolCursor();
    emit grabCutChanged();
}

void ZSmartShapeCreator::showToolCursor()
{
    explorer()->setCursor(m_grabCut ? ZExplorer::CT_SELECT_CURVE : ZExplorer::CT_RECTANGLESELECT,
                          0.0);
}

void ZSmartShapeCreator::onInstall(ZExplorer *view)
{
    // ZTool's install: unlike other creators this one keeps the selection.
    ZTool::onInstall(view);
    showToolCursor();
}

void ZSmartShapeCreator::onUninstall(ZExplorer *view)
{
    explorer()->setCursor(ZExplorer::CT_NORMAL, 0.0);
    ZCreator::onUninstall(view);
}

void ZSmartShapeCreator::mousePressEvent(QMouseEvent *event)
{
    m_polygon.clear();
    m_polygon.append(event->localPos());
    event->accept();
}

void ZSmartShapeCreator::mouseMoveEvent(QMouseEvent *event)
{
    m_polygon.append(event->localPos());
    update();
    event->accept();
}

void ZSmartShapeCreator::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_polygon.isEmpty())
        return;
    const QRectF box = m_polygon.boundingRect();
    // Both sides must be under 2 to count as a click: a flat stroke of 50 by 1 still goes on.
    if (box.width() < 2 && box.height() < 2) {
        m_polygon.clear();
        update();
        return;
    }
    if (m_grabCut) {
        m_path = QPainterPath();
        m_path.addPolygon(m_polygon);
    } else {
        const QPointF first = m_polygon.first();
        const QPointF last = m_polygon.last();
        const int x = int(std::trunc(first.x()));
        const int y = int(std::trunc(first.y()));
        // A drag to the left or up gives a negative size, which normalized() turns positive: from
        // x 80.7 to 30.9 the width is 30 - 80 = -50.
        m_rect =
            QRect(x, y, int(std::trunc(last.x())) - x, int(std::trunc(last.y())) - y).normalized();
    }
    m_polygon.clear();
    update();
    // Ctrl is read now because finish() runs only after the delay, when the key may be up again.
    m_keepTool = event->modifiers() & Qt::ControlModifier;
    // The delay gives the repaint time to take the red outline off the screen before the grab. A
    // second release within it restarts the timer, so only the later area is processed.
    m_timer.start(kProcessDelay);
}

void ZSmartShapeCreator::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        if (m_polygon.isEmpty()) {
            explorer()->setMovePage(true);
            explorer()->setCursor(ZExplorer::CT_PAN, 0.0);
        }
        event->accept();
        return;
    }
    ZCreator::keyPressEvent(event);
}

void ZSmartShapeCreator::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        // A held key can send repeated releases; acting on them would end the pan while Space is
        // still down.
        if (event->isAutoRepeat()) {
            event->ignore();
            return;
        }
        if (explorer()->movePage() && m_polygon.isEmpty()) {
            explorer()->setMovePage(false);
            showToolCursor();
        }
        event->accept();
        return;
    }
    ZCreator::keyReleaseEvent(event);
}

void ZSmartShapeCreator::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

void ZSmartShapeCreator::paint(QPainter *painter)
{
    if (m_polygon.isEmpty())
        return;
    painter->setPen(QPen(QColor(255, 0, 0, 255), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    if (m_grabCut)
        painter->drawPolyline(m_polygon);
    else
        painter->drawRect(QRectF(m_polygon.first(), m_polygon.last()));
}

void ZSmartShapeCreator::finish(ZSymbol *symbol)
{
    // With Ctrl held at the release the tool stays active for the next area; it also stays when no
    // symbol was made.
    if (m_keepTool || !symbol)
        return;
    selector().setIsUsing(true);
    ZDesignSelection::current().select(static_cast<QObject *>(symbol), true);
}

void ZSmartShapeCreator::process()
{
    m_timer.stop();
    QImage image = grabItemArea(this);
    if (image.isNull())
        return;
    ZPictureAnalysis *analysis = ZPictureAnalysis::installed();
    if (!analysis)
        return;
    QPainterPath outline;
    if (m_grabCut) {
        // Grab-cut rewrites the path it is given, so it works on a copy and m_path changes only on
        // success.
        QPainterPath region = m_path;
        if (!analysis->mattingImageByGrabcut(image, region, false, false, 1) || region.isEmpty())
            return;
        m_path = region;
        outline = region;
    } else {
        const QImage area = image.copy(m_rect);
        const QByteArray foreground = foregroundByThreshold(area);
        if (foreground.isEmpty())
            return;
        QImage alpha(area.size(), QImage::Format_ARGB32);
        for (int y = 0; y < alpha.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(alpha.scanLine(y));
            const char *mask = foreground.constData() + qsizetype(y) * alpha.width();
            for (int x = 0; x < alpha.width(); ++x)
                line[x] = mask[x] ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0);
        }
        outline = analysis->traceImageToPath(alpha, 0);
        // The trace starts at the crop's corner: with m_rect at (100, 50), a point (5, 5) moves to
        // (105, 55).
        outline.translate(m_rect.x(), m_rect.y());
    }
    finish(addTracedShapeSymbol(this, outline));
}

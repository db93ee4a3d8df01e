/*
 * Builds a closed curve from clicks and drags, keeping anchors, in-handles and out-handles in
 * three lists that must stay the same length. A press turns the floating last entry into a fixed
 * anchor, a drag shapes its handles, and the release appends a new floating entry. Hovering moves
 * that entry and decides whether the next release closes the curve instead. The preview is rebuilt
 * from the lists after such changes, and the finished outline is a mapped copy of it.
 */
#include "canvas/ZDrawBezier.h"

#include "canvas/ZCanvasHost.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QRectF>

#include <cmath>

namespace {
// Half the side of the square around the first anchor that closes the outline.
constexpr double kCloseReach = 4.0;
constexpr double kMarkRadius = 5.0;
} // namespace

ZDrawBezier::ZDrawBezier(ZCanvasHost *editor) : ZAbstractDrawTool(editor) { }

ZDrawBezier::~ZDrawBezier() = default;

void ZDrawBezier::rebuildPreview()
{
    m_preview = QPainterPath();
    if (m_anchors.isEmpty())
        return;
    m_preview.moveTo(m_anchors.first());
    // Each curve leaves the previous anchor by its out-handle and arrives by the in-handle of the
    // next, so n entries give n - 1 curves.
    for (int i = 1; i < m_anchors.size(); ++i)
        m_preview.cubicTo(m_outHandles.at(i - 1), m_inHandles.at(i), m_anchors.at(i));
}

void ZDrawBezier::pullLastHandle(const QPointF &handle)
{
    m_outHandles.last() = handle;
    // The anchor is the midpoint of its two handles: anchor (10, 10) with the handle at (14, 12)
    // puts the in-handle at (6, 8).
    m_inHandles.last() = 2 * m_anchors.last() - handle;
}

void ZDrawBezier::setLast(const QPointF &anchor, const QPointF &in, const QPointF &out)
{
    m_anchors.last() = anchor;
    m_inHandles.last() = in;
    m_outHandles.last() = out;
}

void ZDrawBezier::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    const QPointF p(event->pos());
    // The floating entry gives way to the pressed point. With empty lists a new outline starts,
    // and the previous result is dropped.
    if (!m_anchors.isEmpty()) {
        m_anchors.removeLast();
        m_inHandles.removeLast();
        m_outHandles.removeLast();
    } else {
        setPath(QPainterPath());
    }
    m_anchors.append(p);
    m_inHandles.append(p);
    m_outHandles.append(p);
}

void ZDrawBezier::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || m_anchors.isEmpty())
        return;
    pullLastHandle(QPointF(event->pos()));
    rebuildPreview();
    editor()->update();
}

void ZDrawBezier::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    if (m_anchors.isEmpty())
        return;
    // Closing was decided by the last hover, not by where the button is released. The last entry
    // takes over the first anchor with both handles, which discards any drag of this press and
    // lets the final curve arrive along the first anchor's in-handle.
    if (m_closing) {
        setLast(m_anchors.first(), m_inHandles.first(), m_outHandles.first());
        rebuildPreview();
        QPainterPath outline = m_preview;
        // The control points of the curves are path elements too, so they are mapped along with
        // the anchors.
        for (int i = 0; i < outline.elementCount(); ++i) {
            const QPointF p = editor()->mapToCanvas(outline.elementAt(i));
            outline.setElementPositionAt(i, p.x(), p.y());
        }
        setPath(outline);
        m_anchors.clear();
        m_inHandles.clear();
        m_outHandles.clear();
        m_preview = QPainterPath();
        m_closing = false;
    } else {
        const QPointF r(event->pos());
        pullLastHandle(r);
        rebuildPreview();
        // The new floating entry starts at the release position with both handles on it. A first
        // press at (0, 0) released at (10, 0) leaves the anchors (0, 0) and (10, 0), of which only
        // the first is fixed.
        m_anchors.append(r);
        m_inHandles.append(r);
        m_outHandles.append(r);
    }
    editor()->update();
}

void ZDrawBezier::hoverMoveEvent(QHoverEvent *event)
{
    if (m_anchors.isEmpty())
        return;
    const QPointF h(event->pos());
    const QPointF first = m_anchors.first();
    const QRectF closeSquare(first - QPointF(kCloseReach, kCloseReach),
                             QSizeF(2 * kCloseReach, 2 * kCloseReach));
    // The edges of the square count as inside, so an offset of exactly 4 pixels still closes.
    m_closing = closeSquare.contains(h);
    if (m_closing)
        setLast(first, m_inHandles.first(), m_outHandles.first());
    else
        setLast(h, h, h);
    rebuildPreview();
    editor()->update();
}

void ZDrawBezier::paint(QPainter *painter)
{
    if (m_anchors.isEmpty())
        return;
    paintOutline(painter, m_preview);
    paintHandles(painter);
}

void ZDrawBezier::paintHandles(QPainter *painter) const
{
    QPen guide(Qt::red, 0, Qt::SolidLine);
    guide.setCosmetic(true);
    guide.setDashPattern({ 3, 3 });
    const QPen rim(Qt::black, 1);
    const auto mark = [painter, &rim](const QPointF &at, const QColor &fill) {
        painter->setPen(rim);
        painter->setBrush(fill);
        painter->drawEllipse(at, kMarkRadius, kMarkRadius);
    };
    const QColor handleColour(255, 255, 0);
    painter->save();
    const int n = m_anchors.size();
    // A single entry exists only while the first anchor's button is held; its release adds the
    // floating one. The guide line is left out until a drag has separated the handles.
    if (n == 1) {
        const QPointF in = m_inHandles.first();
        const QPointF out = m_outHandles.first();
        if (std::abs(in.x() - out.x()) > 1e-12 || std::abs(in.y() - out.y()) > 1e-12) {
            painter->setPen(guide);
            painter->drawLine(in, out);
        }
        mark(in, handleColour);
        mark(out, handleColour);
        mark(m_anchors.first(), Qt::white);
    } else {
        // Later on only the handles next to the newest curve are shown: the out-handle where it
        // starts and both handles where it ends.
        painter->setPen(guide);
        painter->drawLine(m_anchors.at(n - 2), m_outHandles.at(n - 2));
        painter->drawLine(m_inHandles.at(n - 1), m_outHandles.at(n - 1));
        mark(m_outHandles.at(n - 2), handleColour);
        mark(m_inHandles.at(n - 1), handleColour);
        mark(m_outHandles.at(n - 1), handleColour);
        for (const QPointF &anchor : m_anchors)
            mark(anchor, Qt::white);
    }
    painter->restore();
}

void ZDrawBezier::abandon()
{
    if (m_anchors.isEmpty())
        return;
    m_anchors.clear();
    m_inHandles.clear();
    m_outHandles.clear();
    m_preview = QPainterPath();
    m_dragging = false;
    m_closing = false;
    editor()->update();
}

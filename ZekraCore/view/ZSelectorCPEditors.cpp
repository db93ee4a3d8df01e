// The selector's control-point editors: dragging the inner points of line-like shapes (with
// line ends attaching to other symbols' anchor points) and the outer points of a single
// selected shape, and drawing both kinds of point on the selector's overlay.
#include "view/ZSelector.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZGeometryState.h"
#include "runtime/ZFinite.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/ZEditHistory.h"
#include "visuals/ZShape.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QHoverEvent>
#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// Side of the square about an inner point that the pointer hits, in view pixels.
constexpr double kInnerHitSide = 13.0;
// Side of the square about an outer point that the pointer hits.
constexpr double kOuterHitSide = 12.0;
// Side of a drawn point, and of the square about an anchor point that a line end meets.
constexpr double kPointSide = 7.0;
// How far the red frame about the anchor point under a line end reaches past its marker.
constexpr double kFrameGrowth = 2.0;

QRectF squareAbout(const QPointF &centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

// The shape visual of symbol, or null.
ZShape *shapeOf(ZSymbol *symbol)
{
    if (!symbol || !symbol->isShapeVisual())
        return nullptr;
    return qobject_cast<ZShape *>(symbol->visual());
}

// Inner points are the kinds with bit 0 set: ZP_INNER, ZP_BEGIN and ZP_END.
bool isInnerKind(ZGeometry::ZControlPointType kind)
{
    return (int(kind) & 1) != 0;
}

bool isTerminalKind(ZGeometry::ZControlPointType kind)
{
    return kind == ZGeometry::ZP_BEGIN || kind == ZGeometry::ZP_END;
}

QPointF toView(QQuickItem *item, const QPointF &point)
{
    ZExplorer *view = explorer();
    return view && item ? view->mapFromItem(item, point) : point;
}

QPointF fromView(QQuickItem *item, const QPointF &point)
{
    ZExplorer *view = explorer();
    return view && item ? item->mapFromItem(view, point) : point;
}

void showCursor(ZExplorer::ZCursorType type)
{
    if (ZExplorer *view = explorer())
        view->setCursor(type, 0.0);
}

// A square of kPointSide about centre, turned by angle degrees about its centre.
void drawTurnedSquare(QPainter *painter, const QPointF &centre, double angle)
{
    painter->save();
    painter->translate(centre);
    painter->rotate(angle);
    painter->drawRect(squareAbout(QPointF(), kPointSide));
    painter->restore();
}

// The anchor marker, loaded at the first paint that needs it. Paint may run on the render
// thread, so the load is guarded.
QImage anchorMarker()
{
    static QMutex lock;
    static QImage image;
    QMutexLocker locker(&lock);
    if (image.isNull())
        image.load(QStringLiteral(":/images/anchorPoint.png"));
    return image;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Inner editor
// ---------------------------------------------------------------------------------------------

ZSelector::ZShapeInnerCPEditor::ZShapeInnerCPEditor(QObject *parent) : QObject(parent) { }
ZSelector::ZShapeInnerCPEditor::~ZShapeInnerCPEditor() = default;

bool ZSelector::ZShapeInnerCPEditor::isEditable(ZSymbol *symbol)
{
    ZShape *shape = shapeOf(symbol);
    return shape && shape->geometry() && !shape->geometry()->enableTransformEditor();
}

ZGeometry *ZSelector::ZShapeInnerCPEditor::geometry() const
{
    return m_geometry.data();
}

ZSymbol *ZSelector::ZShapeInnerCPEditor::anchorTarget() const
{
    return m_anchorTarget.data();
}

void ZSelector::ZShapeInnerCPEditor::resetPress()
{
    m_index = -1;
    m_geometry = nullptr;
    m_anchorTarget = nullptr;
    m_anchorIndex = -1;
    m_startState = QJsonObject();
}

// The first inner point of an editable symbol of selection whose hit square holds point: its
// symbol's shape, geometry and index; false when none does.
static bool findInnerPoint(const QList<ZSymbol *> &selection, const QPointF &point,
                           ZShape **shapeOut, int *indexOut)
{
    for (ZSymbol *symbol : selection) {
        if (!ZSelector::ZShapeInnerCPEditor::isEditable(symbol))
            continue;
        ZShape *shape = shapeOf(symbol);
        ZGeometry *geometry = shape->geometry();
        const int count = geometry->controlPointCount();
        for (int i = 0; i < count; ++i) {
            if (!isInnerKind(geometry->controlPointType(i)))
                continue;
            const QPointF at = toView(shape, geometry->controlPoint(i));
            if (squareAbout(at, kInnerHitSide).contains(point)) {
                *shapeOut = shape;
                *indexOut = i;
                return true;
            }
        }
    }
    return false;
}

bool ZSelector::ZShapeInnerCPEditor::hover(QHoverEvent *event, const QList<ZSymbol *> &selection)
{
    ZShape *shape = nullptr;
    int index = -1;
    const bool found = event && findInnerPoint(selection, QPointF(event->pos()), &shape, &index);
    showCursor(found ? ZExplorer::CT_POINTDRAW : ZExplorer::CT_SYSTEMNORMAL);
    return found;
}

bool ZSelector::ZShapeInnerCPEditor::press(const QList<ZSymbol *> &selection, QMouseEvent *event)
{
    resetPress();
    ZShape *shape = nullptr;
    int index = -1;
    if (!event || !findInnerPoint(selection, QPointF(event->pos()), &shape, &index))
        return false;
    m_geometry = shape->geometry();
    m_index = index;
    m_startPoint = m_geometry->controlPoint(index);
    m_startState = ZGeometryState::read(m_geometry);
    return true;
}

bool ZSelector::ZShapeInnerCPEditor::move(QMouseEvent *event)
{
    ZGeometry *geometry = m_geometry.data();
    if (!geometry || !event)
        return false;
    auto *shape = qobject_cast<ZShape *>(geometry->shape());
    const QPointF viewPoint(event->pos());
    QPointF p = fromView(shape, viewPoint);

    if ((event->modifiers() & Qt::ShiftModifier) && dynamic_cast<ZShapeLine *>(geometry)) {
        const QPointF fixed = geometry->controlPoint(m_index == 0 ? 1 : 0);
        QLineF line(fixed, p);
        const double snapped = std::floor(line.angle() / 45.0 + 0.5) * 45.0;
        line = QLineF(fixed, fixed + QPointF(1, 0));
        line.setAngle(snapped);
        p = zMath().pointToLineVerticalPoint(p, line.p1(), line.p2());
    }

    m_anchorTarget = nullptr;
    m_anchorIndex = -1;
    if (isTerminalKind(geometry->controlPointType(m_index))) {
        ZSymbol *own = shape ? shape->symbolParent() : nullptr;
        ZPage *page = ZDesignSelection::current().designPage();
        QList<ZSymbol *> candidates = page ? page->symbolChildren() : QList<ZSymbol *>();
        candidates.removeAll(own);
        ZSymbol *target = ZTool::hitTest(candidates, viewPoint.x(), viewPoint.y());
        m_anchorTarget = target;
        if (target && target->visual()) {
            ZSymbolVisual *visual = target->visual();
            const QPointF end = toView(shape, geometry->controlPoint(m_index));
            const int count = visual->getAnchorPointCount();
            for (int i = 0; i < count; ++i) {
                const QPointF anchor = toView(visual, visual->getAnchorPointByIndex(i));
                if (squareAbout(anchor, kPointSide).contains(end))
                    m_anchorIndex = i;
            }
        }
    }

    // A view whose mapping degenerates (a zero scale) gives no usable point; none is stored.
    if (zIsFinite(p))
        geometry->setControlPoint(m_index, p, 0, false);
    return true;
}

bool ZSelector::ZShapeInnerCPEditor::release(QMouseEvent *event)
{
    Q_UNUSED(event)
    ZGeometry *geometry = m_geometry.data();
    if (!geometry)
        return false;
    auto *shape = qobject_cast<ZShape *>(geometry->shape());
    // The point goes back to the press position and the geometry to its state at the press:
    // moving the point alone would not give back what the drag derived from it.
    const auto putBack = [this](ZGeometry *g) {
        g->setControlPoint(m_index, m_startPoint, 0, false);
        ZGeometryState::restore(g, m_startState);
    };
    ZEditHistory::current().beginMacro(QStringLiteral("MoveControl"));
    const ZGeometry::ZControlPointType kind = geometry->controlPointType(m_index);
    QPointF final = geometry->controlPoint(m_index);
    if (shape && isTerminalKind(kind)) {
        // Over a symbol but outside all its anchor points the end is freed, as over empty
        // space: the shape refuses a negative anchor index, which would leave the old
        // attachment in place while the point moved away from it.
        ZSymbol *target = m_anchorIndex >= 0 ? m_anchorTarget.data() : nullptr;
        // The anchor command keeps the end's position to put a freed end back on undo, so
        // it must see the press position, not the dragged one.
        putBack(geometry);
        ZEditHistory::current().modifyShapeAnchor(shape, kind == ZGeometry::ZP_BEGIN, target,
                                                  target ? m_anchorIndex : -1);
        // An attached end sits on its anchor point now.
        if (target && shape->geometry() == geometry &&
            (kind == ZGeometry::ZP_BEGIN ? shape->beginAnchor() : shape->endAnchor()) == target)
            final = geometry->controlPoint(m_index);
    }
    m_anchorTarget = nullptr;
    m_anchorIndex = -1;
    // The command takes the point and the state from the press, which undo restores.
    putBack(geometry);
    if (shape)
        ZEditHistory::current().modifyGeometryControlPoint(shape, m_index, final, false, 0);
    ZEditHistory::current().endMacro();
    return true;
}

void ZSelector::ZShapeInnerCPEditor::paint(ZSymbol *symbol, QPainter *painter)
{
    if (!painter || !isEditable(symbol))
        return;
    ZShape *shape = shapeOf(symbol);
    ZGeometry *geometry = shape->geometry();

    double angle = 0;
    if (dynamic_cast<ZShapeLine *>(geometry))
        angle = 90 - QLineF(geometry->controlPoint(0), geometry->controlPoint(1)).angle();
    angle += ZTool::computeAccumulateRotationZ(symbol);

    painter->save();
    painter->setBrush(QBrush(QColor(255, 255, 255, 255), Qt::SolidPattern));
    painter->setPen(QPen(QColor(0, 0, 0, 255)));
    const int count = geometry->controlPointCount();
    for (int i = 0; i < count; ++i) {
        if (isInnerKind(geometry->controlPointType(i)))
            drawTurnedSquare(painter, toView(shape, geometry->controlPoint(i)), angle);
    }

    ZSymbol *target = m_anchorTarget.data();
    if (target && target->visual()) {
        ZSymbolVisual *visual = target->visual();
        const QImage marker = anchorMarker();
        const int anchors = visual->getAnchorPointCount();
        for (int i = 0; i < anchors; ++i) {
            const QRectF square =
                squareAbout(toView(visual, visual->getAnchorPointByIndex(i)), kPointSide);
            if (!marker.isNull())
                painter->drawImage(square, marker);
            if (i == m_anchorIndex) {
                painter->setBrush(Qt::NoBrush);
                painter->setPen(QPen(QBrush(QColor(255, 0, 0, 255)), 3, Qt::SolidLine,
                                     Qt::SquareCap, Qt::BevelJoin));
                painter->drawRect(
                    square.adjusted(-kFrameGrowth, -kFrameGrowth, kFrameGrowth, kFrameGrowth));
            }
        }
    }

    painter->setBrush(Qt::NoBrush);
    painter->setPen(
        QPen(QBrush(QColor(255, 0, 0, 255)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    QPointF end;
    if (shape->beginAnchor() && geometry->getTerminalPoint(true, &end))
        painter->drawRect(squareAbout(toView(shape, end), kPointSide));
    if (shape->endAnchor() && geometry->getTerminalPoint(false, &end))
        painter->drawRect(squareAbout(toView(shape, end), kPointSide));
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// Outer editor
// ---------------------------------------------------------------------------------------------

ZSelector::ZShapeOuterCPEditor::ZShapeOuterCPEditor(QObject *parent) : QObject(parent) { }
ZSelector::ZShapeOuterCPEditor::~ZShapeOuterCPEditor() = default;

QList<QPointF> ZSelector::ZShapeOuterCPEditor::points() const
{
    QMutexLocker locker(&m_lock);
    return m_points;
}

bool ZSelector::canEditOuterControlPoints()
{
    if (!ZDesignSelection::current().singleSelection())
        return false;
    const QList<ZSymbol *> selection = ZDesignSelection::current().symbolSelection();
    if (selection.isEmpty())
        return false;
    ZSymbol *symbol = selection.first();
    ZShape *shape = shapeOf(symbol);
    if (!shape || ZTool::ZTransformer::isTooSmallForHandles(symbol))
        return false;
    return shape->geometry() && shape->geometry()->enableEditOcp();
}

// The shape of the single selected symbol, or null.
static ZShape *selectedShape()
{
    const QList<ZSymbol *> selection = ZDesignSelection::current().symbolSelection();
    return selection.isEmpty() ? nullptr : shapeOf(selection.first());
}

int ZSelector::ZShapeOuterCPEditor::hitItem(const QPointF &viewPoint) const
{
    ZShape *shape = selectedShape();
    QMutexLocker locker(&m_lock);
    for (int i = 0; i < m_points.size(); ++i) {
        if (squareAbout(toView(shape, m_points.at(i)), kOuterHitSide).contains(viewPoint))
            return i;
    }
    return -1;
}

void ZSelector::ZShapeOuterCPEditor::paint(ZSymbol *symbol, QPainter *painter)
{
    if (!painter || !canEditOuterControlPoints())
        return;
    ZShape *shape = shapeOf(symbol);
    if (!shape || !shape->geometry())
        return;
    ZGeometry *geometry = shape->geometry();
    QList<QPointF> points;
    {
        QMutexLocker locker(&m_lock);
        m_points.clear();
        m_indexes.clear();
        const int count = geometry->controlPointCount();
        for (int i = 0; i < count; ++i) {
            if (geometry->controlPointType(i) != ZGeometry::ZP_OUTER)
                continue;
            m_points.append(geometry->controlPoint(i));
            m_indexes.append(i);
        }
        points = m_points;
    }
    const double angle = 45 + ZTool::computeAccumulateRotationZ(symbol);
    painter->save();
    painter->setBrush(QBrush(QColor(255, 255, 0, 255), Qt::SolidPattern));
    painter->setPen(QPen(QColor(0, 0, 0, 255)));
    for (const QPointF &point : points)
        drawTurnedSquare(painter, toView(shape, point), angle);
    painter->restore();
}

bool ZSelector::ZShapeOuterCPEditor::hover(QHoverEvent *event)
{
    if (!event || !canEditOuterControlPoints())
        return false;
    const bool found = hitItem(QPointF(event->pos())) >= 0;
    showCursor(found ? ZExplorer::CT_POINTDRAW : ZExplorer::CT_SYSTEMNORMAL);
    return found;
}

bool ZSelector::ZShapeOuterCPEditor::press(QMouseEvent *event)
{
    m_pressedItem = -1;
    if (!event || !canEditOuterControlPoints())
        return false;
    m_pressTime = QDateTime::currentMSecsSinceEpoch();
    const int item = hitItem(QPointF(event->pos()));
    if (item < 0)
        return false;
    {
        QMutexLocker locker(&m_lock);
        m_pressedItem = item;
        m_pressedPoint = m_points.at(item);
    }
    m_shape = selectedShape();
    showCursor(ZExplorer::CT_POINTDRAW);
    return true;
}

bool ZSelector::ZShapeOuterCPEditor::move(QMouseEvent *event)
{
    if (m_pressedItem < 0)
        return false;
    ZShape *shape = m_shape.data();
    // The shape was deleted during the drag: the drag goes on without effect.
    if (!shape || !event)
        return true;
    QMutexLocker locker(&m_lock);
    if (m_pressedItem >= m_indexes.size())
        return true;
    const QPointF p = fromView(shape, QPointF(event->pos()));
    const int index = m_indexes.at(m_pressedItem);
    // The command changes the shape, which may ask for a repaint of the overlay: the lists
    // are let go first.
    locker.unlock();
    if (!zIsFinite(p))
        return true;
    ZEditHistory::current().modifyGeometryControlPointMerge(shape, index, p, m_pressTime);
    return true;
}

bool ZSelector::ZShapeOuterCPEditor::release(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (m_pressedItem < 0)
        return false;
    showCursor(ZExplorer::CT_SYSTEMNORMAL);
    m_pressedItem = -1;
    m_shape = nullptr;
    return true;
}

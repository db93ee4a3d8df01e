/*
 * Turns finger touches into changes of the page view and of the selected symbols, and paints the
 * frames and handles that the touches aim at. A press gives each finger a role (handle, held
 * symbol, later deselection or empty page), and moves act on that role step by step, measured from
 * the last stored positions. Symbols change directly while fingers move; their state before the
 * first change is kept in m_startStates and m_textStartBoxes. A release or an uninstall calls
 * commitTransforms, which puts that state back and replays the end result through the edit
 * history. Entries of deleted symbols must be purged before those maps are used.
 */
#include "view/ZMobileSelector.h"

#include "document/ZDesignSelection.h"
#include "document/ZItemPlacement.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZFinite.h"
#include "runtime/ZMobileUtil.h"
#include "runtime/ZUiScale.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZSelectorInstall.h"
#include "visuals/ZEditHistory.h"

#include <QColor>
#include <QDebug>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTimerEvent>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

const QUrl kTouchHandlerUrl(QStringLiteral("qrc:/qml/MobileSelectorTouchHandler.qml"));
const char kControlImage[] = ":/images/mobileSelectControl.png";
const char kMacroText[] = "modify symbol position";
const char kFrameColor[] = "#d2d2d2";

// Lengths in units of the interface scale.
constexpr double kHandleRadius = 35.0;
// Used by the hit test in touchPointsPressed and by paint, so the bottom handle of a text symbol
// can be grabbed exactly when it is drawn.
constexpr double kTextBottomEdgeMinimum = 80.0;
constexpr double kBracketInset = 2.0;
constexpr double kBracketArm = 20.0;
// An edge up to this length gets arms of its own length less kShortEdgeArmShortening. At scale 1
// an edge of 20 gives arms of 16; at 24 the result is 20, equal to kBracketArm, so the arm length
// does not jump at the limit.
constexpr double kShortEdge = 24.0;
constexpr double kShortEdgeArmShortening = 4.0;
constexpr double kFrameWidth = 4.0;
constexpr double kBracketWidth = 6.0;
constexpr double kTriangleOutset = 10.0;
constexpr double kTriangleHalfBase = 10.0;
constexpr double kControlImageWidth = 42.0;
constexpr double kControlImageHeight = 41.0;

constexpr int kLongPressMs = 800;
// Two stored touches closer than this (view pixels) give no pinch ratio.
constexpr double kMinPinchDistance = 1e-6;

double distance(const QPointF &a, const QPointF &b)
{
    return QLineF(a, b).length();
}

QPointF positionOf(const ZMobileSelector::TouchPoint &point)
{
    return QPointF(point.x, point.y);
}

// A text symbol: a text visual that is not a shape.
bool isTextSymbol(const ZSymbol *symbol)
{
    return symbol && symbol->isTextVisual() && !symbol->isShapeVisual();
}

// The unit normal of the edge a -> b that points to the side of inside; (0, 0) for an edge
// without length.
QPointF inwardNormal(const QPointF &a, const QPointF &b, const QPointF &inside)
{
    // Turns the edge direction by 90 degrees and flips the result if it points away from inside.
    // For a = (0, 0), b = (10, 0) and inside = (5, 5) the normal is (0, 1); with inside = (5, -5)
    // it becomes (0, -1).
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // Also catches infinite and NaN coordinates, which would otherwise spread through the division
    // into every corner built from this normal.
    if (length <= 0 || !std::isfinite(length))
        return QPointF(0, 0);
    QPointF n(-d.y() / length, d.x() / length);
    const QPointF mid = (a + b) / 2;
    if (QPointF::dotProduct(n, inside - mid) < 0)
        n = -n;
    return n;
}

// The quadrilateral q (corners in order) with each edge moved by shift toward the opposite
// corners (a negative shift moves it away); neighbouring moved edges meet at the new corners.
QPolygonF shiftedQuad(const QPolygonF &q, double shift)
{
    // The mean of the corners tells inwardNormal which side is inside, so the corners may run in
    // either direction. q must hold at least four points. A square from 0 to 100 shifted by 2
    // spans 2 to 98, and shifted by -10 it spans -10 to 110.
    const QPointF inside = (q[0] + q[1] + q[2] + q[3]) / 4;
    QLineF moved[4];
    QPointF normals[4];
    for (int i = 0; i < 4; ++i) {
        const QPointF a = q[i];
        const QPointF b = q[(i + 1) % 4];
        normals[i] = inwardNormal(a, b, inside);
        moved[i] = QLineF(a + normals[i] * shift, b + normals[i] * shift);
    }
    QPolygonF result;
    for (int i = 0; i < 4; ++i) {
        // Corner i joins edge i - 1 (ending there) and edge i (starting there).
        const QLineF &before = moved[(i + 3) % 4];
        const QLineF &after = moved[i];
        QPointF corner;
        // Crossings beyond the ends of the segments count too: edges moved outwards keep their
        // length and no longer touch. Parallel or zero-length edges have no crossing, so the
        // corner is moved along both normals instead, which gives the same point where the edges
        // meet at a right angle.
        if (before.intersects(after, &corner) == QLineF::NoIntersection || !zIsFinite(corner))
            corner = q[i] + (normals[(i + 3) % 4] + normals[i]) * shift;
        result.append(corner);
    }
    return result;
}

// The triangle on the edge a -> b of the quadrilateral q: its base runs along the edge over
// halfBase each side of the edge's middle, its tip is the middle of the same edge of outset.
QPolygonF edgeTriangle(const QPointF &a, const QPointF &b, const QPointF &outA, const QPointF &outB,
                       double halfBase)
{
    // For the edge (0, 0) to (100, 0), its outset from (-10, -10) to (110, -10) and halfBase 10,
    // the base runs from (40, 0) to (60, 0) and the tip is (50, -10).
    const QPointF mid = (a + b) / 2;
    const double length = distance(a, b);
    const QPointF unit = length > 0 ? (b - a) / length : QPointF(0, 0);
    QPolygonF triangle;
    triangle << mid - unit * halfBase << mid + unit * halfBase << (outA + outB) / 2;
    return triangle;
}

} // namespace

ZMobileSelector::ZMobileSelector(QQuickItem *parent) : ZTool(parent)
{
    setName(QStringLiteral("MobileSelector"));
    setUsePaintedCanvas(true);
    // If loading fails the image stays null, and paint leaves out the control picture while the
    // corner still reacts to touch.
    m_controlImage.load(QString::fromLatin1(kControlImage));
}

ZMobileSelector::~ZMobileSelector()
{
    // The handler is still set here when the tool is destroyed without an uninstall before. The
    // engine may already be gone by then, so the handler is deleted directly in that case.
    if (QObject *handler = m_touchHandler.data()) {
        m_touchHandler = nullptr;
        if (g_engine)
            g_engine->destoryQmlObject(handler);
        else
            delete handler;
    }
}

// Static helpers ------------------------------------------------------------------------------

double ZMobileSelector::uiScale()
{
    return zekraUiScale();
}

bool ZMobileSelector::toTouchPoint(const QVariant &point, TouchPoint &touchPoint)
{
    // The properties are read by name from the touch point object; a missing one reads as 0, false
    // or empty rather than as an error.
    QObject *object = point.value<QObject *>();
    if (!object)
        return false;
    // Filled locally first, so the caller's touchPoint stays unchanged when the function returns
    // false.
    TouchPoint read;
    read.id = object->property("pointId").toInt();
    read.pressed = object->property("pressed").toBool();
    read.sceneX = object->property("sceneX").toDouble();
    read.sceneY = object->property("sceneY").toDouble();
    read.startX = object->property("startX").toDouble();
    read.startY = object->property("startY").toDouble();
    read.previousX = object->property("previousX").toDouble();
    read.previousY = object->property("previousY").toDouble();
    read.x = object->property("x").toDouble();
    read.y = object->property("y").toDouble();
    read.pressure = object->property("pressure").toDouble();
    read.area = object->property("area").toRectF();
    read.velocity = object->property("velocity").value<QVector2D>();
    // The position moves symbols and the page: a point without a finite one is no point.
    if (!std::isfinite(read.x) || !std::isfinite(read.y))
        return false;
    touchPoint = read;
    return true;
}

int ZMobileSelector::getTouchPointIdByPressedSymbol(ZSymbol *symbol) const
{
    // Searches by value, since the map is keyed by touch id. The result -1 means that no finger
    // holds the symbol, the same value that marks m_controlTouch and m_textTouch as unused.
    for (auto it = m_pressedSymbols.cbegin(); it != m_pressedSymbols.cend(); ++it) {
        if (it.value().data() == symbol)
            return it.key();
    }
    return -1;
}

// Install ---------------------------------------------------------------------------------

void ZMobileSelector::onInstall(ZExplorer *view)
{
    ZTool::onInstall(view);
    followSelectionOnInstall(this, m_selectionWatch, [this] { onSelectionChanged(); });
    QObject *handler = zekra().createQmlObjectByUrl(kTouchHandlerUrl);
    if (auto *item = qobject_cast<QQuickItem *>(handler))
        item->setParentItem(this);
    // Kept even if the created object is not a QQuickItem, so that onUninstall or the destructor
    // can still destroy it.
    m_touchHandler = handler;
}

void ZMobileSelector::onUninstall(ZExplorer *view)
{
    ZTool::onUninstall(view);
    disconnect(m_selectionWatch);
    if (QObject *handler = m_touchHandler.data()) {
        m_touchHandler = nullptr;
        zekra().destoryQmlObject(handler);
    }
    // An uninstall in the middle of a gesture still records what has been changed so far. This
    // must run before m_startStates and m_textStartBoxes are cleared, or the symbols would keep
    // their new geometry with no step to undo it.
    commitTransforms();
    m_pressedPoints.clear();
    m_pressedSymbols.clear();
    m_deselectCandidates.clear();
    m_startStates.clear();
    m_textStartBoxes.clear();
    stopLongPressTimer();
    m_editTarget = nullptr;
    m_controlTouch = -1;
    m_textTouch = -1;
}

void ZMobileSelector::onSelectionChanged()
{
    // The frames and handles are painted from the current selection, so a change of it needs a
    // repaint.
    update();
}

// Touches ---------------------------------------------------------------------------------

void ZMobileSelector::touchPointsCanceled(const QVariantList &)
{
    qDebug("touch point canceled");
}

void ZMobileSelector::touchPointsTouchUpdated(const QVariantList &) { }

void ZMobileSelector::touchPointsPressed(const QVariantList &pts)
{
    // The handle roles are dropped on each new press. A second finger therefore ends a handle
    // drag; if it lifts again, the first finger goes on by moving the selection, because its
    // symbol is still in m_pressedSymbols.
    forgetDeletedSymbols();
    m_controlTouch = -1;
    m_textTouch = -1;
    const double s = uiScale();
    // The handles of a single selection react only to the first finger landing alone.
    const bool handlesAllowed = m_pressedPoints.isEmpty() && pts.size() == 1;

    for (const QVariant &value : pts) {
        TouchPoint p;
        if (!toTouchPoint(value, p))
            continue;
        const QPointF at = positionOf(p);

        if (handlesAllowed && ZDesignSelection::current().singleSelection()) {
            const QList<ZSymbol *> selection = ZDesignSelection::current().symbolSelection();
            ZSymbol *selected = selection.isEmpty() ? nullptr : selection.first();
            if (selected) {
                // Handle numbers as used in this class: 0 top left, 2 bottom left, 4 bottom right,
                // 6 top right and 8 the centre.
                const QPointF br = handlePoint(selected, 4, false);
                const QPointF bl = handlePoint(selected, 2, false);
                const QPointF tr = handlePoint(selected, 6, false);
                // The corner is tested before the text edges, so it wins where the touch circles
                // overlap. With an interface scale of 2 the radius is 70 in the tool's
                // coordinates.
                if (distance(br, at) <= kHandleRadius * s) {
                    m_controlTouch = p.id;
                    m_pressedSymbols[p.id] = selected;
                } else if (isTextSymbol(selected)) {
                    if (distance((tr + br) / 2, at) <= kHandleRadius * s) {
                        m_rightEdge = true;
                        m_textTouch = p.id;
                        m_pressedSymbols[p.id] = selected;
                    } else if (distance(bl, br) > kTextBottomEdgeMinimum * s &&
                               distance((bl + br) / 2, at) <= kHandleRadius * s) {
                        m_rightEdge = false;
                        m_textTouch = p.id;
                        m_pressedSymbols[p.id] = selected;
                    }
                    // Set even when neither text handle was hit; it is read only during a drag by
                    // m_textTouch.
                    m_textPressPoint = at;
                }
            }
        }

        if (p.id != m_controlTouch && p.id != m_textTouch) {
            ZSymbol *hit = hitTest(p.x, p.y);
            if (!hit) {
                // A finger on the empty page clears the selection only if no other finger holds a
                // symbol, so a second finger put down beside a held symbol keeps the selection.
                if (m_pressedSymbols.isEmpty())
                    ZDesignSelection::current().unselectAll();
            } else if (!hit->selected()) {
                // The flag is worked out before this finger is entered in m_pressedSymbols; in the
                // other order the map would never be empty here.
                ZDesignSelection::current().select(hit, m_pressedSymbols.isEmpty());
                m_pressedSymbols[p.id] = hit;
            } else if (!m_pressedSymbols.isEmpty() && getTouchPointIdByPressedSymbol(hit) == -1) {
                // Another finger already holds a symbol and this one lands on a further selected
                // symbol. With finger 1 on A and finger 2 on the selected B, B is unselected when
                // finger 2 lifts. B is not entered as held.
                m_deselectCandidates[p.id] = hit;
            } else {
                m_pressedSymbols[p.id] = hit;
            }
        }
        m_pressedPoints[p.id] = p;
    }

    // Any earlier timer is ended first, as m_longPressTimer can hold only one id. A second finger
    // thus cancels the long press of the first.
    stopLongPressTimer();
    if (m_pressedPoints.size() == 1)
        m_longPressTimer = startTimer(kLongPressMs, Qt::CoarseTimer);
}

void ZMobileSelector::touchPointsUpdated(const QVariantList &pts)
{
    forgetDeletedSymbols();
    // A moving finger is never a long press.
    stopLongPressTimer();

    QList<TouchPoint> points;
    for (const QVariant &value : pts) {
        TouchPoint p;
        if (toTouchPoint(value, p))
            points.append(p);
    }

    // One finger pans the page if no symbol is held; otherwise it drags its handle or moves the
    // selection. The stored point is the position of the last update, so a finger going from x 100
    // to 103 and then 107 moves things by 3 and then by 4.
    if (m_pressedPoints.size() == 1) {
        const int id = m_pressedPoints.firstKey();
        const TouchPoint stored = m_pressedPoints.first();
        for (const TouchPoint &p : qAsConst(points)) {
            if (p.id != id)
                continue;
            const QPointF d(float(p.x - stored.x), float(p.y - stored.y));
            ZExplorer *view = explorer();
            if (m_pressedSymbols.isEmpty()) {
                view->setPagePosition(view->pageZoomRatio(), view->pageOffsetX() + d.x(),
                                      view->pageOffsetY() + d.y(), false);
            } else if (id == m_controlTouch) {
                // m_pressedSymbols is not purged by forgetDeletedSymbols, so the held symbol may
                // have become null during the drag.
                if (ZSymbol *held = m_pressedSymbols.value(id).data())
                    dragControlHandle(held, positionOf(p));
            } else if (id == m_textTouch) {
                if (ZSymbol *held = m_pressedSymbols.value(id).data())
                    dragTextHandle(held, positionOf(p));
            } else {
                // The whole selection moves, not just the symbol under the finger.
                const QList<ZSymbol *> selection = ZDesignSelection::current().symbolSelection();
                for (ZSymbol *symbol : selection)
                    translateSymbol(symbol, d, 0);
            }
            break;
        }
    } else if (m_pressedPoints.size() == 2) {
        // The two stored points are the last positions. A finger missing from this update keeps
        // its old one, so a pinch works with one finger at rest. With three or more fingers down,
        // positions are stored but nothing moves.
        const TouchPoint a = m_pressedPoints.first();
        const TouchPoint b = m_pressedPoints.last();
        TouchPoint a2 = a;
        TouchPoint b2 = b;
        bool replaced = false;
        for (const TouchPoint &p : qAsConst(points)) {
            if (p.id == a.id) {
                a2 = p;
                replaced = true;
            } else if (p.id == b.id) {
                b2 = p;
                replaced = true;
            }
        }
        if (replaced) {
            ZExplorer *view = explorer();
            // Fingers at x 100 and 300 that go to 100 and 400 change their distance from 200 to
            // 300, so the zoom is multiplied by 1.5, and their middle from 200 to 250, so the page
            // offset grows by 50.
            const QPointF mid = (positionOf(a) + positionOf(b)) / 2;
            const QPointF mid2 = (positionOf(a2) + positionOf(b2)) / 2;
            const double before = distance(positionOf(a), positionOf(b));
            // Fingers that lay on one spot give no ratio: the step only pans.
            if (before > kMinPinchDistance) {
                const double ratio = distance(positionOf(a2), positionOf(b2)) / before;
                view->zoomPageAt(view->pageZoomRatio() * ratio, mid2, false);
            }
            // The offset is read after the zoom, so a change made to it by zoomPageAt is kept.
            view->setPageOffset(view->pageOffset() + mid2 - mid);
        }
    }

    // Must come last, as the steps above measure against the old positions. Ids without an earlier
    // press are ignored, so they cannot add a finger to the count.
    for (const TouchPoint &p : qAsConst(points)) {
        if (m_pressedPoints.contains(p.id))
            m_pressedPoints[p.id] = p;
    }
}

void ZMobileSelector::touchPointsReleased(const QVariantList &pts)
{
    forgetDeletedSymbols();
    stopLongPressTimer();
    for (const QVariant &value : pts) {
        TouchPoint p;
        if (!toTouchPoint(value, p))
            continue;
        m_pressedPoints.remove(p.id);
        m_pressedSymbols.remove(p.id);
        if (m_deselectCandidates.contains(p.id)) {
            // Taken out of the map whether or not the symbol still exists, so a later touch with
            // the same id starts clean.
            const QPointer<ZSymbol> candidate = m_deselectCandidates.take(p.id);
            if (candidate)
                ZDesignSelection::current().unselect(candidate.data());
        }
    }
    // Runs when any finger lifts, even if others stay down. Their next movement records a new
    // start state and so becomes a separate entry in the history.
    commitTransforms();
}

void ZMobileSelector::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_longPressTimer) {
        ZTool::timerEvent(event);
        return;
    }
    // Qt timers repeat until killed; stopping it here makes the long press fire once.
    stopLongPressTimer();
    if (m_pressedPoints.size() == 1)
        onLongTouch(m_pressedPoints.first());
}

void ZMobileSelector::onLongTouch(const TouchPoint &)
{
    qDebug("long pressed");
}

void ZMobileSelector::stopLongPressTimer()
{
    if (m_longPressTimer == -1)
        return;
    killTimer(m_longPressTimer);
    m_longPressTimer = -1;
}

// Changing symbols ------------------------------------------------------------------------

void ZMobileSelector::recordStartState(ZSymbol *symbol)
{
    // The first call of a gesture wins. Later steps must not overwrite the entry, or undo would
    // lead back to a half-finished position.
    if (!symbol || m_startStates.contains(symbol))
        return;
    StartState state;
    state.symbol = symbol;
    state.editorRect = symbol->editorRectOnSelf();
    state.position = symbol->position();
    state.rotationZ = symbol->rotationZ();
    m_startStates.insert(symbol, state);
}

void ZMobileSelector::translateSymbol(ZSymbol *symbol, const QPointF &d, double rotation)
{
    if (!symbol)
        return;
    recordStartState(symbol);
    if (QQuickItem *parent = symbol->parentItem()) {
        // Mapping both the origin and d and taking the difference turns the movement into the
        // parent's coordinates without the parent's own offset. In a parent scaled by 2, d = (10,
        // 0) moves the symbol by (5, 0).
        const QPointF from = mapToItem(parent, QPointF(0, 0));
        const QPointF to = mapToItem(parent, d);
        symbol->setPosition(symbol->position() + to - from);
    }
    // The rotation counts from the start of the gesture, while d is the step since the last
    // update. touchPointsUpdated passes 0, so a plain move writes the start angle back.
    symbol->setRotationZ(m_startStates.value(symbol).rotationZ + rotation);
}

void ZMobileSelector::dragControlHandle(ZSymbol *symbol, const QPointF &p)
{
    if (!symbol)
        return;
    recordStartState(symbol);
    StartState &start = m_startStates[symbol];
    // Captured once, before the first resize. The flag also tells commitTransforms to restore the
    // visual from this copy instead of only adjusting the rectangle.
    if (!start.visualKept) {
        start.visual = ZSymbolVisualState(symbol);
        start.visualKept = true;
    }
    if (!symbol->parentItem())
        return;
    // Taken before anything changes. Resizing keeps the rectangle's top left corner, which shifts
    // the centre, so the last statement of this method moves the symbol back by the difference; it
    // has to follow both the resize and the turn.
    const QPointF c0 = symbol->editorRectOnParent().center();
    const QPointF c = handlePoint(symbol, 8, false);
    const QPointF br = handlePoint(symbol, 4, false);
    const QPointF tr = handlePoint(symbol, 6, false);

    // Half the angle the right edge spans as seen from the centre.
    double half = (QLineF(c, tr).angle() - QLineF(c, br).angle()) / 2;
    // QLineF angles run counterclockwise from 0 to 360, so the difference can wrap. For an upright
    // square the corners lie at 45 and 315: (45 - 315) / 2 = -135, and adding 180 gives 45. A
    // finger straight below the centre (270) then sets -45 - 270 = -315, a clockwise turn of 45
    // degrees.
    if (half < 0)
        half += 180;

    // A rectangle without extent has no corner to scale by: it only turns.
    const double reach = distance(c, br);
    if (reach > 0) {
        // Both sides use the same ratio, so the proportions stay. With the corner 50 from the
        // centre and the finger 75 away, 200 x 100 becomes 300 x 150.
        const double ratio = distance(c, p) / reach;
        QRectF r = symbol->editorRectOnSelf();
        const double width = r.width() * ratio;
        const double height = r.height() * ratio;
        if (std::isfinite(width) && std::isfinite(height)) {
            // Keeps each side at 1 or more, so that a finger on the centre does not collapse the
            // rectangle to nothing; a later step could not scale it up from zero.
            r.setWidth(std::max(width, 1.0));
            r.setHeight(std::max(height, 1.0));
            symbol->adjustEditorRectOnSelf(r, false);
        }
    }

    // The corner turns to point at the finger.
    symbol->setRotationZ(-half - QLineF(c, p).angle());
    // The centre stays where it was.
    symbol->setPosition(symbol->position() + c0 - symbol->editorRectOnParent().center());
}

void ZMobileSelector::dragTextHandle(ZSymbol *symbol, const QPointF &p)
{
    ZSymbolVisual *visual = symbol ? symbol->visual() : nullptr;
    if (!visual)
        return;
    QRectF startBox;
    // The box from before the drag is read once and reused for each step, so the new size follows
    // from the whole distance since the press and errors do not add up. commitTransforms uses the
    // same entry as the old value.
    auto it = m_textStartBoxes.find(symbol);
    if (it != m_textStartBoxes.end()) {
        startBox = it.value().box;
    } else {
        startBox = visual->property("content").toRectF();
        m_textStartBoxes.insert(symbol, TextStartBox { symbol, startBox });
    }
    // Both points go into the symbol's own coordinates, so the drag follows the text's edges on a
    // turned or zoomed symbol.
    const QPointF pressOnSymbol = symbol->mapFromItem(this, m_textPressPoint);
    const QPointF pointOnSymbol = symbol->mapFromItem(this, p);
    // The function is found by name at run time and takes four QVariant arguments; a rename or a
    // changed parameter list in the visual is not noticed by the compiler.
    QMetaObject::invokeMethod(
        visual, "resizeTextContentSize", Q_ARG(QVariant, QVariant(pressOnSymbol)),
        Q_ARG(QVariant, QVariant(pointOnSymbol)), Q_ARG(QVariant, QVariant(startBox)),
        Q_ARG(QVariant, QVariant(m_rightEdge)));
}

void ZMobileSelector::commitTransforms()
{
    // The loops below use the stored symbols without a null check and rely on this purge.
    forgetDeletedSymbols();
    if (m_startStates.isEmpty() && m_textStartBoxes.isEmpty())
        return;
    // Each start state gives three history commands, which the macro joins into one step. A single
    // text box gives just one command and needs no macro.
    const bool macro = !m_startStates.isEmpty() || m_textStartBoxes.size() > 1;
    if (macro)
        ZEditHistory::current().beginMacro(QString::fromLatin1(kMacroText));

    // For each symbol the end values are read first, then the start values are put back, and then
    // the end values are applied through the history. The history thus meets the symbol in its old
    // state; without the reset, old and new values would be equal.
    for (const StartState &state : qAsConst(m_startStates)) {
        ZSymbol *symbol = state.symbol.data();
        const QRectF rect = symbol->editorRectOnSelf();
        const double rotation = symbol->rotationZ();
        const QPointF position = symbol->position();
        if (state.visualKept)
            state.visual.restore(symbol);
        else if (rect != state.editorRect)
            symbol->adjustEditorRectOnSelf(state.editorRect, false);
        symbol->setRotationZ(state.rotationZ);
        ZItemPlacement::setPositionExactly(symbol, state.position);
        ZEditHistory::current().modifySymbolEditorRect(symbol, rect, -1);
        ZEditHistory::current().modifySymbolAttribute(symbol, QStringLiteral("rotationZ"),
                                                      rotation);
        ZEditHistory::current().modifySymbolAttribute(symbol, QStringLiteral("position"), position);
    }

    for (const TextStartBox &start : qAsConst(m_textStartBoxes)) {
        ZSymbolVisual *visual = start.symbol->visual();
        if (!visual)
            continue;
        // Same order as above: read the end box, restore the start box, then set the end box
        // through the history.
        const QVariant box = visual->property("content");
        visual->setProperty("content", start.box);
        ZEditHistory::current().modifyItemAttribute(visual, QStringLiteral("content"), box);
    }

    if (macro)
        ZEditHistory::current().endMacro();
    // An emptied map lets recordStartState and dragTextHandle take new start values for the next
    // gesture.
    m_startStates.clear();
    m_textStartBoxes.clear();
}

void ZMobileSelector::forgetDeletedSymbols()
{
    // Entries keyed by a deleted symbol go first, so that a new symbol at the same address
    // never finds them.
    for (auto it = m_startStates.begin(); it != m_startStates.end();) {
        if (it.value().symbol)
            ++it;
        else
            it = m_startStates.erase(it);
    }
    for (auto it = m_textStartBoxes.begin(); it != m_textStartBoxes.end();) {
        if (it.value().symbol)
            ++it;
        else
            it = m_textStartBoxes.erase(it);
    }
}

// Editing calls from QML ------------------------------------------------------------------

void ZMobileSelector::imageFromSelectSet(const QString &type)
{
    if (!m_editTarget || !g_mobileUtil)
        return;
    // Types other than photo and camera pass -1 on to getImageUrl.
    int source = -1;
    if (type == QLatin1String("photo"))
        source = 0;
    else if (type == QLatin1String("camera"))
        source = 1;
    // The callback may run after the tool has been destroyed, so it holds a guarded pointer
    // instead of this.
    QPointer<ZMobileSelector> self(this);
    g_mobileUtil->getImageUrl(
        [self](int picked, const QUrl &url) {
            if (self)
                self->onImageUrl(picked, url);
        },
        source);
}

void ZMobileSelector::onImageUrl(int, const QUrl &url)
{
    // Checked again here, because the target can be deleted or get another visual while the
    // picture is being chosen.
    ZSymbol *target = m_editTarget.data();
    if (target && target->isImageVisual())
        ZEditHistory::current().modifyItemAttribute(target->visual(), QStringLiteral("file"), url);
}

void ZMobileSelector::textEditFinished(const QString &text)
{
    ZSymbol *target = m_editTarget.data();
    if (target && isTextSymbol(target))
        ZEditHistory::current().modifyItemAttribute(target->visual(), QStringLiteral("text"), text);
}

// Painting --------------------------------------------------------------------------------

void ZMobileSelector::paint(QPainter *painter)
{
    // Runs on the render thread while the GUI thread waits.
    if (!ZDesignSelection::installed())
        return;
    const QList<ZSymbol *> selection = ZDesignSelection::installed()->symbolSelection();
    if (selection.isEmpty())
        return;
    const double s = uiScale();
    const QColor color(QString::fromLatin1(kFrameColor));

    for (ZSymbol *symbol : selection) {
        const QPointF tl = handlePoint(symbol, 0, false);
        const QPointF bl = handlePoint(symbol, 2, false);
        const QPointF br = handlePoint(symbol, 4, false);
        const QPointF tr = handlePoint(symbol, 6, false);
        QPolygonF quad;
        // The order matters: edge 0 is the top, 1 the right, 2 the bottom and 3 the left one. The
        // outset indices used for the triangles below depend on the same order.
        quad << tl << tr << br << bl;

        painter->setBrush(Qt::NoBrush);
        // The width is cut to a whole number, so a scale of 1.3 gives 5. A result of 0 would still
        // draw, as Qt treats it as a one pixel pen.
        painter->setPen(QPen(color, int(kFrameWidth * s)));
        painter->drawPolygon(quad);

        // Corner brackets on the quadrilateral moved inwards.
        const QPolygonF inset = shiftedQuad(quad, kBracketInset * s);
        QPainterPath brackets;
        for (int i = 0; i < 4; ++i) {
            const QPointF corner = inset[i];
            for (const QPointF &neighbour : { inset[(i + 1) % 4], inset[(i + 3) % 4] }) {
                const double edge = distance(corner, neighbour);
                if (edge <= 0)
                    continue;
                // Each corner gets one arm towards each neighbour. The lower limit of 0 keeps the
                // arm on edges shorter than the shortening from pointing away from the neighbour.
                double arm = kBracketArm * s;
                if (edge <= kShortEdge * s)
                    arm = std::max(edge - kShortEdgeArmShortening * s, 0.0);
                brackets.moveTo(corner);
                brackets.lineTo(corner + (neighbour - corner) * (arm / edge));
            }
        }
        QPen bracketPen(color, int(kBracketWidth * s));
        bracketPen.setCapStyle(Qt::RoundCap);
        painter->setPen(bracketPen);
        painter->drawPath(brackets);
    }

    // The handles belong to a single selection, matching the condition in touchPointsPressed.
    if (selection.size() != 1)
        return;
    ZSymbol *single = selection.first();
    const QPointF bl = handlePoint(single, 2, false);
    const QPointF br = handlePoint(single, 4, false);
    const QPointF tr = handlePoint(single, 6, false);
    const QPointF tl = handlePoint(single, 0, false);

    if (!m_controlImage.isNull()) {
        // Centred on the corner that the hit test measures from. The touch radius of 35 reaches
        // beyond the picture, which extends about 21 to each side.
        QRectF target(0, 0, kControlImageWidth * s, kControlImageHeight * s);
        target.moveCenter(br);
        painter->drawImage(target, m_controlImage);
    }

    if (!isTextSymbol(single))
        return;
    QPolygonF quad;
    quad << tl << tr << br << bl;
    // The negative shift moves the edges outwards, so the triangles point away from the text.
    // outset[1] to outset[2] is the moved right edge and outset[2] to outset[3] the moved bottom
    // edge.
    const QPolygonF outset = shiftedQuad(quad, -kTriangleOutset * s);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawPolygon(edgeTriangle(tr, br, outset[1], outset[2], kTriangleHalfBase * s));
    if (distance(bl, br) > kTextBottomEdgeMinimum * s)
        painter->drawPolygon(edgeTriangle(br, bl, outset[2], outset[3], kTriangleHalfBase * s));
}

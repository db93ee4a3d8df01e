// The transform handles of ZTool: resizing by the eight handles of a symbol's editor rectangle,
// turning by the knob above its top edge, and their hit tests and cursors.
#include "document/ZTool.h"

#include "document/ZDesignSelection.h"
#include "document/ZItemPlacement.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "runtime/Globals.h"
#include "runtime/ZMath.h"
#include "runtime/ZUIStyle.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZExplorerReferece.h"
#include "visuals/ZEditHistory.h"
#include "visuals/ZShape.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHoverEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// Side of a drawn handle square and of the knob's circle, in view pixels.
constexpr double kHandleSide = 5.0;
// Side of the square about a handle or the knob that the pointer hits.
constexpr double kHitSide = kHandleSide + 2 * 5.0;
// Distance of the knob from the top-middle handle.
constexpr double kKnobDistance = 14.5;
// Side of the squares whose overlap makes a symbol too small for handles.
constexpr double kTooSmallSide = 7.5;
// Angle step of a turn with Shift, and the step the turn is drawn to without it.
constexpr double kRotationStep = 22.5;
// Integral because snapRotation tests the rounded angle with %. A turn without Shift catches on 0,
// 45, 90 and so on, which are the multiples compared there.
constexpr int kRotationMagnet = 45;
// The label box.
constexpr double kLabelWidth = 350.0;
constexpr double kLabelHeight = 26.0;
constexpr int kLabelPixelSize = 18;

const char *const kMacroText = "adjust w&h and offset";

// One pair of flags serves all ZTransformer objects, so they describe the single drag in progress.
// A press and a hover clear them, flipAxis toggles them during a resize, and the cursor choice,
// the edge snapping and release read them.
bool s_flipHorizontal = false;
bool s_flipVertical = false;

QRectF squareAbout(const QPointF &centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

// Qt's fuzzy equality, which cannot compare with 0 itself.
bool fuzzyEqual(double a, double b)
{
    // qFuzzyCompare is relative to the smaller operand, so with a zero operand it accepts next to
    // nothing. With 0 and 1e-13 this branch tests the difference instead and finds them equal.
    if (qFuzzyIsNull(a) || qFuzzyIsNull(b))
        return qFuzzyIsNull(a - b);
    return qFuzzyCompare(a, b);
}

// The ratio of a distance now to the distance at the press; 0 when the press lay on the fixed
// line itself.
double scaleFactor(double now, double atPress)
{
    // The signed ratio becomes the scale of one axis: a press 100 from the fixed line and a
    // pointer now 150 from it give 1.5. A zero press distance gives 0 instead of a division by
    // zero.
    return qFuzzyIsNull(atPress) ? 0.0 : now / atPress;
}

ZPage *designPage()
{
    ZDesignSelection *design = ZDesignSelection::installed();
    return design ? design->designPage() : nullptr;
}

ZStage *currentStage()
{
    ZDesignSelection *design = ZDesignSelection::installed();
    return design ? design->currentStage() : nullptr;
}

// One axis of applyFlip: start and size of the rectangle along it, and its flip flag.
void flipAxis(double &start, double &size, bool &flipped)
{
    // A negative size appears in the result only on the move where the pointer crosses the anchor.
    // The moves before and after it yield a positive size, and the flag remembers which side the
    // pointer is on.
    if (size < 0) {
        if (!flipped) {
            // The crossing itself: the visual turns its content over once.
            flipped = true;
        } else {
            // Still on the far side, with the turn already reported, so the same span is written
            // with a positive size: start 10 and size -30 become start -20 and size 30.
            start += size;
            size = -size;
        }
    } else if (flipped) {
        // Back across the anchor: turned over once more.
        flipped = false;
        // The reverse crossing is reported by a negative size as well: start 10 and size 30 become
        // start 40 and size -30, which covers the same stretch.
        start += size;
        size = -size;
    }
}

// Moves one edge of the span start .. start + length by stageChange (stage units, turned into
// page units by dividing by stageToPage): the leading edge moves the start and shortens the
// span, the trailing edge lengthens it. False, with nothing changed, for a scale that is not
// positive and finite or a span that would end up shorter than 1.
bool resizeSpan(double &start, double &length, double stageChange, double stageToPage,
                bool leadingEdge)
{
    // Written as a negated comparison so that NaN is refused too, as is zero, before the division
    // below.
    if (!(stageToPage > 0) || !std::isfinite(stageToPage))
        return false;
    const double change = stageChange / stageToPage;
    double newStart = start;
    double newLength = length;
    if (leadingEdge) {
        newStart += change;
        newLength -= change;
    } else {
        newLength += change;
    }
    if (std::abs(newLength) < 1)
        return false;
    start = newStart;
    length = newLength;
    return true;
}

} // namespace

// ZTool: handles and knob ----------------------------------------------------------------------

QPointF ZTool::rotateKnobPoint(ZSymbol *symbol)
{
    const QPointF topLeft = handlePoint(symbol, 0, false);
    const QPointF topRight = handlePoint(symbol, 6, false);
    const QPointF topMiddle = handlePoint(symbol, 7, false);
    const QPointF centre = handlePoint(symbol, 8, false);
    // QLineF angles run counter-clockwise from the right, so an upright symbol has edge angle 0
    // and the two candidates lie 14.5 pixels straight above and straight below the top-middle
    // handle. A turned symbol gets the same pair, turned with its edge.
    const double edgeAngle = QLineF(topLeft, topRight).angle();
    QLineF one = QLineF::fromPolar(kKnobDistance, edgeAngle + 90);
    QLineF other = QLineF::fromPolar(kKnobDistance, edgeAngle - 90);
    const QPointF a = topMiddle + one.p2();
    const QPointF b = topMiddle + other.p2();
    // The outside of the top edge, whatever the turn.
    return ZMath::distanceSquared(a, centre) >= ZMath::distanceSquared(b, centre) ? a : b;
}

bool ZTool::hitRotateZone(ZSymbol *symbol, const QPointF &point)
{
    if (!symbol)
        return false;
    return squareAbout(rotateKnobPoint(symbol), kHitSide).contains(point);
}

int ZTool::hitHandle(ZSymbol *symbol, const QPointF &point)
{
    if (!symbol)
        return -1;
    // Handles run from the top left down the left side and on round the rectangle: 0 top left, 2
    // bottom left, 4 bottom right, 6 top right, odd numbers the side middles. Where hit squares
    // overlap on a small symbol, the lowest index wins.
    for (int i = 0; i < 8; ++i) {
        if (squareAbout(handlePoint(symbol, i, false), kHitSide).contains(point))
            return i;
    }
    return -1;
}

void ZTool::setScaleCursor(ZSymbol *symbol, int handle)
{
    const double a = computeAccumulateRotationZ(symbol);
    double b = a;
    // Turning over one axis swaps the two diagonals, so each flip adds a quarter turn to the
    // corner cursors. Both flips together add 180 degrees, which is the same diagonal again. The
    // side cursors use the plain angle, since a flip leaves their axis as it was.
    if (s_flipHorizontal)
        b += 90;
    if (s_flipVertical)
        b += 90;
    switch (handle) {
    case 0:
    case 4:
        explorer()->setCursor(ZExplorer::CT_RIGHTSCALE, b);
        break;
    case 2:
    case 6:
        explorer()->setCursor(ZExplorer::CT_LEFTSCALE, b);
        break;
    case 1:
    case 5:
        explorer()->setCursor(ZExplorer::CT_HORIZONTALSCALE, a);
        break;
    case 3:
    case 7:
        explorer()->setCursor(ZExplorer::CT_VERTICALSCALE, a);
        break;
    default:
        break;
    }
}

void ZTool::setRotateCursor(ZSymbol *symbol)
{
    explorer()->setCursor(ZExplorer::CT_ROTATE, computeAccumulateRotationZ(symbol));
}

bool ZTool::flipHorizontal()
{
    return s_flipHorizontal;
}

bool ZTool::flipVertical()
{
    return s_flipVertical;
}

void ZTool::setFlipHorizontal(bool on)
{
    s_flipHorizontal = on;
}

void ZTool::setFlipVertical(bool on)
{
    s_flipVertical = on;
}

// ZTool::ZTransformer ---------------------------------------------------------------------------

ZTool::ZTransformer::ZTransformer() = default;

ZTool::ZTransformer::~ZTransformer() = default;

ZSymbol *ZTool::ZTransformer::pressedSymbol() const
{
    return m_pressedSymbol.data();
}

ZSymbol *ZTool::ZTransformer::hoverSymbol() const
{
    return m_hoverSymbol.data();
}

bool ZTool::ZTransformer::isPinned(const ZSymbol *symbol)
{
    const ZSymbolVisual *visual = symbol ? symbol->visual() : nullptr;
    return visual && visual->pinnedToPage();
}

bool ZTool::ZTransformer::isTransformable(ZSymbol *symbol)
{
    // A symbol without a visual cannot be transformed, and one whose visual is not a ZShape can.
    // For a ZShape its geometry decides, and a shape without geometry is refused.
    ZSymbolVisual *visual = symbol ? symbol->visual() : nullptr;
    if (!visual)
        return false;
    auto *shape = qobject_cast<ZShape *>(visual);
    if (!shape)
        return true;
    ZGeometry *geometry = shape->geometry();
    return geometry && geometry->enableTransformEditor();
}

bool ZTool::ZTransformer::isTooSmallForHandles(ZSymbol *symbol)
{
    const QRectF topLeft = squareAbout(handlePoint(symbol, 0, false), kTooSmallSide);
    const QRectF leftMiddle = squareAbout(handlePoint(symbol, 1, false), kTooSmallSide);
    const QRectF topMiddle = squareAbout(handlePoint(symbol, 7, false), kTooSmallSide);
    // Both neighbours must crowd the corner, so a long thin symbol keeps its handles. The middles
    // lie half a side away, so an upright symbol loses them when its width and height are both
    // under 15 pixels, twice the 7.5 of the squares.
    return topLeft.intersects(leftMiddle) && topLeft.intersects(topMiddle);
}

QPointF ZTool::ZTransformer::axisPointX(int usedAnchor, int dragged)
{
    // Finds the point whose line to the dragged handle runs along the rectangle's width;
    // axisDistances puts the fixed line square to it. Scaling about the centre from corner 0 gives
    // (0 + 7) % 8 = 7, the top middle. Side handles keep the anchor itself.
    int index = usedAnchor;
    if (usedAnchor == 8) {
        if (dragged == 0 || dragged == 4)
            index = (dragged + 7) % 8;
        else if (dragged == 2 || dragged == 6)
            index = (dragged + 9) % 8;
        else
            index = 8;
    } else if (usedAnchor % 2 == 0 && dragged % 2 == 0) {
        // Picks the corner that shares the dragged handle's horizontal edge: with anchor 0 and
        // handle 4 dragged it is 0 + 2 = 2, the bottom left.
        index = (usedAnchor == 0 || usedAnchor == 4) ? usedAnchor + 2 : (usedAnchor + 6) % 8;
    }
    return handlePoint(nullptr, index, true);
}

QPointF ZTool::ZTransformer::axisPointY(int usedAnchor, int dragged)
{
    // The counterpart of axisPointX for the height. Scaling about the centre from corner 0 gives
    // (0 + 9) % 8 = 1, the left middle, and dragging corner 4 against anchor 0 gives (0 + 6) % 8 =
    // 6, the top right.
    int index = usedAnchor;
    if (usedAnchor == 8) {
        if (dragged == 0 || dragged == 4)
            index = (dragged + 9) % 8;
        else if (dragged == 2 || dragged == 6)
            index = (dragged + 7) % 8;
        else
            index = 8;
    } else if (usedAnchor % 2 == 0 && dragged % 2 == 0) {
        index = (usedAnchor == 0 || usedAnchor == 4) ? (usedAnchor + 6) % 8 : usedAnchor + 2;
    }
    return handlePoint(nullptr, index, true);
}

QPointF ZTool::ZTransformer::axisDistances(const QPointF &point, int usedAnchor, int dragged)
{
    const QPointF handle = handlePoint(nullptr, dragged, true);
    const QPointF x = axisPointX(usedAnchor, dragged);
    const QPointF y = axisPointY(usedAnchor, dragged);
    // The fixed lines run through X and Y square to the way towards the dragged handle.
    const QLineF lineX = QLineF(x, handle).normalVector();
    const QLineF lineY = QLineF(y, handle).normalVector();
    ZMath &math = zMath();
    // The result is a pair of distances, not a position: x to the first line and y to the second.
    // resize calls this for the press and for the pointer now and divides the two.
    return QPointF(math.distanceToLine(point, lineX.p1(), lineX.p2(), true),
                   math.distanceToLine(point, lineY.p1(), lineY.p2(), true));
}

void ZTool::ZTransformer::applyFlip(QRectF &rect)
{
    double x = rect.x();
    double w = rect.width();
    double y = rect.y();
    double h = rect.height();
    // The axes are independent, so a corner dragged past only one of its fixed lines flips only
    // that axis.
    flipAxis(x, w, s_flipHorizontal);
    flipAxis(y, h, s_flipVertical);
    rect = QRectF(x, y, w, h);
}

const ZTool::ZTransformSnapshot *ZTool::ZTransformer::startState(ZSymbol *symbol) const
{
    if (!symbol)
        return nullptr;
    // The map is keyed by the raw address, which may outlive its symbol, so the guarded pointer
    // kept in the entry is compared as well.
    const auto it = m_startStates.constFind(symbol);
    // A symbol made at the address of a deleted one is not the recorded symbol.
    if (it == m_startStates.constEnd() || it->symbol.data() != symbol)
        return nullptr;
    return &it->snapshot;
}

// Hover and press -------------------------------------------------------------------------------

bool ZTool::ZTransformer::hover(QHoverEvent *event, const QList<ZSymbol *> &selection)
{
    // Hovering takes place between drags, so flips left by the last resize must not turn the
    // cursors of the next one.
    s_flipHorizontal = false;
    s_flipVertical = false;
    if (!event)
        return false;
    const QPointF point = event->posF();
    for (ZSymbol *symbol : selection) {
        if (!symbol || isTooSmallForHandles(symbol) || !isTransformable(symbol) || isPinned(symbol))
            continue;
        m_hoverSymbol = nullptr;
        // The knob is tested before the handles because their hit squares can meet: both are 15
        // wide, so they reach 7.5 + 7.5 = 15 towards each other while the centres are 14.5 apart.
        // startOn keeps the same order, so the cursor shown matches what a press does.
        if (hitRotateZone(symbol, point)) {
            setRotateCursor(symbol);
            return true;
        }
        const int handle = hitHandle(symbol, point);
        if (handle >= 0) {
            m_hoverSymbol = symbol;
            m_hoverHandle = handle;
            setScaleCursor(symbol, handle);
            return true;
        }
    }
    return false;
}

bool ZTool::ZTransformer::press(QMouseEvent *event, const QList<ZSymbol *> &selection)
{
    if (!event)
        return false;
    // The first symbol in selection order that accepts the press becomes the pressed one, and the
    // rest are not asked.
    for (ZSymbol *symbol : selection) {
        if (startOn(symbol, event))
            return true;
    }
    return false;
}

bool ZTool::ZTransformer::startOn(ZSymbol *symbol, QMouseEvent *event)
{
    // The m_transforming test keeps a second press during a drag from replacing the anchor and the
    // cached points. The other tests match those of hover, so a press starts only where handles
    // are offered.
    if (!symbol || m_transforming || isTooSmallForHandles(symbol) || !isTransformable(symbol) ||
        isPinned(symbol))
        return false;
    const QPointF point = event->localPos();
    if (hitRotateZone(symbol, point)) {
        m_rotating = true;
        m_pressedSymbol = symbol;
    }
    s_flipHorizontal = false;
    s_flipVertical = false;
    if (!m_rotating) {
        const int handle = hitHandle(symbol, point);
        // A miss returns before m_transforming is set, which lets press go on to the next symbol.
        if (handle < 0)
            return false;
        m_pressedSymbol = symbol;
        // What is stored is the handle that stays put, not the one under the pointer; later code
        // gets the dragged handle back with oppositeHandle. A turn does not set the anchor.
        m_anchor = oppositeHandle(handle);
    }
    m_transforming = true;
    m_currentPosition = point;
    m_pressPosition = QPointF(event->pos());
    QList<QPointF> &cached = cachedHandlePoints();
    // The eight handles and the centre, index 8, are frozen as they stood at the press. The live
    // handles move with each resize, so distances measured against them would shift the scale
    // under the pointer.
    cached.clear();
    for (int i = 0; i <= 8; ++i)
        cached.append(handlePoint(symbol, i, false));
    return true;
}

// Move ------------------------------------------------------------------------------------------

bool ZTool::ZTransformer::move(QMouseEvent *event, const QList<ZSymbol *> &selection)
{
    // A pressed symbol deleted during the drag ends the live changes; the release still
    // records what the other symbols went through.
    if (!event || !designPage() || !m_transforming || !m_pressedSymbol)
        return false;
    if (ZExplorerReferece *reference = explorerReferece())
        reference->clearAutoReference(false);
    // Start states are taken at the first move, before anything changes, and kept for the whole
    // drag. A press released without a move therefore leaves the map empty, and release has no
    // symbol to record.
    if (m_startStates.isEmpty()) {
        // A symbol pinned to its page takes no part: it keeps its box and turn.
        for (ZSymbol *symbol : selection) {
            if (symbol && !isPinned(symbol))
                m_startStates.insert(
                    symbol,
                    StartState { symbol, ZTransformSnapshot(symbol, m_anchor),
                                 m_rotating ? ZSymbolVisualState() : ZSymbolVisualState(symbol) });
        }
    }
    if (m_rotating)
        return rotate(event, selection);
    // -1 means that no anchor is set, and valid values run from 0 to 8. A turn has already left
    // through the branch above.
    if (m_anchor >= 0 && m_anchor <= 8)
        return resize(event, selection);
    return false;
}

bool ZTool::ZTransformer::resize(QMouseEvent *event, const QList<ZSymbol *> &selection)
{
    ZSymbol *pressed = m_pressedSymbol.data();
    const ZTransformSnapshot *pressedStart = startState(pressed);
    // The pressed symbol left the selection before the first move: nothing to scale from.
    if (!pressedStart || cachedHandlePoints().size() != 9)
        return false;

    const int anchor = m_anchor;
    const int dragged = oppositeHandle(anchor);
    // Dragging the top or bottom middle changes only the height and dragging a side middle only
    // the width. The other axis keeps the factor 1.
    const bool scaleX = anchor != 3 && anchor != 7;
    const bool scaleY = anchor != 1 && anchor != 5;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl or Alt scales about the centre instead of the opposite handle. The keys are read on
    // each move and both distances below use the same choice, so the user may press or release
    // them in the middle of a drag.
    const int used = (modifiers & (Qt::ControlModifier | Qt::AltModifier)) ? 8 : anchor;
    const bool keepRatio = modifiers & Qt::ShiftModifier;

    const QPointF now = axisDistances(event->localPos(), used, dragged);
    const QPointF atPress = axisDistances(m_pressPosition, used, dragged);
    double fx = scaleX ? scaleFactor(now.x(), atPress.x()) : 1.0;
    double fy = scaleY ? scaleFactor(now.y(), atPress.y()) : 1.0;
    // The smaller magnitude wins and each axis keeps its own sign, so a flip survives: -1.5 and
    // 0.8 become -0.8 and 0.8. A side handle has only one free axis and is left alone.
    if (keepRatio && scaleX && scaleY) {
        const double least = qMin(std::abs(fx), std::abs(fy));
        fx = std::copysign(least, fx);
        fy = std::copysign(least, fy);
    }

    const QRectF start = pressedStart->editorRect;
    const double x = start.x();
    const double y = start.y();
    const double w = start.width();
    const double h = start.height();
    const double newW = w * fx;
    const double newH = h * fy;
    // Places the scaled rectangle so that the anchor does not move. With the bottom right as
    // anchor, x 0, width 100 and factor 1.5, the left edge goes to 0 + 100 - 150 = -50 and the
    // right edge stays at 100. For the centre the change is split between both sides.
    QPointF topLeft;
    switch (used) {
    case 8:
        topLeft = QPointF(x + (w - newW) / 2, y + (h - newH) / 2);
        break;
    case 0:
    case 1:
        topLeft = QPointF(x, y);
        break;
    case 2:
    case 3:
        topLeft = QPointF(x, y + h - newH);
        break;
    case 4:
    case 5:
        topLeft = QPointF(x + w - newW, y + h - newH);
        break;
    default: // 6, 7
        topLeft = QPointF(x + w - newW, y);
        break;
    }
    QRectF rect(topLeft, QSizeF(newW, newH));
    // Must come before the snapping, which skips a rectangle of negative size and relies on the
    // flip flags being up to date.
    applyFlip(rect);
    // Edges snap only while the symbol stands upright on screen.
    if (computeAccumulateRotationZ(pressed) == 0) {
        if (scaleX)
            snapResizeRectX(rect, selection);
        if (scaleY)
            snapResizeRectY(rect, selection);
    }

    // What happened to the pressed symbol, as factors every selected symbol takes.
    const double ox = rect.width() != 0 ? (rect.x() - x) / std::abs(rect.width()) : 0.0;
    // The shift is kept as a fraction of the new size, so that it fits symbols of other sizes. If
    // the left edge goes from 0 to -50 while the width grows from 100 to 150, the fraction is
    // -1/3. A symbol at 10 with width 60 then gets width 90 and start -20, and its right edge
    // stays at 70.
    const double oy = rect.height() != 0 ? (rect.y() - y) / std::abs(rect.height()) : 0.0;
    // Taken from the rectangle after flipping and snapping, so the other symbols follow the
    // snapped edge and the sign of a crossing. A zero start size cannot be divided by and falls
    // back to the raw factor.
    const double rfx = w != 0 ? rect.width() / w : fx;
    const double rfy = h != 0 ? rect.height() / h : fy;
    for (ZSymbol *symbol : selection) {
        if (!isTransformable(symbol))
            continue;
        // Pinned symbols, and symbols that joined the selection after the first move, have no
        // start state and are passed over.
        const ZTransformSnapshot *state = startState(symbol);
        if (!state)
            continue;
        const QRectF own = state->editorRect;
        double ownW = own.width() * rfx;
        double ownH = own.height() * rfy;
        const QPointF ownTopLeft(own.x() + std::abs(ownW) * ox, own.y() + std::abs(ownH) * oy);
        // A side is not allowed to shrink below 1. The sign comes from the pressed symbol's
        // rectangle, so that a crossing is still passed on: 0.4 becomes 1 or -1.
        if (std::abs(ownW) < 1 && rect.width() != 0)
            ownW = rect.width() > 0 ? 1.0 : -1.0;
        if (std::abs(ownH) < 1 && rect.height() != 0)
            ownH = rect.height() > 0 ? 1.0 : -1.0;
        // When the pressed symbol collapses to exactly zero, the others keep their start size
        // instead of collapsing with it.
        if (symbol != pressed) {
            if (ownW == 0)
                ownW = own.width();
            if (ownH == 0)
                ownH = own.height();
        }
        // Computed from the start rectangle on each move, not from the last result, so rounding
        // and snapping do not add up over the drag.
        symbol->adjustEditorRectOnSelf(QRectF(ownTopLeft, QSizeF(ownW, ownH)), true);
    }

    setScaleCursor(pressed, dragged);
    m_currentPosition = event->localPos();
    return true;
}

QList<ZSymbol *> ZTool::ZTransformer::snapExcluded(const QList<ZSymbol *> &selection) const
{
    // The list covers the selection itself, the ancestors of its first symbol and the symbols tied
    // to the pressed one by anchors. It goes to the normalize calls, so that an edge is not
    // matched against symbols the drag itself moves.
    QList<ZSymbol *> excluded = selection;
    if (!selection.isEmpty() && selection.first())
        excluded += selection.first()->ancestorSymbols();
    if (ZSymbol *pressed = m_pressedSymbol.data())
        excluded += pressed->anchorAndAnchored();
    return excluded;
}

void ZTool::ZTransformer::snapResizeRectX(QRectF &rect, const QList<ZSymbol *> &selection) const
{
    const int dragged = oppositeHandle(m_anchor);
    ZSymbol *pressed = m_pressedSymbol.data();
    ZStage *stage = currentStage();
    ZPage *page = designPage();
    // A negative width marks the single move on which a crossing is reported, and changing its
    // edges would disturb that signal. The middle handles 3 and 7 do not move a vertical edge at
    // all.
    if (rect.width() < 0 || dragged == 3 || dragged == 7 || !pressed || !stage || !page)
        return;
    // Only the edge under the pointer may snap. After a flip the handle that began on the left
    // lies on the right of the rectangle, so the choice is reversed.
    bool leftEdge = dragged == 0 || dragged == 1 || dragged == 2;
    if (s_flipHorizontal)
        leftEdge = !leftEdge;
    const QPointF edgePoint(leftEdge ? rect.left() : rect.right(), rect.top());
    const double edge = stage->mapFromItem(pressed, edgePoint).x();
    double snapped = edge;
    if (!ZTool::normalizeX(snapped, snapExcluded(selection), true, true, false, 2, 0))
        return;
    // Worked on copies, so a refused change leaves the rectangle as the pointer made it. The snap
    // offset is in stage units and resizeSpan divides it: an offset of 6 at a ratio of 2 moves the
    // edge by 3.
    double x = rect.x();
    double w = rect.width();
    if (!resizeSpan(x, w, snapped - edge, page->scaleRatioStage2Page(), leftEdge))
        return;
    rect = QRectF(x, rect.y(), w, rect.height());
    if (ZExplorerReferece *reference = explorerReferece())
        reference->setAutoRefV(snapped);
}

void ZTool::ZTransformer::snapResizeRectY(QRectF &rect, const QList<ZSymbol *> &selection) const
{
    const int dragged = oppositeHandle(m_anchor);
    ZSymbol *pressed = m_pressedSymbol.data();
    ZStage *stage = currentStage();
    ZPage *page = designPage();
    if (rect.height() < 0 || dragged == 1 || dragged == 5 || !pressed || !stage || !page)
        return;
    // The same scheme as in snapResizeRectX for the horizontal edges: handles 0, 6 and 7 lie on
    // the top one, and a vertical flip swaps top and bottom.
    bool topEdge = dragged == 0 || dragged == 6 || dragged == 7;
    if (s_flipVertical)
        topEdge = !topEdge;
    const QPointF edgePoint(rect.left(), topEdge ? rect.top() : rect.bottom());
    const double edge = stage->mapFromItem(pressed, edgePoint).y();
    double snapped = edge;
    if (!ZTool::normalizeY(snapped, snapExcluded(selection), true, true, false, 2, 0))
        return;
    double y = rect.y();
    double h = rect.height();
    if (!resizeSpan(y, h, snapped - edge, page->scaleRatioStage2Page(), topEdge))
        return;
    rect = QRectF(rect.x(), y, rect.width(), h);
    if (ZExplorerReferece *reference = explorerReferece())
        reference->setAutoRefH(snapped);
}

bool ZTool::ZTransformer::rotate(QMouseEvent *event, const QList<ZSymbol *> &selection)
{
    ZSymbol *pressed = m_pressedSymbol.data();
    const ZTransformSnapshot *pressedStart = startState(pressed);
    if (!pressedStart)
        return false;
    // The line below runs from the pointer to the centre. With the pointer straight above, Qt
    // gives 270 and the target is 0; with the pointer to the right it gives 180 and the target is
    // 90, a quarter turn clockwise.
    const QPointF point = event->localPos();
    const QPointF centre = handlePoint(pressed, 8, false);
    // The top edge turns towards the pointer.
    double target = 270.0 - QLineF(point, centre).angle();
    if (event->modifiers() & Qt::ShiftModifier) {
        // Steps count from the angle at the start of the drag, not from 0. From 10 with the
        // pointer at 50, 40 / 22.5 rounds to 2 steps and the target is 55.
        const double start = pressedStart->rotationZ;
        const double steps = std::round(std::abs(target - start) / kRotationStep);
        target = target > start ? start + kRotationStep * steps : start - kRotationStep * steps;
    } else {
        target = snapRotation(target);
    }
    // The difference is taken from the pressed symbol's live angle, so each move adds only what is
    // still missing. With the pressed symbol at 30 and a target of 75, another one at 350 goes to
    // 395, which wraps to 35.
    const double delta = target - pressed->rotationZ();
    for (ZSymbol *symbol : selection) {
        if (!isTransformable(symbol) || isPinned(symbol))
            continue;
        symbol->setRotationZ(ZMath::wrapValue(symbol->rotationZ() + delta, 0, 360));
    }
    setRotateCursor(pressed);
    m_currentPosition = point;
    return true;
}

double ZTool::ZTransformer::snapRotation(double target) const
{
    const ZTransformSnapshot *pressedStart = startState(m_pressedSymbol.data());
    if (!pressedStart)
        return target;
    // A symbol that started on a multiple of 45 turns freely; the snapping serves to bring one
    // that stood askew onto such an angle.
    for (int multiple = 0; multiple < 360; multiple += kRotationMagnet) {
        if (fuzzyEqual(pressedStart->rotationZ, multiple))
            return target;
    }
    // The catch reaches half a degree to either side: 44.6 rounds to 45 and snaps, while 44.4
    // rounds to 44 and is returned unrounded.
    const int rounded = qRound(target);
    return rounded % kRotationMagnet == 0 ? double(rounded) : target;
}

// Release and reset -----------------------------------------------------------------------------

bool ZTool::ZTransformer::release()
{
    // Done before the early return, so a release that ends no transform clears the automatic
    // reference too.
    if (ZExplorerReferece *reference = explorerReferece())
        reference->clearAutoReference(true);
    if (!m_transforming)
        return false;

    const bool flipH = s_flipHorizontal;
    const bool flipV = s_flipVertical;
    ZEditHistory &h = ZEditHistory::current();
    h.beginMacro(QString::fromLatin1(kMacroText));
    // Walks the recorded symbols and not the current selection, since these are the ones the moves
    // changed. Symbols deleted meanwhile show up as null and are skipped.
    for (auto it = m_startStates.constBegin(); it != m_startStates.constEnd(); ++it) {
        ZSymbol *symbol = it->symbol.data();
        if (!symbol || !isTransformable(symbol))
            continue;
        // A resized or turned line lets go of the symbols its ends were attached to.
        if (auto *shape = qobject_cast<ZShape *>(symbol->visual())) {
            h.modifyShapeAnchor(shape, true, nullptr, -1);
            h.modifyShapeAnchor(shape, false, nullptr, -1);
        }
        // The end state must be read before the lines below put the start state back. Rewinding
        // first lets the history calls start from the values before the drag and lead to the final
        // ones, instead of recording only the last step.
        const ZTransformSnapshot current(symbol, m_anchor);
        const ZTransformSnapshot &start = it->snapshot;
        // A turn leaves the visual as it was; a resize puts back the state it started from.
        it->visual.restore(symbol);
        symbol->setRotationZ(start.rotationZ);
        ZItemPlacement::setPositionExactly(symbol, start.position);
        h.modifySymbolEditorRect(
            symbol, ZSymbol::computeRestoreEditorRect(current.editorRect, flipH, flipV), -1);
        h.modifySymbolAttribute(symbol, QStringLiteral("rotationZ"), current.rotationZ);
        h.modifySymbolAttribute(symbol, QStringLiteral("position"), current.position);
    }
    h.endMacro();

    // Cleared only after the loop, because the end snapshots still need m_anchor and the loop runs
    // over m_startStates.
    m_transforming = false;
    m_pressedSymbol = nullptr;
    m_rotating = false;
    m_startStates.clear();
    m_anchor = -1;
    clearCachedHandlePoints();
    explorer()->setCursor(ZExplorer::CT_SYSTEMNORMAL, 0.0);
    return true;
}

void ZTool::ZTransformer::reset()
{
    // Abandons a drag without writing to the edit history. Unlike release, it also forgets the
    // hover state, and it leaves the cursor and the flip flags alone.
    m_transforming = false;
    m_rotating = false;
    m_anchor = -1;
    m_pressedSymbol = nullptr;
    // Nothing is recorded, so no start state may leak into the next transform.
    m_startStates.clear();
    clearCachedHandlePoints();
    m_hoverSymbol = nullptr;
    m_hoverHandle = -1;
}

// Painting --------------------------------------------------------------------------------------

QString ZTool::ZTransformer::labelText(ZSymbol *symbol, const QString &widthPrefix,
                                       const QString &heightPrefix, const QString &angleSuffix,
                                       const QString &anglePrefix) const
{
    if (!symbol)
        return QString();
    // The turn is tested first because it works without an anchor; outside a drag neither test
    // holds and the empty text tells paint to draw no label.
    if (m_rotating)
        return anglePrefix + QString::number(qRound(symbol->rotationZ())) + angleSuffix;
    if (m_anchor >= 0) {
        const QRectF rect = symbol->editorRectOnSelf();
        return widthPrefix + QString::number(rect.width(), 'f', 2) + QStringLiteral(", ") +
            heightPrefix + QString::number(rect.height(), 'f', 2);
    }
    return QString();
}

void ZTool::ZTransformer::paint(ZSymbol *symbol, QPainter *painter, const QString &widthPrefix,
                                const QString &heightPrefix, const QString &angleSuffix,
                                const QString &anglePrefix) const
{
    if (!painter || !isTransformable(symbol))
        return;
    QPointF handles[8];
    for (int i = 0; i < 8; ++i)
        handles[i] = handlePoint(symbol, i, false);
    // A symbol too small on screen, or one pinned to its page, shows its frame only.
    const bool showHandles = !isTooSmallForHandles(symbol) && !isPinned(symbol);
    const QPointF knob = rotateKnobPoint(symbol);
    const double turn = computeAccumulateRotationZ(symbol);

    painter->save();
    painter->setPen(QPen(QBrush(Qt::black), 0.25, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    // Joining neighbours in index order, with % 8 closing the ring from 7 back to 0, makes the
    // frame follow a turned symbol without any painter rotation.
    for (int i = 0; i < 8; ++i)
        painter->drawLine(handles[i], handles[(i + 1) % 8]);
    if (showHandles) {
        painter->drawLine(knob, handles[7]);

        painter->setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(QBrush(Qt::white));
        const QRectF square(-kHandleSide / 2, -kHandleSide / 2, kHandleSide, kHandleSide);
        for (const QPointF &handle : handles) {
            painter->save();
            // The square is drawn about the origin, so moving there first and rotating afterwards
            // turns it in place. The inner save and restore keep one handle's transform from
            // reaching the next.
            painter->translate(handle);
            painter->rotate(turn);
            painter->drawRect(square);
            painter->restore();
        }
        painter->drawEllipse(squareAbout(knob, kHandleSide));
    }

    const QString text = labelText(symbol, widthPrefix, heightPrefix, angleSuffix, anglePrefix);
    if (!text.isEmpty()) {
        // The box hangs from the last pointer position by its top-left corner and is not turned
        // with the symbol, so the text stays level.
        const QRectF box(m_currentPosition, QSizeF(kLabelWidth, kLabelHeight));
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(241, 241, 241, 200));
        painter->drawRect(box);
        QFont font(uiStyle().basicFontFamily());
        font.setPixelSize(kLabelPixelSize);
        painter->setFont(font);
        painter->setPen(QColor(106, 106, 106, 255));
        painter->drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, text);
    }
    painter->restore();
}

/*
 * Turns presses, drags, clicks, hovers and keys into selecting, moving, copying and outlining
 * symbols. A press is first offered to the control point editors and the transformer; what they
 * leave either picks a symbol or starts a band selection. During a drag, positions are written
 * straight to the symbols, computed each time from the start positions stored at the press, and
 * only the release hands the result to the edit history. Scrolling near an edge runs on a timer
 * and replays the last move. Press, move and release share the mode, the start positions and the
 * moved and copied flags, so they must run in that order.
 */
#include "view/ZSelector.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "runtime/Globals.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZExplorerReferece.h"
#include "view/ZSelectorInstall.h"
#include "view/ZWheelZoom.h"
#include "visuals/ZEditHistory.h"
#include "visuals/ZShape.h"

#include <QColor>
#include <QDebug>
#include <QHoverEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const char kAnchorMarker[] = ":/images/anchorPoint.png";
const char kMoveMacro[] = "moveSelection";
const char kCopyMacro[] = "copySelection";

// Pointer distance from a view edge that starts automatic scrolling.
constexpr int kScrollBorder = 20;
// With a fiftieth of the view per tick, five ticks a second scroll a tenth of the view per second.
constexpr int kScrollPeriodMs = 200;
// A tick scrolls by this fraction of the view (negative: the page moves away from the edge).
constexpr double kScrollDivisor = -50.0;
constexpr double kMarkerSize = 5.0;

// Loaded at the first paint that finds it null; only the render thread paints.
QImage &anchorMarker()
{
    static QImage image;
    return image;
}

// Whether a page offset really changed, the view possibly having clamped it.
bool offsetChanged(double before, double after)
{
    // The tolerance is relative, one part in 1e12 of the smaller magnitude. Two zero offsets give
    // 0 > 0 and count as unchanged, while 0 to -16 gives 16e12 > 0 and counts as changed.
    return std::abs(before - after) * 1e12 > std::min(std::abs(before), std::abs(after));
}

ZShape *shapeOf(ZSymbol *symbol)
{
    // Null both for a null symbol and for one whose visual is not a ZShape, so callers need just
    // one check.
    return symbol ? qobject_cast<ZShape *>(symbol->visual()) : nullptr;
}

} // namespace

ZSelector::ZSelector(QQuickItem *parent) : ZTool(parent)
{
    setName(QStringLiteral("Selector"));
    setUsePaintedCanvas(true);
    setAcceptHoverEvents(true);
}

ZSelector::~ZSelector()
{
    if (m_scrollTimer)
        killTimer(m_scrollTimer);
    if (m_pressed)
        releaseSnapLines();
}

// Install ---------------------------------------------------------------------------------

bool ZSelector::useRightButton()
{
    // Right presses take the same selecting path as left ones; the release then opens the context
    // menu on the resulting selection.
    return true;
}

void ZSelector::onViewPositionChanged()
{
    // Frames, handles and markers are painted in this item's coordinates, so they must be redrawn
    // when the page shifts beneath them.
    update();
}

void ZSelector::onInstall(ZExplorer *view)
{
    ZTool::onInstall(view);
    followSelectionOnInstall(this, m_selectionWatch, [this] { onSelectionChanged(); });
}

void ZSelector::onUninstall(ZExplorer *view)
{
    ZTool::onUninstall(view);
    m_transformer.reset();
    disconnect(m_selectionWatch);
    // A drag of symbols cut short is abandoned: they go back where it found them, so that the
    // document holds no change the history lacks. (An Alt copy is already recorded.)
    if (m_pressed && m_moved && !m_copied) {
        // Positions are put back directly, without a history entry, because the drag itself wrote
        // them directly. Symbols deleted since the press have a null pointer and are skipped.
        for (const auto &entry : qAsConst(m_startPositions)) {
            if (ZSymbol *symbol = entry.first.data())
                symbol->setPosition(entry.second);
        }
    }
    m_clickThroughSymbol = nullptr;
    m_startPositions.clear();
    m_pressed = false;
    m_moved = false;
    m_copied = false;
    m_mode = 0;
    m_bandPath = QPainterPath();
    resetOffsetInPress();
    releaseSnapLines();
}

void ZSelector::onSelectionChanged()
{
    update();
}

void ZSelector::resetOffsetInPress()
{
    // The page scrolling gathered since the press, in view pixels. It must return to zero for each
    // gesture, or the next drag would start displaced by the last one's scrolling.
    m_scrollOffset = QPointF(0, 0);
    m_scrollDirectionX = 0;
    m_scrollDirectionY = 0;
    // An id of zero means that no timer runs; timerEvent() and the code that starts the timer both
    // rely on it.
    if (m_scrollTimer) {
        killTimer(m_scrollTimer);
        m_scrollTimer = 0;
    }
}

bool ZSelector::startPosition(ZSymbol *symbol, QPointF *position) const
{
    // The key is just an address, and a new symbol may be created where a deleted one stood. The
    // weak pointer beside it tells them apart: it is null after the deletion and so differs from
    // the symbol asked for. On false the output is left untouched.
    const auto it = m_startPositions.constFind(symbol);
    if (it == m_startPositions.cend() || it.value().first.data() != symbol)
        return false;
    *position = it.value().second;
    return true;
}

// Mouse -----------------------------------------------------------------------------------

void ZSelector::mousePressEvent(QMouseEvent *event)
{
    ZPage *designPage = page();
    if (!designPage)
        return;
    forceActiveFocus();
    m_pressed = true;
    m_lastPosition = event->pos();
    resetOffsetInPress();
    releaseSnapLines();
    m_outerEditor.resetPress();
    m_innerEditor.resetPress();
    m_startPositions.clear();
    m_moved = false;
    m_copied = false;
    m_pinnedInDrag = false;

    const QList<ZSymbol *> selection = ZDesignSelection::current().symbolSelection();
    // The first handler that accepts the press ends it here. The start positions are already
    // cleared, so a press taken by a handle can move no symbol through moveSymbols().
    if (m_outerEditor.press(event) || m_innerEditor.press(selection, event) ||
        m_transformer.press(event, selection)) {
        update();
        return;
    }

    m_pressPosition = event->pos();
    m_clickThroughSymbol = nullptr;
    m_pressedSymbol = nullptr;
    // Mode 0 drags the selection, 1 spans a rectangle and 2 draws a free path.
    m_mode = 0;
    logger().showInfo(QString());

    const int x = event->x();
    const int y = event->y();
    // The selection is tested first, so a selected symbol can be dragged even where another covers
    // it. What the plain hit test finds there is kept apart, and the release uses it if no drag
    // follows.
    ZSymbol *s = ZTool::hitTest(selection, x, y);
    if (s)
        m_clickThroughSymbol = hitTest(x, y);
    else
        s = hitTest(x, y);

    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    // On empty ground Shift and Ctrl together start the free path and keep the selection.
    // Otherwise the selection is emptied and the mode stays 0; the first move then sees the empty
    // selection and switches to the rectangle.
    if (!s) {
        if (shift && ctrl)
            m_mode = 2;
        else
            ZDesignSelection::current().unselectAll();
    } else {
        // A plain press on an already selected symbol leaves the selection alone, so that a drag
        // from it moves the whole group.
        if (!shift && !ctrl) {
            if (!s->selected()) {
                ZDesignSelection::current().select(QList<ZSymbol *> { s }, true);
                showSelectedName(s);
            }
        } else if (!s->selected()) {
            ZDesignSelection::current().select(QList<ZSymbol *> { s }, false);
        }
        // This symbol leads the drag: its start position is the base for alignment, and if it is
        // pinned the whole drag is refused.
        m_pressedSymbol = s;
    }

    if (m_mode == 0) {
        // A symbol pinned to its page gets no start position: the drag leaves it in place.
        for (ZSymbol *symbol : ZDesignSelection::current().symbolSelection()) {
            if (ZTransformer::isPinned(symbol)) {
                m_pinnedInDrag = true;
                continue;
            }
            m_startPositions.insert(symbol,
                                    qMakePair(QPointer<ZSymbol>(symbol), symbol->position()));
        }
    }
    update();
}

void ZSelector::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QList<ZSymbol *> selection = ZDesignSelection::current().symbolSelection();
    // Once a band has begun the handles are no longer asked, so a band crossing one is not
    // diverted.
    if (m_mode == 0 && !selection.isEmpty()) {
        if (m_outerEditor.move(event) || m_innerEditor.move(event) ||
            m_transformer.move(event, selection)) {
            update();
            return;
        }
    }

    if (m_mode == 0 && ZDesignSelection::current().noSelection())
        m_mode = 1;
    if (m_mode == 1 || m_mode == 2) {
        if (m_mode == 2) {
            // On the first move the last position is still the press position, so the path begins
            // where the button went down.
            if (m_bandPath.isEmpty())
                m_bandPath.moveTo(m_lastPosition);
            m_bandPath.lineTo(event->pos());
        } else {
            m_bandPath = QPainterPath();
            m_bandPath.addRect(QRectF(m_pressPosition + m_scrollOffset, QPointF(event->pos())));
        }
        m_lastPosition = event->pos();
        if (ZExplorer *view = explorer())
            view->setCursor(ZExplorer::CT_RECTANGLESELECT, 0.0);
        update();
        return;
    }

    // Kept in a member because timer ticks carry no modifiers and must repeat the move under the
    // same constraint.
    m_constrain = event->modifiers() & Qt::ShiftModifier;
    const double w = width();
    const double h = height();
    const int x = event->x();
    const int y = event->y();
    bool scroll = true;
    // In a view 800 wide, x = 785 leaves 15, less than 20, and scrolls right; x = 15 scrolls left.
    // A pointer dragged beyond the edge, such as x = 810, leaves -10 and scrolls too. The right
    // edge is tested first and wins in a view too narrow for both borders.
    if (w - x < kScrollBorder) {
        m_scrollDirectionX = 1;
    } else if (h - y >= kScrollBorder && x >= kScrollBorder && y >= kScrollBorder) {
        scroll = false;
        // Back inside the borders just the timer stops. The gathered scroll offset stays, since
        // the page remains scrolled and the press point must still be corrected for it.
        if (m_scrollTimer) {
            killTimer(m_scrollTimer);
            m_scrollTimer = 0;
        }
        m_scrollDirectionX = 0;
        m_scrollDirectionY = 0;
    } else {
        m_scrollDirectionX = x < kScrollBorder ? -1 : 0;
    }
    if (scroll) {
        // The vertical direction is chosen independently of the horizontal one, so a corner
        // scrolls diagonally.
        if (h - y < kScrollBorder)
            m_scrollDirectionY = 1;
        else
            m_scrollDirectionY = y < kScrollBorder ? -1 : 0;
        // A running timer is kept: starting another on each move would lose the id of the first,
        // which could then no longer be stopped.
        if (!m_scrollTimer)
            m_scrollTimer = startTimer(kScrollPeriodMs, Qt::CoarseTimer);
    }

    // Copying must come before moving, because moveSymbols() sets the moved flag and that flag
    // bars a copy. Alt therefore has to be held by the first move that shifts anything; the clones
    // then take the place of the originals in the drag.
    copySymbols(event);
    moveSymbols(event->pos(), m_constrain);
    update();
    m_lastPosition = event->pos();
}

void ZSelector::timerEvent(QTimerEvent *event)
{
    if (!event || event->timerId() != m_scrollTimer || !m_scrollTimer) {
        ZTool::timerEvent(event);
        return;
    }
    ZExplorer *view = explorer();
    if (!view)
        return;
    // At the right edge of a view 1000 wide this is 1000 / -50 * 1 = -20: the page slides 20
    // pixels left and uncovers what lies to the right. At the left edge the direction -1 makes it
    // +20.
    const double stepX = width() / kScrollDivisor * m_scrollDirectionX;
    const double stepY = height() / kScrollDivisor * m_scrollDirectionY;
    bool changed = false;
    if (stepX != 0) {
        const double before = view->pageOffsetX();
        view->setPageOffsetX(before + stepX);
        // When the view stops at its limit the offset stays as it is; adding the step anyway would
        // make the symbols creep away from a pointer that is at rest.
        if (offsetChanged(before, view->pageOffsetX())) {
            m_scrollOffset.rx() += stepX;
            changed = true;
        }
    }
    if (stepY != 0) {
        const double before = view->pageOffsetY();
        view->setPageOffsetY(before + stepY);
        if (offsetChanged(before, view->pageOffsetY())) {
            m_scrollOffset.ry() += stepY;
            changed = true;
        }
    }
    // The pointer has not moved but the page has, so the last move is repeated to keep the symbols
    // under it.
    if (changed)
        moveSymbols(m_lastPosition, m_constrain);
}

void ZSelector::moveSymbols(const QPointF &position, bool constrain)
{
    ZPage *designPage = page();
    if (!designPage)
        return;
    // The flag is cleared with the first message, so a drag with pinned symbols in the selection
    // reports them once and not at every move.
    if (m_pinnedInDrag) {
        m_pinnedInDrag = false;
        tellPinned();
    }
    // A drag from a pinned symbol is refused as a whole: nothing moves and nothing is
    // recorded.
    if (ZTransformer::isPinned(m_pressedSymbol.data()))
        return;
    // The early returns all stand above this line. A return placed between here and the matching
    // call below would leave the page with its refresh switched off.
    designPage->setUseRefresh(false);
    const QList<ZSymbol *> sorted =
        ZPage::getSortedSymbolsByAnchor(ZDesignSelection::current().symbolSelection());
    // From here on the release commits a move instead of treating the gesture as a click, even if
    // the distance is zero. A refused drag from a pinned symbol returned earlier and still ends as
    // a click.
    m_moved = true;

    // The press point travels with the scrolled page. Pressed at x = 100, with the page scrolled
    // by -20 and the pointer at 790, the start becomes 80 and the distance 710 instead of 690.
    const QPointF start = m_pressPosition + m_scrollOffset;
    // Both points are mapped with the page's present transform and then subtracted, which leaves a
    // distance in page units: at scale 2, a drag of 50 pixels gives 25.
    QPointF offset = mapToItem(designPage, position) - mapToItem(designPage, start);

    ZSymbol *pressed = m_pressedSymbol.data();
    QPointF pressedStart;
    if (pressed && startPosition(pressed, &pressedStart)) {
        // Only the selection moves until the release: the other symbols' lines are indexed once.
        holdSnapLines();
        if (!constrain) {
            // The last two arguments stand for x and y. The constrained branches pass false for
            // the axis they have just set to zero, so that alignment does not bring movement back
            // on it.
            offset = computeAlignReferenceOffset(pressed, pressedStart, offset, true, true);
        } else if (std::abs(offset.x()) <= std::abs(offset.y())) {
            // The larger component wins and a tie goes to the vertical: (30, 50) becomes (0, 50),
            // and (40, -40) becomes (0, -40).
            offset.setX(0);
            offset = computeAlignReferenceOffset(pressed, pressedStart, offset, false, true);
        } else {
            offset.setY(0);
            offset = computeAlignReferenceOffset(pressed, pressedStart, offset, true, false);
        }
        // A symbol that joined the selection during the drag has no start position and
        // stays where it is.
        for (ZSymbol *symbol : sorted) {
            QPointF symbolStart;
            if (startPosition(symbol, &symbolStart))
                symbol->setPosition(symbolStart + offset);
        }
    }

    designPage->setUseRefresh(true);
    designPage->bbxOnSelfUpdated();
    if (ZExplorer *view = explorer())
        view->updateView();
}

void ZSelector::copySymbols(QMouseEvent *event)
{
    // At most one copy is made per gesture, and none once the originals have moved, since the
    // clones would then begin from shifted positions.
    if (!m_pressed || m_copied || m_moved || !(event->modifiers() & Qt::AltModifier))
        return;
    ZPage *designPage = page();
    if (!designPage)
        return;
    // Anchor changes and the adding of the clones form one undo step. The return for a missing
    // page stands before this call, so an opened macro is always closed below.
    ZEditHistory::current().beginMacro(QString::fromLatin1(kCopyMacro));
    m_ownMacro = true;
    if (ZExplorer *view = explorer())
        view->setCursor(ZExplorer::CT_COPYMOVE, 0.0);

    // A symbol that cannot be copied is left out, with its source, so that the two lists
    // stay parallel.
    QList<ZSymbol *> sources;
    QList<ZSymbol *> clones;
    for (ZSymbol *source :
         ZPage::getSortedSymbolsByZ(ZDesignSelection::current().symbolSelection(), true)) {
        auto *clone = static_cast<ZSymbol *>(source->clone());
        if (!clone)
            continue;
        sources.append(source);
        clones.append(clone);
        // The lead passes to the clone, so that the drag which follows aligns and moves the copy.
        if (source == m_pressedSymbol.data())
            m_pressedSymbol = clone;
    }

    for (ZSymbol *clone : qAsConst(clones)) {
        ZShape *shape = shapeOf(clone);
        if (!shape)
            continue;
        for (const bool begin : { true, false }) {
            const QString name = begin ? shape->beginAnchorName() : shape->endAnchorName();
            if (name.isEmpty())
                continue;
            // A line copied with the symbol it is attached to is attached to that symbol's clone
            // at the same anchor index; an end whose symbol was not copied is detached. Copying
            // line L and box A, but not box B at its other end, gives a line tied to the new A and
            // free at B. An unknown name yields null, which is not in the list, and so also
            // detaches.
            const int i = sources.indexOf(designPage->getSymbolByName(name));
            if (i >= 0) {
                const int index = begin ? shape->beginAnchorIndex() : shape->endAnchorIndex();
                ZEditHistory::current().modifyShapeAnchor(shape, begin, clones.at(i), index);
            } else {
                ZEditHistory::current().modifyShapeAnchor(shape, begin, nullptr, -1);
            }
        }
    }

    ZEditHistory::current().addSymbols(designPage, clones);
    ZDesignSelection::current().select(clones, true);

    // Replacing the start positions drops the originals from the drag, which leaves them where
    // they are.
    m_startPositions.clear();
    for (ZSymbol *clone : qAsConst(clones)) {
        if (!ZTransformer::isPinned(clone))
            m_startPositions.insert(clone, qMakePair(QPointer<ZSymbol>(clone), clone->position()));
    }
    // Besides barring a second copy, this keeps the release from recording a separate move and
    // uninstalling from pulling the clones back.
    m_copied = true;
    ZEditHistory::current().endMacro();
    m_ownMacro = false;
}

void ZSelector::mouseReleaseEvent(QMouseEvent *event)
{
    // Scrolling and snap lines end before any early return below, whichever handler owned the
    // gesture.
    resetOffsetInPress();
    releaseSnapLines();
    m_pressed = false;
    if (!ZDesignSelection::installed())
        return;

    if (m_innerEditor.release(event) || m_outerEditor.release(event) || m_transformer.release()) {
        update();
        return;
    }

    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shiftOrCtrl = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    if (m_mode == 1 || m_mode == 2) {
        // The free path is closed back to the press point, so the hit test gets an area rather
        // than an open stroke.
        if (m_mode == 2)
            m_bandPath.lineTo(m_pressPosition);
        const QList<ZSymbol *> list = hitTest(m_bandPath);
        ZDesignSelection::current().select(list, !shiftOrCtrl);
        m_mode = 0;
        m_bandPath = QPainterPath();
        logger().showInfo(tr("Selected ") + QString::number(list.size()) + tr(" Symbol"));
        update();
        return;
    }

    if (m_copied) {
        // The copy macro already holds the new symbols; the drag leaves their positions.
        m_copied = false;
        m_moved = false;
        m_startPositions.clear();
        if (ZExplorerReferece *reference = explorerReferece())
            reference->clearAutoReference(true);
        update();
        return;
    }

    if (!m_moved) {
        // Set only when the press landed on an already selected symbol, so a Shift click that has
        // just added a symbol does not remove it again here. An unselected symbol covering the
        // pressed one gets selected; a selected one is dropped with Shift or Ctrl, or by a plain
        // left click if it is not the symbol the press took.
        if (ZSymbol *through = m_clickThroughSymbol.data()) {
            if (!through->selected()) {
                ZDesignSelection::current().select(QList<ZSymbol *> { through }, !shiftOrCtrl);
            } else if (shiftOrCtrl) {
                ZDesignSelection::current().unselect(QList<ZSymbol *> { through });
            } else if (event->button() != Qt::RightButton && through != m_pressedSymbol.data()) {
                ZDesignSelection::current().unselect(QList<ZSymbol *> { through });
            }
        }
        m_clickThroughSymbol = nullptr;
        // The menu opens last, when the click has settled what is selected.
        if (event->button() == Qt::RightButton)
            ZDesignSelection::current().openContextMenu();
        update();
        return;
    }

    commitMove();
    update();
}

void ZSelector::commitMove()
{
    ZPage *designPage = page();
    if (designPage)
        designPage->setUseRefresh(false);
    // Detached anchors and new positions are undone together as one step.
    ZEditHistory::current().beginMacro(QString::fromLatin1(kMoveMacro));
    m_ownMacro = true;

    // Only symbols with a start position were moved; one deleted meanwhile is gone from the
    // selection and has no live entry.
    QList<ZSymbol *> sorted;
    for (ZSymbol *symbol :
         ZPage::getSortedSymbolsByAnchor(ZDesignSelection::current().symbolSelection())) {
        QPointF start;
        if (startPosition(symbol, &start))
            sorted.append(symbol);
    }

    for (ZSymbol *symbol : qAsConst(sorted)) {
        ZShape *shape = shapeOf(symbol);
        if (!shape)
            continue;
        // A line end stays attached only if its anchor symbol moved along with it; otherwise the
        // line was pulled away and the end is released. A null anchor is not in the list either,
        // so an end that was already free takes this branch too.
        if (!sorted.contains(shape->beginAnchor()))
            ZEditHistory::current().modifyShapeAnchor(shape, true, nullptr, -1);
        if (!sorted.contains(shape->endAnchor()))
            ZEditHistory::current().modifyShapeAnchor(shape, false, nullptr, -1);
    }

    QList<QPointF> newPositions;
    for (ZSymbol *symbol : qAsConst(sorted)) {
        QPointF start;
        startPosition(symbol, &start);
        // The drag has already put the symbol at its final place. That place is noted and the
        // symbol set back, so the history makes the change itself from the true old value: dragged
        // from (10, 10) to (40, 10), it returns to (10, 10) before being moved to (40, 10). Both
        // lists must keep the same order.
        newPositions.append(symbol->position());
        symbol->setPosition(start);
    }
    if (!sorted.isEmpty())
        ZEditHistory::current().modifySymbolsPosition(sorted, newPositions);

    ZEditHistory::current().endMacro();
    m_ownMacro = false;
    if (designPage)
        designPage->setUseRefresh(true);
    m_moved = false;
    m_startPositions.clear();
    if (ZExplorerReferece *reference = explorerReferece())
        reference->clearAutoReference(true);
}

void ZSelector::tellPinned()
{
    // Dropping the watches first keeps a later deletion of the formerly named symbol from wiping
    // out this message.
    forgetNamedSymbol();
    // chinese-texts: begin
    logger().showInfo(QStringLiteral("点图层固定在地图上，随地图的范围移动，不能单独拖动"));
    // chinese-texts: end
}

void ZSelector::showSelectedName(ZSymbol *symbol)
{
    forgetNamedSymbol();
    // The message has to be shown before the watches are connected, since the one on infoChanged
    // would otherwise react to it and drop them all at once.
    logger().showInfo(tr("Selected one Symbol: ") + symbol->name());
    QPointer<ZSymbol> named(symbol);
    auto clear = [this] {
        forgetNamedSymbol();
        logger().showInfo(QString());
    };
    // A symbol taken off its page, for instance by an undo, may live on without being destroyed,
    // so both events are watched. Moving to another page keeps the message.
    m_namedSymbolWatches << connect(symbol, &ZSymbol::pageChanged, this, [named, clear] {
        if (named && !named->page())
            clear();
    });
    m_namedSymbolWatches << connect(symbol, &QObject::destroyed, this, clear);
    // A later message replaces the name: the symbol needs no more watching.
    m_namedSymbolWatches << connect(&logger(), &ZLogger::infoChanged, this,
                                    [this] { forgetNamedSymbol(); });
}

void ZSelector::forgetNamedSymbol()
{
    // A connection may already be gone because its symbol was destroyed; disconnect() then just
    // returns false.
    for (const QMetaObject::Connection &watch : qAsConst(m_namedSymbolWatches))
        disconnect(watch);
    m_namedSymbolWatches.clear();
}

void ZSelector::mouseDoubleClickEvent(QMouseEvent *event)
{
    ZPage *designPage = page();
    if (!designPage)
        return;
    const int x = event->x();
    const int y = event->y();
    ZSymbol *s = ZTool::hitTest(ZDesignSelection::current().symbolSelection(), x, y);
    if (!s)
        s = hitTest(x, y);
    if (s)
        ZDesignSelection::current().setEditSymbol(s);
    // The edit symbol is read back from the selection instead of relying on the hit. If nothing
    // was hit and one is still set, editing is entered with it; failing that, a stage page can be
    // edited by a double click inside it, and anywhere else editing ends.
    if (ZDesignSelection::current().editSymbol()) {
        ZDesignSelection::current().enterEdit();
    } else if (designPage->isStage() &&
               designPage->contains(mapToItem(designPage, QPointF(event->pos())))) {
        ZDesignSelection::current().enterEdit();
    } else {
        ZDesignSelection::current().leaveEdit();
    }
}

void ZSelector::hoverMoveEvent(QHoverEvent *event)
{
    if (!page())
        return;
    // Repairs a gesture whose release was lost: only a macro this selector began is closed,
    // never one another part holds open.
    if (m_ownMacro && ZEditHistory::current().inMacro()) {
        ZEditHistory::current().endMacro();
        m_ownMacro = false;
    }
    if (m_pressed) {
        m_pressed = false;
        releaseSnapLines();
    }

    const QList<ZSymbol *> selection = ZDesignSelection::current().symbolSelection();
    // A handle under the pointer takes precedence over the symbol beneath it, and the hover
    // position keeps its previous value.
    if (m_innerEditor.hover(event, selection) || m_outerEditor.hover(event) ||
        (!selection.isEmpty() && m_transformer.hover(event, selection))) {
        return;
    }

    // paint() tests this position again at every frame, so the outline follows changes on the page
    // even while the pointer rests.
    m_hoverPosition = event->posF();
    ZExplorer *view = explorer();
    if (hitTest(m_hoverPosition.x(), m_hoverPosition.y())) {
        if (view)
            view->setCursor(ZExplorer::CT_MOVE, 0.0);
    } else {
        ZExplorerReferece *reference = explorerReferece();
        if (!(reference && reference->pickLine(m_hoverPosition.x(), m_hoverPosition.y())) && view) {
            view->setCursor(ZExplorer::CT_SYSTEMNORMAL, 0.0);
        }
    }
    update();
}

// Keys and wheel --------------------------------------------------------------------------

void ZSelector::keyPressEvent(QKeyEvent *event)
{
    // Escape and Tab are handled ahead of the checks below, so they also work without a page and
    // in the middle of a drag.
    if (event->key() == Qt::Key_Escape && ZDesignSelection::installed())
        ZDesignSelection::current().leaveEdit();
    else if (event->key() == Qt::Key_Tab)
        m_tabHeld = true;

    ZPage *designPage = page();
    if (!designPage || m_pressed)
        return;
    if (event->key() == Qt::Key_Space) {
        // An ignored key event is passed on to the parent item; the release of Space is ignored in
        // the same way, so the parent sees both.
        event->ignore();
        return;
    }
    const QList<ZSymbol *> selection = ZDesignSelection::current().symbolSelection();
    if (selection.isEmpty()) {
        ZTool::keyPressEvent(event);
        return;
    }

    const double scale = designPage->scale();
    // One view pixel expressed in page units: at scale 2 a key press moves by 0.5, or by 2.5 with
    // Shift or Ctrl. A zero, infinite or NaN scale falls back to 1, which avoids a useless or
    // invalid step.
    double step = scale != 0 && std::isfinite(scale) ? 1.0 / scale : 1.0;
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        step *= 5;

    QString attribute;
    double delta = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        attribute = QStringLiteral("x");
        delta = -step;
        break;
    case Qt::Key_Right:
        attribute = QStringLiteral("x");
        delta = step;
        break;
    case Qt::Key_Up:
        attribute = QStringLiteral("y");
        delta = -step;
        break;
    case Qt::Key_Down:
        attribute = QStringLiteral("y");
        delta = step;
        break;
    default:
        return;
    }

    // Other keys have returned by now, so they leave no empty macro in the history.
    ZEditHistory::current().beginMacro(QString::fromLatin1(kMoveMacro));
    m_ownMacro = true;
    for (ZSymbol *symbol : selection) {
        if (ZTransformer::isPinned(symbol)) {
            tellPinned();
            continue;
        }
        const double current = attribute == QLatin1String("x") ? symbol->x() : symbol->y();
        ZEditHistory::current().modifySymbolAttribute(symbol, attribute, current + delta);
    }
    ZEditHistory::current().endMacro();
    m_ownMacro = false;
    update();
}

void ZSelector::keyReleaseEvent(QKeyEvent *event)
{
    // Holding a key produces repeated releases; without this check Tab would seem to be let go
    // while it is still down.
    if (event->isAutoRepeat() || event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Tab)
        m_tabHeld = false;
}

void ZSelector::wheelEvent(QWheelEvent *event)
{
    ZExplorer *view = explorer();
    // Zooming is refused during a press because the stored press position is in view pixels and is
    // corrected for scrolling but not for a change of scale.
    if (!page() || m_pressed || !view)
        return;
    ZWheelZoom::zoomPage(view, event);
}

// Painting --------------------------------------------------------------------------------

void ZSelector::paint(QPainter *painter)
{
    // May run on the render thread while the GUI thread waits.
    if (!ZDesignSelection::installed())
        return;
    if (m_mode == 1 || m_mode == 2) {
        painter->save();
        // A pen of width 0 is cosmetic and stays one pixel wide at any transform.
        painter->setPen(QPen(Qt::black, 0));
        painter->setBrush(QColor(0, 0, 0, 32));
        painter->drawPath(m_bandPath);
        painter->restore();
    }

    const QList<ZSymbol *> selection = ZDesignSelection::current().symbolSelection();
    for (ZSymbol *symbol : selection) {
        m_transformer.paint(symbol, painter, tr("Width: "), tr("Height: "), tr("Degree"),
                            tr("Rotation: "));
    }
    for (ZSymbol *symbol : selection)
        m_innerEditor.paint(symbol, painter);
    // first() needs a non-empty list, so canEditOuterControlPoints() must be false when nothing is
    // selected.
    if (canEditOuterControlPoints())
        m_outerEditor.paint(selection.first(), painter);

    ZPage *designPage = page();
    if (!designPage)
        return;

    ZSymbol *hovered = hitTest(m_hoverPosition.x(), m_hoverPosition.y());
    if (hovered && !hovered->selected() && hovered->visual()) {
        painter->save();
        painter->setPen(QPen(QColor(0, 0, 0, 128), 0.2));
        painter->setBrush(Qt::NoBrush);
        ZShape *shape = shapeOf(hovered);
        if (shape && shape->geometry() && hovered->supportedVisualHitTest()) {
            // The path is a copy, so mapping its elements leaves the geometry unchanged. Curve
            // control points are elements as well and are mapped along with the end points, which
            // keeps the curves in shape.
            QPainterPath path = shape->geometry()->path();
            for (int i = 0; i < path.elementCount(); ++i) {
                const QPainterPath::Element e = path.elementAt(i);
                const QPointF p = hovered->mapToItem(this, QPointF(e.x, e.y));
                path.setElementPositionAt(i, p.x(), p.y());
            }
            painter->drawPath(path);
        } else {
            // The four corners are mapped separately because the symbol may be rotated; a single
            // mapped rectangle would show only its upright bounding box.
            const QRectF r = hovered->visual()->editorRect();
            const QPointF a = hovered->mapToItem(this, r.topLeft());
            const QPointF b = hovered->mapToItem(this, r.topRight());
            const QPointF c = hovered->mapToItem(this, r.bottomRight());
            const QPointF d = hovered->mapToItem(this, r.bottomLeft());
            painter->drawLine(a, b);
            painter->drawLine(b, c);
            painter->drawLine(c, d);
            painter->drawLine(d, a);
        }
        painter->restore();
    }

    QImage &marker = anchorMarker();
    if (marker.isNull())
        marker.load(QString::fromLatin1(kAnchorMarker));
    // The markers are drawn in stacking order; a page without anchored lines (most pages, and
    // a large one is painted at every frame of a drag) needs no sorting.
    const QList<ZSymbol *> stored = designPage->storedSymbols();
    const bool anchored = std::any_of(stored.cbegin(), stored.cend(), [](ZSymbol *child) {
        const ZShape *shape = shapeOf(child);
        return shape && (shape->beginAnchor() || shape->endAnchor());
    });
    const QList<ZSymbol *> children = anchored ? designPage->symbolChildren() : QList<ZSymbol *>();
    for (ZSymbol *child : children) {
        ZShape *shape = shapeOf(child);
        if (!shape)
            continue;
        for (const bool begin : { true, false }) {
            int index = -1;
            ZSymbol *anchored = begin ? shape->beginAnchor(&index) : shape->endAnchor(&index);
            // The marker is left out when the anchor symbol is not among this page's children, for
            // example after it was removed while the line still refers to it.
            if (!anchored || !anchored->visual() || !children.contains(anchored))
                continue;
            ZSymbolVisual *visual = anchored->visual();
            // The anchor point is in the visual's own coordinates and is mapped to this item,
            // where the marker is centred on it: for a point at (100, 50) the image starts at
            // (97.5, 47.5). Its size is set here and so does not grow with the page's zoom.
            const QPointF p = visual->mapToItem(this, visual->getAnchorPointByIndex(index));
            painter->drawImage(
                QRectF(p.x() - kMarkerSize / 2, p.y() - kMarkerSize / 2, kMarkerSize, kMarkerSize),
                marker);
        }
    }
}

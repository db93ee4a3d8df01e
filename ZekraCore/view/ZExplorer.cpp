/*
 * Shows one page as a scaled and positioned child item and lays one tool item over it. Requests to
 * zoom, move, drag or keep the page in place on a resize run through setPagePosition, which
 * clamps, applies, signals and records the centre offset that the next resize compares against.
 * Flights bypass it: three parallel animations write to the page directly, and the finishing step
 * records the offset and tells the tool. Mouse events of the tool pass the child filter first. A
 * slot may drop the page during a signal, so m_page is a guarded pointer that is tested again
 * after calls that emit.
 */
#include "view/ZExplorer.h"

#include "document/ZAbstractSymbolElement.h"
#include "document/ZDesignSelection.h"
#include "document/ZEditor.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "runtime/Globals.h"
#include "runtime/ZFinite.h"
#include "view/ZWheelZoom.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QQuickWindow>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <climits>
#include <cmath>

namespace {
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 16.0;
// The fitted page keeps this many pixels free around it, half on each side.
constexpr double kFitMargin = 50.0;
// The wheel zooms in and out by these factors per step.

QPointer<ZExplorer> s_sceneExplorer;
// Owned here and deleted by releaseDefaultExplorer, while s_sceneExplorer owns nothing and becomes
// null by itself when its view dies.
ZExplorer *s_defaultExplorer = nullptr;
// True only around the construction in explorer(), which is how the constructor tells the default
// view from one made elsewhere.
bool s_creatingDefault = false;

// Brings 20 to 16 and the negative fit of a view without room, say -0.1, to 0.01, so a page keeps
// a positive scale that can be divided by and mapped through.
double clampZoom(double zoom)
{
    return qBound(kMinZoom, zoom, kMaxZoom);
}

// An angle brought into [0, 360).
double wrapAngle(double angle)
{
    // fmod keeps the sign of its first argument, so -30 stays -30 here and becomes 330 below,
    // while 725 becomes 5.
    angle = std::fmod(angle, 360.0);
    return angle < 0 ? angle + 360.0 : angle;
}

// Whether item lies inside ancestor's item tree (or is it).
bool isInside(const QQuickItem *item, const QQuickItem *ancestor)
{
    // Starts at the item itself, so an item counts as inside itself; a null item skips the loop
    // and gives false.
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        if (it == ancestor)
            return true;
    }
    return false;
}

// The turn of item on screen relative to stop (excluded): the item's own turn plus that of
// each ancestor, a symbol by its rotationZ and any other item by its rotation.
float accumulatedTurn(const QQuickItem *item, float own, const QQuickItem *stop)
{
    float turn = own;
    // With the view as stop, the shown page's own rotation is part of the sum. That is why
    // startFlight can subtract the result from the page's rotation to bring the item upright.
    for (const QQuickItem *it = item->parentItem(); it && it != stop; it = it->parentItem()) {
        if (const auto *symbol = qobject_cast<const ZSymbol *>(it))
            turn += float(symbol->rotationZ());
        else
            turn += float(it->rotation());
    }
    return turn;
}

// Ends moving the page if it moves: the flag drops (without movePageChanged, which only the
// property's writer emits), the normal cursor returns and the key is taken. False when the
// page was not moving.
bool endPageMove(ZExplorer *view, bool &movePage, QKeyEvent *event)
{
    if (!movePage)
        return false;
    // The flag must drop before the cursor is set: while it is on, a cursor request shows the open
    // hand instead.
    movePage = false;
    view->setCursor(ZExplorer::CT_SYSTEMNORMAL, 0.0);
    event->accept();
    return true;
}

} // namespace

ZExplorer::ZExplorer(QQuickItem *parent) : QQuickItem(parent)
{
    // The default view must not register itself, or it would count as a scene view and explorer()
    // would return it from the wrong variable.
    if (!s_creatingDefault)
        s_sceneExplorer = this;
    setClip(true);
    setAntialiasing(true);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    // Without this QQuickItem does not call childMouseEventFilter, and neither page dragging nor
    // the context menu would work.
    setFiltersChildMouseEvents(true);
    // Width and height signal separately, so one resize can run the slot twice. Each run handles
    // only the difference since the last recorded offset, so nothing is applied double.
    connect(this, &QQuickItem::widthChanged, this, &ZExplorer::onPositionChanged);
    connect(this, &QQuickItem::heightChanged, this, &ZExplorer::onPositionChanged);
    connect(this, &QQuickItem::xChanged, this, &ZExplorer::onPositionChanged);
    connect(this, &QQuickItem::yChanged, this, &ZExplorer::onPositionChanged);
    // The designer hooks creation tools up when they become current.
    if (ZDesignSelection::installed()) {
        // The installed selection is looked up anew at each change because it may be gone by then;
        // the connection itself lives as long as the view.
        connect(this, &ZExplorer::currentToolChanged, this, [] {
            if (ZDesignSelection *design = ZDesignSelection::installed())
                design->onCurrentToolChanged();
        });
    }
}

ZExplorer::~ZExplorer()
{
    // Unregistered first: nothing that runs below may reach this view through the accessors.
    if (s_sceneExplorer == this)
        s_sceneExplorer = nullptr;
    if (s_defaultExplorer == this)
        s_defaultExplorer = nullptr;
    // The result is dropped on purpose of a quiet end: onFlyAnimationFinished is not called, so no
    // signal leaves the dying view.
    stopFlight();
    // The page goes back where it came from, quietly: the view is going away.
    if (ZPage *page = m_page.data()) {
        page->setScale(1.0);
        page->setPosition(QPointF(0, 0));
        if (page->parentItem() == this) {
            page->setParentItem(nullptr);
            if (ZSymbol *owner = m_pageOwner.data())
                owner->updateVisualFrameEffect();
        }
    }
}

void ZExplorer::updateView()
{
    if (m_page)
        setPagePosition(pageZoomRatio(), pageOffsetX(), pageOffsetY(), false);
    if (ZTool *tool = m_currentTool.data())
        tool->update(QRect());
}

bool ZExplorer::containsItem(QQuickItem *item) const
{
    return isInside(item, this);
}

// Tools --------------------------------------------------------------------------------------

void ZExplorer::setCurrentTool(ZTool *tool)
{
    // Installing the current tool again must do nothing, otherwise it would be uninstalled and
    // then set up anew.
    if (tool == m_currentTool)
        return;
    setCursor(CT_SYSTEMNORMAL, 0.0);
    if (ZTool *old = m_currentTool.data()) {
        // The old tool is still the current one during onUninstall, but no longer when
        // isUsingChanged is emitted, so slots that ask the view then get null.
        old->onUninstall(this);
        old->setParentItem(nullptr);
        m_currentTool = nullptr;
        emit old->isUsingChanged();
    }
    // Set before onInstall, so that currentTool() and creator() already answer with the new tool
    // while it installs itself.
    m_currentTool = tool;
    if (tool) {
        // The old size is read before setSize overwrites it, because the resize event carries
        // both. The tool has its full size before it joins the view's item tree.
        const QSizeF oldSize = tool->size();
        tool->setSize(size());
        QResizeEvent event(size().toSize(), oldSize.toSize());
        tool->resizeEvent(&event);
        tool->setParentItem(this);
        tool->setPosition(QPointF(0, 0));
        tool->setZ(2);
        tool->onInstall(this);
        emit tool->isUsingChanged();
    }
    emit currentToolChanged();
}

ZCreator *ZExplorer::creator() const
{
    // A null tool or one that is not a creator gives null, and isCreating() rests on that.
    return qobject_cast<ZCreator *>(m_currentTool.data());
}

void ZExplorer::setMovePage(bool on)
{
    if (on == m_movePage)
        return;
    m_movePage = on;
    emit movePageChanged();
}

// Page ---------------------------------------------------------------------------------------

ZPage *ZExplorer::page() const
{
    return m_page.data();
}

void ZExplorer::setPage(ZPage *page, bool noEnlarge)
{
    if (page == m_page)
        return;
    // A flight belongs to the page it started on: it ends here, so none of its steps turns
    // or moves the page shown next.
    if (stopFlight())
        onFlyAnimationFinished();
    // Cleans up with the old owner still in m_pageOwner; both members are replaced only
    // afterwards.
    if (ZPage *old = m_page.data()) {
        // The zoom and offset belong to the view, not to the page.
        old->setScale(1.0);
        // The parent is tested because the page may have been moved to another item meanwhile, and
        // then its place in the tree is no longer this view's business. With an owner, the owner's
        // update takes care of the page instead of a plain removal.
        old->setPosition(QPointF(0, 0));
        if (old->parentItem() == this) {
            if (ZSymbol *owner = m_pageOwner.data())
                owner->updateVisualFrameEffect();
            else
                old->setParentItem(nullptr);
        }
    }
    m_page = page;
    // Asked before the page is reparented and kept, so that the later setPage or the destructor
    // knows whom to notify.
    m_pageOwner = page ? page->symbolParent() : nullptr;
    if (page) {
        // A page without owner may still carry the turn a flight left on it. A page with an owner
        // keeps its rotation.
        if (!m_pageOwner && page->rotation() != 0)
            page->setRotation(0);
        // With the origin at the top left, the item's position is the offset and scaling does not
        // shift it; the formulas in zoomPageAt depend on this.
        page->setTransformOrigin(QQuickItem::TopLeft);
        // Must come before the stacking and the fit: stackBefore needs siblings, and the fit maps
        // points between view and page.
        page->setParentItem(this);
        if (m_currentTool && m_currentTool->parentItem() == this)
            page->stackBefore(m_currentTool);
        const double fit = fittnessPageZoomRatio();
        // The zoom passed is at most the fit zoom, so unless clamping raises it, setPagePosition
        // centres the page. Example: a 500 x 400 page in a 1050 x 850 view has fit 2; with
        // noEnlarge it gets zoom 1 and the offset (275, 225).
        setPageZoomRatio(noEnlarge && fit > 1 ? 1.0 : fit, true);
        // Has to follow the zoom call, since setPagePosition clears m_fitWhenRoom.
        fitAgainWithRoom(noEnlarge);
    } else {
        m_fitWhenRoom = false;
        emit viewPositionChanged();
    }
    emit pageChanged();
}

void ZExplorer::fitPage(bool noEnlarge, bool centre)
{
    if (!m_page)
        return;
    double zoom = fittnessPageZoomRatio();
    if (noEnlarge)
        zoom = qMin(zoom, 1.0);
    setPageZoomRatio(zoom, false);
    // The zoom call emits signals, and a slot may have taken the page away.
    if (!m_page)
        return;
    if (centre)
        setPageOffset(QPointF((width() - pageWidth()) * 0.5, (height() - pageHeight()) * 0.5));
    // Comes last because both calls above go through setPagePosition and would erase the request
    // for a later fit.
    fitAgainWithRoom(noEnlarge);
}

bool ZExplorer::hasRoomForPage() const
{
    // At exactly the margin the fit zoom is 0, and below it negative, so both sides have to be
    // larger.
    return width() > kFitMargin && height() > kFitMargin;
}

void ZExplorer::fitAgainWithRoom(bool noEnlarge)
{
    // A fit of a view with no room (its window without a size, as when a document opens at
    // start) gives the smallest zoom, which the resize that gives it room would otherwise keep.
    m_fitWhenRoom = m_page && !hasRoomForPage();
    // Kept even when no second fit is due; it is read only while m_fitWhenRoom is set.
    m_fitNoEnlarge = noEnlarge;
}

void ZExplorer::setPageFittnessPosition(ZPage *page)
{
    if (!page)
        return;
    if (page == m_page) {
        setPageZoomRatio(fittnessPageZoomRatio(), false);
        return;
    }
    // The fittnessPageZoomRatio methods measure the shown page, so the size of this one is passed
    // in explicitly.
    const double zoom = clampZoom(fitZoomFor(page->width(), page->height()));
    page->setTransformOrigin(QQuickItem::TopLeft);
    // As setPageZoomRatio(zoom, false) would place it: the page point under the view centre
    // stays there.
    const QPointF centre(width() / 2, height() / 2);
    // Replaces a scale of zero or less by 1, as the next line divides by it. Example: with the
    // view centre at (400, 300) and the page at (0, 0) with scale 1, a zoom of 0.5 puts the page
    // at (200, 150).
    const double current = page->scale() > 0 ? page->scale() : 1.0;
    const QPointF point = (centre - page->position()) / current;
    page->setScale(zoom);
    page->setPosition(centre - zoom * point);
    updateView();
}

// Zoom and offset ----------------------------------------------------------------------------

double ZExplorer::pageZoomRatio() const
{
    return m_page ? m_page->scale() : 1.0;
}

void ZExplorer::setPageZoomRatio(double zoom, bool fitOffset)
{
    // Passes the view centre as the fixed point. With fitOffset the offset may be corrected
    // afterwards, and then that point can move.
    zoomPageAt(zoom, QPointF(width() / 2, height() / 2), fitOffset);
}

QPointF ZExplorer::pageOffset() const
{
    return m_page ? m_page->position() : QPointF(0, 0);
}

double ZExplorer::pageOffsetX() const
{
    return m_page ? m_page->x() : 0.0;
}

double ZExplorer::pageOffsetY() const
{
    return m_page ? m_page->y() : 0.0;
}

void ZExplorer::setPageOffset(const QPointF &offset)
{
    // Passes no fitting, so the page may be pushed partly or wholly out of the view; the offset
    // limits are not applied here.
    setPagePosition(pageZoomRatio(), offset.x(), offset.y(), false);
}

void ZExplorer::setPageOffsetX(double x)
{
    setPagePosition(pageZoomRatio(), x, pageOffsetY(), false);
}

void ZExplorer::setPageOffsetY(double y)
{
    setPagePosition(pageZoomRatio(), pageOffsetX(), y, false);
}

double ZExplorer::pageWidth() const
{
    return m_page ? m_page->width() * m_page->scale() : 0.0;
}

double ZExplorer::pageHeight() const
{
    return m_page ? m_page->height() * m_page->scale() : 0.0;
}

QPointF ZExplorer::pageCenterOffset() const
{
    return mapToStage(QPointF(width() / 2, height() / 2));
}

double ZExplorer::fittnessPageZoomRatioX() const
{
    ZPage *page = m_page.data();
    if (!page || page->width() <= 0)
        return 1.0;
    // Negative when the view is narrower than the margin. The value is returned as it is, and
    // setPagePosition clamps it to the smallest zoom when it is applied.
    return (width() - kFitMargin) / page->width();
}

double ZExplorer::fittnessPageZoomRatioY() const
{
    ZPage *page = m_page.data();
    if (!page || page->height() <= 0)
        return 1.0;
    return (height() - kFitMargin) / page->height();
}

double ZExplorer::fittnessPageZoomRatio() const
{
    // The smaller ratio makes both directions fit. For ratios 2 and 1.5 the result is 1.5, and the
    // page then leaves more than the margin free across.
    return qMin(fittnessPageZoomRatioX(), fittnessPageZoomRatioY());
}

double ZExplorer::fitZoomFor(double pageWidth, double pageHeight) const
{
    const double x = pageWidth > 0 ? (width() - kFitMargin) / pageWidth : 1.0;
    const double y = pageHeight > 0 ? (height() - kFitMargin) / pageHeight : 1.0;
    return qMin(x, y);
}

// The range of the page's offset along one axis, for a page of the given scaled length in a
// view of the given length: a shorter page stays centred, a longer one moves between its far
// end at the view's end and its near end at the view's start.
static double minPageOffset(double scaled, double length)
{
    // In a view 800 long, a page scaled to 600 gets 100 from both functions and stays centred,
    // while one scaled to 1000 may move between -200 and 0.
    return scaled < length ? (length - scaled) / 2 : length - scaled;
}

static double maxPageOffset(double scaled, double length)
{
    return scaled < length ? (length - scaled) / 2 : 0.0;
}

double ZExplorer::minPageOffsetX() const
{
    return m_page ? minPageOffset(pageWidth(), width()) : 0.0;
}

double ZExplorer::maxPageOffsetX() const
{
    return m_page ? maxPageOffset(pageWidth(), width()) : 0.0;
}

double ZExplorer::minPageOffsetY() const
{
    return m_page ? minPageOffset(pageHeight(), height()) : 0.0;
}

double ZExplorer::maxPageOffsetY() const
{
    return m_page ? maxPageOffset(pageHeight(), height()) : 0.0;
}

void ZExplorer::setPagePosition(double zoom, double xOffset, double yOffset, bool fitOffset)
{
    ZPage *page = m_page.data();
    // A value that is not finite would stay in the page's geometry and spoil every later offset
    // computed from it, so the call changes nothing at all.
    if (!page || !std::isfinite(zoom) || !std::isfinite(xOffset) || !std::isfinite(yOffset))
        return;
    // Clamping comes before the comparison with the fit zoom. If the fit zoom is below 0.01, the
    // clamped zoom lies above it and the offset is used as given.
    zoom = clampZoom(zoom);
    // A page placed on purpose is no longer fitted again once the view has room.
    m_fitWhenRoom = false;
    // The limits depend on the scale.
    page->setScale(zoom);
    // At or below the fit zoom the scaled page is at least the margin shorter than the view in
    // both directions, which is why the limits coincide.
    if (fitOffset && zoom <= fittnessPageZoomRatio()) {
        // The page fits: both limits of each axis are the centred offset.
        xOffset = qMax(qMin(xOffset, maxPageOffsetX()), minPageOffsetX());
        yOffset = qMax(qMin(yOffset, maxPageOffsetY()), minPageOffsetY());
    }
    page->setScale(zoom);
    page->setPosition(QPointF(xOffset, yOffset));
    // Emitted after scale and position are both set, so slots never read a half-applied view.
    emit viewPositionChanged();
    notifyTool();
    // The page may have gone in a slot of the signals above.
    if (m_page)
        m_storedCenterOffset = pageCenterOffsetInExplorer();
}

void ZExplorer::setPagePosition(double zoom, const QPointF &center)
{
    ZPage *page = m_page.data();
    if (!page)
        return;
    // Zooms first, because where the stage point shows depends on the zoom; only then is the
    // remaining shift known.
    setPageZoomRatio(zoom, false);
    if (!m_page)
        return;
    const QPointF shown = mapFromStage(center);
    // Shifts the page by the distance from the point to the view centre. With the centre at 400,
    // the point shown at 550 and the page at 100, the page goes to 100 + 400 - 550 = -50.
    setPagePosition(pageZoomRatio(), page->x() + width() / 2 - shown.x(),
                    page->y() + height() / 2 - shown.y(), false);
}

void ZExplorer::zoomPageAt(double zoom, const QPointF &at, bool fitOffset)
{
    ZPage *page = m_page.data();
    if (!page || !std::isfinite(zoom) || !zIsFinite(at))
        return;
    // Clamped here as well as in setPagePosition: the offset below must be computed with the zoom
    // that is really applied, or the point would slip away at the zoom limits.
    zoom = clampZoom(zoom);
    // The mapping uses the zoom still in force. Example: at offset 100 and zoom 1 the view point
    // 300 is stage point 200; for zoom 2 the offset becomes 300 - 2 * 200 = -100, and the point
    // shows at -100 + 400 = 300 again.
    const QPointF point = page->mapFromItem(this, at);
    setPagePosition(zoom, at.x() - zoom * point.x(), at.y() - zoom * point.y(), fitOffset);
}

void ZExplorer::zoomToSymbol(ZSymbol *v)
{
    ZPage *symbolPage = v ? v->page() : nullptr;
    if (!symbolPage || !m_page)
        return;
    // The box is measured in view pixels, so the ratios below multiply the current zoom. In an 800
    // x 600 view a box shown at 200 x 100 gives 4 and 6, hence a factor of 3.6 and a width of 720,
    // which is 90 % of 800.
    const QRectF box = symbolPage->mapRectToItem(this, v->bbx());
    const double zx = box.width() != 0 ? width() / box.width() : 1.0;
    const double zy = box.height() != 0 ? height() / box.height() : 1.0;
    setPageZoomRatio(pageZoomRatio() * qMin(zx, zy) * 0.9, false);
    if (!m_page || !v->page())
        return;
    // Mapped again after zooming, since the zoom moved the symbol on screen.
    const QPointF centre = v->page()->mapToItem(this, v->bbx().center());
    setPagePosition(pageZoomRatio(), pageOffsetX() + width() / 2 - centre.x(),
                    pageOffsetY() + height() / 2 - centre.y(), false);
}

bool ZExplorer::viewportContainsSymbol(ZSymbol *v) const
{
    if (!v || !containsItem(v) || !v->page())
        return false;
    // QRectF::intersects is false for a rectangle without width or height, so a straight
    // horizontal or vertical line would count as invisible without the small extent given below.
    QRectF box = v->page()->mapRectToItem(this, v->bbx());
    if (box.width() == 0)
        box.setWidth(0.1);
    if (box.height() == 0)
        box.setHeight(0.1);
    return QRectF(0, 0, width(), height()).intersects(box);
}

QPointF ZExplorer::pageCenterOffsetInExplorer() const
{
    ZPage *page = m_page.data();
    if (!page)
        return QPointF(0, 0);
    // Mapped instead of computed from offset and zoom, so a page turned by a flight gives its true
    // centre too.
    const QPointF pageCentre =
        page->mapToItem(this, QPointF(page->width() / 2, page->height() / 2));
    return QPointF(width() / 2, height() / 2) - pageCentre;
}

void ZExplorer::onPositionChanged()
{
    if (ZTool *tool = m_currentTool.data()) {
        const QSizeF oldSize = tool->size();
        // The tool is resized before the page moves, so it already covers the new view when
        // setPagePosition notifies it.
        tool->setSize(size());
        QResizeEvent event(size().toSize(), oldSize.toSize());
        tool->resizeEvent(&event);
    }
    if (ZPage *page = m_page.data()) {
        if (m_fitWhenRoom) {
            // Fitted while the view had no room: fitted once it has.
            if (hasRoomForPage())
                fitPage(m_fitNoEnlarge, true);
            return;
        }
        const QPointF now = pageCenterOffsetInExplorer();
        // When the view grows by 100 in width, its centre moves by 50 and so does the page. If
        // only the view's own position changed, the difference is zero and the page stays, but the
        // signals still go out.
        setPagePosition(page->scale(), page->x() + now.x() - m_storedCenterOffset.x(),
                        page->y() + now.y() - m_storedCenterOffset.y(), false);
    }
}

void ZExplorer::notifyTool()
{
    if (ZTool *tool = m_currentTool.data()) {
        tool->onViewPositionChanged();
        emit tool->viewPositionChanged();
    }
}

ZPage *ZExplorer::designPage()
{
    ZDesignSelection *design = ZDesignSelection::installed();
    return design ? design->designPage() : nullptr;
}

// Flights ------------------------------------------------------------------------------------

void ZExplorer::flyTo(ZSymbol *v, double duration, double flyToRatio, int viewType)
{
    if (!m_page)
        return;
    if (!v) {
        setPageZoomRatio(fittnessPageZoomRatio(), false);
        return;
    }
    const double ratio = viewType != 0 ? 1.0 : flyToRatio;
    // The displayed element's box in symbol coordinates.
    ZAbstractSymbolElement *element = v->finalDisplayElement();
    QRectF box = v->bbxOnSelf();
    if (element) {
        // The element's box is in its own coordinates and is converted to those of the symbol, as
        // the mappings below start from the symbol. An element outside the symbol's tree keeps its
        // box unconverted.
        box = element->bbxOnSelf();
        if (element != static_cast<QQuickItem *>(v) && isInside(element, v))
            box = element->mapRectToItem(v, box);
    }
    const QPointF topLeft = v->mapToItem(this, box.topLeft());
    const QPointF topRight = v->mapToItem(this, box.topRight());
    const QPointF bottomLeft = v->mapToItem(this, box.bottomLeft());
    const QPointF target = v->mapToItem(m_page, box.center());
    // The middle of the diagonal is the box centre on screen, also when the box is turned.
    const QPointF from = (topRight + bottomLeft) / 2;
    // Edge lengths are measured between mapped corners, because a mapped rectangle would grow with
    // the turn. The ratio enlarges the box to be fitted: 200 pixels shown in an 800 wide view give
    // a factor of 4, and with ratio 2 only 2.
    const double shownWidth = QLineF(topLeft, topRight).length() * ratio;
    const double shownHeight = QLineF(topLeft, bottomLeft).length() * ratio;
    // A box without extent in one direction leaves the zoom to the other.
    const double zx = shownWidth > 0 ? width() / shownWidth : 1.0;
    const double zy = shownHeight > 0 ? height() / shownHeight : 1.0;
    // The larger factor fills the view completely and lets the box stick out in the other
    // direction; the smaller one shows all of it.
    const double factor = viewType == 2 ? qMax(zx, zy) : qMin(zx, zy);
    const float turn = accumulatedTurn(v, float(v->rotationZ()), this);
    startFlight(target, from, pageZoomRatio() * factor, turn, duration);
}

void ZExplorer::flyToItem(QQuickItem *item, double duration, double flyToRatio)
{
    if (!m_page)
        return;
    if (!item) {
        setPageZoomRatio(fittnessPageZoomRatio(), false);
        return;
    }
    const double w = item->width();
    const double h = item->height();
    // Shrinks about the centre, so the target stays the item's centre. A 100 wide item with ratio
    // 0.5 gives a box from 25 to 75.
    const QRectF box((w - w * flyToRatio) / 2, (h - h * flyToRatio) / 2, w * flyToRatio,
                     h * flyToRatio);
    const QPointF topLeft = item->mapToItem(this, box.topLeft());
    const QPointF topRight = item->mapToItem(this, box.topRight());
    const QPointF bottomLeft = item->mapToItem(this, box.bottomLeft());
    const QPointF target = item->mapToItem(m_page, box.center());
    const QPointF from = (topRight + bottomLeft) / 2;
    const double shownWidth = QLineF(topLeft, topRight).length();
    const double shownHeight = QLineF(topLeft, bottomLeft).length();
    const double zx = shownWidth > 0 ? width() / shownWidth : 1.0;
    const double zy = shownHeight > 0 ? height() / shownHeight : 1.0;
    const float turn = accumulatedTurn(item, float(item->rotation()), this);
    startFlight(target, from, pageZoomRatio() * qMin(zx, zy), turn, duration);
}

bool ZExplorer::isFlying() const
{
    // The pointer is cleared before the finishing signals are emitted, so slots of
    // flyAnimationFinished see false here.
    return !m_flyAnimation.isNull();
}

void ZExplorer::startFlight(const QPointF &target, const QPointF &from, double endZoom, float turn,
                            double duration)
{
    ZPage *page = m_page.data();
    if (!page)
        return;
    // Nothing that is not a finite number reaches the page.
    if (!std::isfinite(endZoom) || endZoom <= 0)
        endZoom = pageZoomRatio();
    if (!std::isfinite(turn))
        turn = 0;
    if (!zIsFinite(target) || !zIsFinite(from))
        return;
    // The page turns the short way.
    const double startRotation = wrapAngle(page->rotation());
    // For an upright page and a symbol turned by 30, the end is wrapped to 330. That lies more
    // than 180 from the start 0, so it becomes -30 and the page turns by 30 degrees instead of
    // 330.
    double endRotation = wrapAngle(page->rotation() - double(turn));
    if (endRotation - startRotation > 180)
        endRotation -= 360;
    else if (endRotation - startRotation < -180)
        endRotation += 360;
    const QPointF end(width() / 2, height() / 2);
    // Limited before the cast because converting a double beyond the range of int is undefined. A
    // negative, infinite or NaN duration counts as 0 and ends the flight at once.
    const int milliseconds =
        std::isfinite(duration) && duration > 0 ? int(qMin(duration, double(INT_MAX))) : 0;

    // Ends a running flight without its finishing signal: the new flight takes over and emits it
    // once at its own end.
    stopFlight();
    m_flyTarget = target;
    if (milliseconds == 0) {
        // The position goes last, since it corrects the place where the target shows after the new
        // scale and turn.
        onPageScaleChanged(endZoom);
        onPageRotationChanged(endRotation);
        onPagePositionChanged(end);
        onFlyAnimationFinished();
        return;
    }

    auto *group = new QParallelAnimationGroup(this);
    auto *scale = new QVariantAnimation(group);
    scale->setDuration(milliseconds);
    scale->setStartValue(pageZoomRatio());
    scale->setEndValue(endZoom);
    scale->setEasingCurve(QEasingCurve::InQuad);
    auto *rotation = new QVariantAnimation(group);
    rotation->setDuration(milliseconds);
    rotation->setStartValue(startRotation);
    rotation->setEndValue(endRotation);
    rotation->setEasingCurve(QEasingCurve::InQuad);
    auto *position = new QVariantAnimation(group);
    position->setDuration(milliseconds);
    // Starts where the target shows now, so the first step does not make the page jump.
    position->setStartValue(from);
    position->setEndValue(end);
    position->setEasingCurve(QEasingCurve::OutQuad);
    connect(scale, &QVariantAnimation::valueChanged, this, &ZExplorer::onPageScaleChanged);
    connect(rotation, &QVariantAnimation::valueChanged, this, &ZExplorer::onPageRotationChanged);
    connect(position, &QVariantAnimation::valueChanged, this, &ZExplorer::onPagePositionChanged);
    connect(group, &QAbstractAnimation::finished, this, &ZExplorer::onFlyAnimationFinished);
    m_flyAnimation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

bool ZExplorer::stopFlight()
{
    QParallelAnimationGroup *group = m_flyAnimation.data();
    if (!group)
        return false;
    // Cleared first, so that nothing running during the stop takes the flight for a live one.
    m_flyAnimation = nullptr;
    // No step of it runs any more; stopping deletes it (later, as it may be the caller).
    for (int i = 0; i < group->animationCount(); ++i)
        disconnect(group->animationAt(i), nullptr, this, nullptr);
    // Cuts the finished signal as well, which leaves the finishing step to the caller: setPage and
    // hideEvent run it on true, startFlight and the destructor do not.
    disconnect(group, nullptr, this, nullptr);
    group->stop();
    return true;
}

void ZExplorer::onPageScaleChanged(const QVariant &value)
{
    bool ok = false;
    const double scale = value.toDouble(&ok);
    // Sets the scale without a signal; the position step announces the change to the view's
    // listeners.
    if (m_page && ok && std::isfinite(scale))
        m_page->setScale(scale);
}

void ZExplorer::onPageRotationChanged(const QVariant &value)
{
    bool ok = false;
    const double rotation = value.toDouble(&ok);
    if (m_page && ok && std::isfinite(rotation))
        m_page->setRotation(rotation);
}

void ZExplorer::onPagePositionChanged(const QVariant &value)
{
    ZPage *page = m_page.data();
    if (!page || value.userType() != QMetaType::QPointF)
        return;
    // The target point lands on the animated point whatever the page's scale and turn.
    const QPointF shown = page->mapToItem(this, m_flyTarget);
    // Moving the page by a distance moves each of its points by the same distance in the view,
    // whatever its scale and turn. If the target shows at 300 and should be at 320, the page moves
    // by 20.
    const QPointF moved = page->position() + (value.toPointF() - shown);
    if (!zIsFinite(moved))
        return;
    page->setPosition(moved);
    emit viewPositionChanged();
}

void ZExplorer::onFlyAnimationFinished()
{
    m_flyAnimation = nullptr;
    // The next resize keeps the page where the flight left it.
    if (m_page)
        m_storedCenterOffset = pageCenterOffsetInExplorer();
    emit flyAnimationFinished();
    emit viewPositionChanged();
    // The flight's steps do not notify the tool, so it learns of the new view only here.
    if (ZTool *tool = m_currentTool.data()) {
        tool->setVisible(true);
        notifyTool();
    }
}

// Input --------------------------------------------------------------------------------------

QPointF ZExplorer::pointerOf(const QMouseEvent *event) const
{
    // The event may have been sent to the tool or to another descendant, so its local position
    // would differ between receivers; the scene position gives one common basis for the drag.
    const QPointF point = mapFromScene(event->windowPos());
    return QPointF(std::trunc(point.x()), std::trunc(point.y()));
}

bool ZExplorer::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    ZTool *tool = m_currentTool.data();
    // Deeper descendants of the tool do not count, so while the page is not moving their events go
    // straight to them.
    const bool toolEvent = item && tool && (item == tool || item->parentItem() == tool);
    if (!m_movePage && !toolEvent)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePressed(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMoveed(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseReleased(static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

bool ZExplorer::mousePressed(QMouseEvent *event)
{
    // Each new press starts afresh, whatever the previous one left behind.
    m_rightPressPending = false;
    ZTool *tool = m_currentTool.data();
    // Tested before page moving, so a right press the tool does not use never starts a drag.
    if (event->button() == Qt::RightButton && tool && !tool->useRightButton()) {
        m_rightPressPending = true;
        return true;
    }
    if (m_movePage) {
        const QPointF pointer = pointerOf(event);
        m_lastX = pointer.x();
        m_lastY = pointer.y();
        return true;
    }
    return false;
}

bool ZExplorer::mouseMoveed(QMouseEvent *event)
{
    if (m_rightPressPending)
        return true;
    if (m_movePage) {
        const QPointF pointer = pointerOf(event);
        if (m_page) {
            // Adds the step since the last event: with the last pointer at 100 and the new one at
            // 112, an offset of 40 becomes 52.
            setPagePosition(pageZoomRatio(), pageOffsetX() + pointer.x() - m_lastX,
                            pageOffsetY() + pointer.y() - m_lastY, false);
        }
        // Recorded even without a page, so a page that appears during the drag does not jump by
        // the distance covered before.
        m_lastX = pointer.x();
        m_lastY = pointer.y();
        return true;
    }
    return false;
}

bool ZExplorer::mouseReleased(QMouseEvent *)
{
    // The release of a drag is swallowed like its press, so the tool never gets a release without
    // a press.
    if (m_movePage)
        return true;
    if (m_rightPressPending) {
        m_rightPressPending = false;
        if (ZDesignSelection *design = ZDesignSelection::installed())
            design->openContextMenu();
        return true;
    }
    return false;
}

void ZExplorer::keyPressEvent(QKeyEvent *event)
{
    // Handled before the code that ends page moving, so Escape leaves the edit but does not switch
    // page moving off.
    if (event->key() == Qt::Key_Escape) {
        if (ZDesignSelection *design = ZDesignSelection::installed())
            design->leaveEdit();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        // A press while the page moves already (an auto-repeat) is left alone.
        if (m_movePage) {
            // Ignoring lets the event travel on to the parent item instead of ending here.
            event->ignore();
            return;
        }
        // The flag changes without movePageChanged: only the property's writer emits it.
        m_movePage = true;
        // Set after the flag, the reverse of what endPageMove undoes: flag first, cursor second in
        // both.
        setCursor(CT_PAN, 0.0);
        event->accept();
        return;
    }
    // Any other key ends moving the page.
    if (endPageMove(this, m_movePage, event))
        return;
    QQuickItem::keyPressEvent(event);
}

void ZExplorer::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        // A held key can deliver releases marked as auto-repeat. Taking one for the real release
        // would end the drag while Space is still down.
        if (event->isAutoRepeat()) {
            event->ignore();
            return;
        }
        if (endPageMove(this, m_movePage, event))
            return;
    }
    QQuickItem::keyReleaseEvent(event);
}

void ZExplorer::wheelEvent(QWheelEvent *event)
{
    if (!designPage()) {
        // Left to the items behind the view, so a surrounding item can still use the wheel.
        event->ignore();
        return;
    }
    event->accept();
    ZWheelZoom::zoomPage(this, event);
}

void ZExplorer::hideEvent(QHideEvent *)
{
    // Runs while tool and page are still in place, because the finishing step shows the tool again
    // and records the page's offset.
    if (stopFlight())
        onFlyAnimationFinished();
    if (ZTool *tool = m_currentTool.data()) {
        setCursor(CT_SYSTEMNORMAL, 0.0);
        tool->onUninstall(this);
        tool->setParentItem(nullptr);
        // Cleared before both signals, so their slots find no current tool, as in setCurrentTool.
        m_currentTool = nullptr;
        emit tool->isUsingChanged();
        emit currentToolChanged();
    }
    // Comes last: the tool is already gone, so it is not told about the page being taken away.
    setPage(nullptr, false);
}

// Coordinates --------------------------------------------------------------------------------

QRectF ZExplorer::mapRectToPage(const QRectF &rect) const
{
    // Uses the design page, which can differ from the shown page when a group is entered; the
    // stage conversions below use the shown one.
    ZPage *page = designPage();
    return page ? page->mapRectFromItem(this, rect) : rect;
}

QPointF ZExplorer::mapFromStage(const QPointF &point) const
{
    return m_page ? m_page->mapToItem(this, point) : point;
}

QPointF ZExplorer::mapToStage(const QPointF &point) const
{
    return m_page ? m_page->mapFromItem(this, point) : point;
}

QRectF ZExplorer::mapRectFromStage(const QRectF &rect) const
{
    // For a turned page the result is the upright rectangle around the turned one, so converting
    // back does not return the original.
    return m_page ? m_page->mapRectToItem(this, rect) : rect;
}

QRectF ZExplorer::mapRectToStage(const QRectF &rect) const
{
    return m_page ? m_page->mapRectFromItem(this, rect) : rect;
}

// Accessors ----------------------------------------------------------------------------------

ZExplorer *explorer()
{
    // A view made by the scene wins even if the default one already exists, so callers should not
    // keep the returned pointer.
    if (s_sceneExplorer)
        return s_sceneExplorer;
    if (!s_defaultExplorer) {
        // Heap-allocated so it dies with the core's teardown, or at the latest while the
        // application object is destroyed, never after it.
        s_creatingDefault = true;
        s_defaultExplorer = new ZExplorer();
        s_creatingDefault = false;
        static bool releaseAtExit = false;
        // Registered once for the whole run, even if the default view is released and made again.
        // Without an application object the registration is left to a later creation.
        if (!releaseAtExit && QCoreApplication::instance()) {
            qAddPostRoutine(releaseDefaultExplorer);
            releaseAtExit = true;
        }
    }
    return s_defaultExplorer;
}

ZExplorer *existingExplorer()
{
    if (s_sceneExplorer)
        return s_sceneExplorer;
    return s_defaultExplorer;
}

void releaseDefaultExplorer()
{
    // Deleting null is harmless, so the call may be repeated, and it works both from teardown and
    // as the post routine.
    delete s_defaultExplorer;
    s_defaultExplorer = nullptr;
}

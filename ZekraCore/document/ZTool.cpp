/*
 * Gives tools their common ground: the link to the page view through the installed ZToolHost, a
 * painted overlay, hit tests on the design page and the geometry of a symbol's handles. Points
 * pass between symbol and view coordinates by item mapping, so rotations need no arithmetic in the
 * hit tests. Point tests walk the symbols topmost first through symbolContainsPoint, while path
 * tests collect them in page order; both leave a shape's outline to the host. Without a host the
 * helpers fall back to scene coordinates, zoom 1 and no shapes.
 */
#include "document/ZTool.h"

#include "document/ZAbstractSymbolElement.h"
#include "document/ZDesignSelection.h"
#include "document/ZEditor.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/ZToolHost.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Smallest box a symbol offers to the pointer, in view pixels.
constexpr double kMinSymbolHitSide = 20.0;

// The page view's zoom, never 0 (a zero scale would make every distance infinite).
double viewZoom()
{
    const ZToolHost *host = ZToolHost::installed();
    return host ? host->zoom() : 1.0;
}

// The page view, which tool coordinates are relative to; null without host.
QQuickItem *pageView()
{
    const ZToolHost *host = ZToolHost::installed();
    return host ? host->view() : nullptr;
}

// point of item in the page view's coordinates (in the scene's without page view).
QPointF mapToView(const QQuickItem *item, const QPointF &point)
{
    if (QQuickItem *view = pageView())
        return view->mapFromItem(item, point);
    return item ? item->mapToScene(point) : point;
}

// The visual of symbol as a shape; null when it is none.
ZShape *shapeOf(const ZSymbol *symbol)
{
    // The symbol is read unchecked once a host exists, so callers must rule out null first.
    const ZToolHost *host = ZToolHost::installed();
    return host ? host->shapeOf(symbol->visual()) : nullptr;
}

bool isMobileEngine()
{
    return g_engine && g_engine->isMobile();
}

ZPage *currentDesignPage()
{
    ZDesignSelection *design = ZDesignSelection::installed();
    return design ? design->designPage() : nullptr;
}

// Whether a symbol takes part in hit tests at all.
bool isHitCandidate(const ZSymbol *symbol)
{
    // Requiring a displayed element here is what lets the path hit test read
    // finalDisplayElement()->bbxOnSymbol() without a check of its own.
    return symbol && !symbol->locked() && symbol->visibleVs() && symbol->finalDisplayElement();
}

// The handle's point on an editor rectangle; (0, 0) for an index outside 0..8.
QPointF rectHandle(const QRectF &r, int index)
{
    // This numbering is not that of ZSymbolVisual::getAnchorPointByIndex, which counts row by row
    // and has its centre at 4. For the rectangle (10, 20, 100, 40), index 3 is (60, 60) and index
    // 7 is (60, 20). Opposite handles lie four steps apart, which oppositeHandle relies on.
    const double x = r.x();
    const double y = r.y();
    const double w = r.width();
    const double h = r.height();
    switch (index) {
    case 0:
        return QPointF(x, y);
    case 1:
        return QPointF(x, y + h / 2);
    case 2:
        return QPointF(x, y + h);
    case 3:
        return QPointF(x + w / 2, y + h);
    case 4:
        return QPointF(x + w, y + h);
    case 5:
        return QPointF(x + w, y + h / 2);
    case 6:
        return QPointF(x + w, y);
    case 7:
        return QPointF(x + w / 2, y);
    case 8:
        return QPointF(x + w / 2, y + h / 2);
    default:
        return QPointF(0, 0);
    }
}

// Holds copies of points, which do not follow a symbol that moves afterwards; handlePoint reads
// them only when asked for cached ones.
QList<QPointF> s_cachedHandlePoints;

} // namespace

// ZTool::ZPaint2D -----------------------------------------------------------------------------

ZTool::ZPaint2D::ZPaint2D(ZTool *tool) : QQuickPaintedItem(tool), m_tool(tool) { }

ZTool::ZPaint2D::~ZPaint2D() = default;

void ZTool::ZPaint2D::paint(QPainter *painter)
{
    m_tool->paint(painter);
}

// ZTool::ZTransformSnapshot -------------------------------------------------------------------

ZTool::ZTransformSnapshot::ZTransformSnapshot(ZSymbol *symbol, int handleIndex)
{
    // A null symbol leaves the members at their defaults. Otherwise centre and handle are taken in
    // view coordinates but position in those of the parent item, so the two kinds must not be
    // mixed without mapping.
    if (!symbol)
        return;
    if (ZSymbolVisual *visual = symbol->visual())
        centre = mapToView(symbol, visual->editorRect().center());
    handle = ZTool::handlePoint(symbol, handleIndex, false);
    position = symbol->position();
    rotationZ = symbol->rotationZ();
    editorRect = symbol->editorRectOnSelf();
}

// ZTool ---------------------------------------------------------------------------------------

ZTool::ZTool(QQuickItem *parent) : QQuickItem(parent)
{
    adoptEngineParent();
}

ZTool::ZTool(const QString &name, QQuickItem *parent) : QQuickItem(parent), m_name(name)
{
    adoptEngineParent();
}

ZTool::~ZTool()
{
    // The overlay paints through this tool: it must not outlive it, even as a child of
    // QObject's later clean-up.
    delete m_overlay;
    m_overlay = nullptr;
}

void ZTool::adoptEngineParent()
{
    // parent() is the QObject parent, which decides the lifetime. Setting it leaves the visual
    // parent item alone, so the tool does not appear anywhere through this.
    if (!parent() && g_engine)
        setParent(g_engine);
}

void ZTool::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

bool ZTool::isUsing() const
{
    const ZToolHost *host = ZToolHost::installed();
    return host && host->currentTool() == this;
}

void ZTool::setIsUsing(bool use)
{
    // Besides saving work, this keeps setIsUsing(false) on a tool that is not current from passing
    // null to the host and so removing another tool.
    if (use == isUsing())
        return;
    if (ZToolHost *host = ZToolHost::installed())
        host->setCurrentTool(use ? this : nullptr);
}

bool ZTool::isCreatorTool() const
{
    const ZToolHost *host = ZToolHost::installed();
    return host && host->isCreator(this);
}

ZPage *ZTool::page() const
{
    return currentDesignPage();
}

// The overlay ---------------------------------------------------------------------------------

QSize ZTool::overlaySize() const
{
    // The cap at 1e6 comes before the conversion because a double outside the range of int has no
    // defined result. NaN, infinite, zero and negative lengths give 0, and 812.7 gives 812.
    const auto whole = [](double length) {
        return std::isfinite(length) && length > 0 ? int(qMin(length, 1e6)) : 0;
    };
    return QSize(whole(width()), whole(height()));
}

void ZTool::setUsePaintedCanvas(bool on)
{
    if (on == usePaintedCanvas())
        return;
    if (on) {
        m_overlay = new ZPaint2D(this);
        // An item with negative z is drawn beneath its parent's own content and beneath siblings
        // of z 0, so child items of the tool stay visible over the painting.
        m_overlay->setZ(-1);
        m_overlay->setAntialiasing(true);
        const QSize size = overlaySize();
        m_overlay->setSize(size);
        m_overlay->setContentsSize(size);
        setAcceptedMouseButtons(Qt::AllButtons);
    } else {
        // The member is cleared before the item is detached and deleted, so usePaintedCanvas() and
        // update() already see no overlay during the removal.
        ZPaint2D *overlay = m_overlay;
        m_overlay = nullptr;
        overlay->setParentItem(nullptr);
        delete overlay;
        setAcceptedMouseButtons(Qt::NoButton);
    }
    emit usePaintedCanvasChanged();
}

void ZTool::update(const QRect &rect)
{
    if (!m_overlay)
        return;
    if (rect.isEmpty())
        m_overlay->update();
    else
        m_overlay->update(rect);
}

void ZTool::update()
{
    if (m_overlay)
        m_overlay->update();
}

// What tools replace --------------------------------------------------------------------------

bool ZTool::useRightButton()
{
    return false;
}

bool ZTool::enableDelete() const
{
    return false;
}

void ZTool::paint(QPainter *) { }

QList<ZSymbol *> ZTool::hitTest(const QPainterPath &path)
{
    QList<ZSymbol *> result;
    ZPage *designPage = page();
    if (!designPage)
        return result;
    const QList<ZSymbol *> symbols = designPage->symbolChildren();
    for (ZSymbol *symbol : symbols) {
        if (!isHitCandidate(symbol))
            continue;
        ZShape *shape = shapeOf(symbol);
        // Unlike symbolContainsPoint, this makes no exception for the mobile engine and does not
        // enlarge small boxes.
        if (shape && symbol->supportedVisualHitTest()) {
            if (shapeIntersectsPath(shape, path))
                result.append(symbol);
            // A shape missed by its outline is not tried again by its box, so a path crossing only
            // the empty corner of a shape's box does not hit it.
            continue;
        }
        // The box turns with the symbol and its groups, corner by corner.
        const QRectF box = symbol->finalDisplayElement()->bbxOnSymbol();
        QPainterPath polygon(mapToView(symbol, box.topLeft()));
        polygon.lineTo(mapToView(symbol, box.bottomLeft()));
        polygon.lineTo(mapToView(symbol, box.bottomRight()));
        polygon.lineTo(mapToView(symbol, box.topRight()));
        polygon.closeSubpath();
        // Paths are compared as areas, so a symbol lying wholly inside the path counts as well as
        // one that its edge crosses.
        if (path.intersects(polygon))
            result.append(symbol);
    }
    return result;
}

QList<ZSymbol *> ZTool::hitTest(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return hitTest(path);
}

ZSymbol *ZTool::hitTest(double x, double y)
{
    return hitTest_(page(), x, y);
}

QList<ZSymbol *> ZTool::hitTests(double x, double y)
{
    return hitTests_(page(), x, y);
}

void ZTool::onViewPositionChanged()
{
    update();
}

void ZTool::resizeEvent(QResizeEvent *)
{
    if (m_overlay) {
        const QSize size = overlaySize();
        m_overlay->setSize(size);
        m_overlay->setContentsSize(size);
    }
    emit resize();
}

void ZTool::onInstall(ZExplorer *)
{
    setFocus(true);
    emit install();
    // The logger exists once the core has started; a tool installed before that says nothing.
    if (!g_logger)
        return;
    const ZToolHost *host = ZToolHost::installed();
    if (host && host->isSelector(this))
        g_logger->showInfo(ZTool::tr("Enter Selector"));
    else if (qobject_cast<ZEditor *>(this))
        g_logger->showInfo(ZTool::tr("Enter Editor"));
}

void ZTool::onUninstall(ZExplorer *)
{
    setFocus(false);
    emit uninstall();
}

// Hit tests -----------------------------------------------------------------------------------

ZSymbol *ZTool::hitTest(const QList<ZSymbol *> &symbols, double x, double y)
{
    // The false asks for topmost first, so the first match ends the search. A locked or hidden
    // symbol is passed over and does not shield the ones below it.
    const QList<ZSymbol *> sorted = ZPage::getSortedSymbolsByZ(symbols, false);
    for (ZSymbol *symbol : sorted) {
        if (isHitCandidate(symbol) && symbolContainsPoint(symbol, x, y))
            return symbol;
    }
    return nullptr;
}

// The page's symbols go to the sort in stored order: sorted once, topmost first, equal z in
// stored order, as sorting them by z twice gave.
ZSymbol *ZTool::hitTest_(ZPage *page, double x, double y)
{
    if (!page)
        return nullptr;
    return hitTest(page->storedSymbols(), x, y);
}

QList<ZSymbol *> ZTool::hitTests_(ZPage *page, double x, double y)
{
    QList<ZSymbol *> result;
    if (!page)
        return result;
    // Order and conditions are the same as in hitTest_, so the first entry here is the symbol that
    // hitTest_ returns.
    const QList<ZSymbol *> sorted = ZPage::getSortedSymbolsByZ(page->storedSymbols(), false);
    for (ZSymbol *symbol : sorted) {
        if (isHitCandidate(symbol) && symbolContainsPoint(symbol, x, y))
            result.append(symbol);
    }
    return result;
}

bool ZTool::symbolContainsPoint(ZSymbol *symbol, double x, double y)
{
    if (!symbol)
        return false;
    ZShape *shape = shapeOf(symbol);
    // On a mobile engine shapes fall through to the box test below, and so gain its minimum size.
    if (!isMobileEngine() && shape && symbol->supportedVisualHitTest())
        return shapeContainsPoint(shape, x, y);

    ZAbstractSymbolElement *element = symbol->finalDisplayElement();
    if (!element)
        return false;
    QRectF box = element->bbxOnSymbol();
    // The box is in the symbol's units, so the 20 view pixels are divided by the zoom: 10 units at
    // zoom 2, 40 at zoom 0.5.
    const double least = kMinSymbolHitSide / viewZoom();
    if (box.width() < least) {
        // With least 10, a box 4 wide at x 100 moves to 97 and then spans 97 to 107, still centred
        // on 102. setX keeps the right edge and so changes the width, which is why the old width
        // is read first and setWidth must follow.
        box.setX(box.x() - (least - box.width()) / 2);
        box.setWidth(least);
    }
    if (box.height() < least) {
        box.setY(box.y() - (least - box.height()) / 2);
        box.setHeight(least);
    }
    // The point is brought into the symbol's coordinates, so a turned symbol is tested against an
    // upright box. Without a page view, mapFromItem takes the point as a scene point, matching
    // mapToView.
    return box.contains(symbol->mapFromItem(pageView(), QPointF(x, y)));
}

bool ZTool::shapeContainsPoint(ZShape *shape, double x, double y)
{
    const ZToolHost *host = ZToolHost::installed();
    return host && host->shapeContainsPoint(shape, x, y);
}

bool ZTool::shapeIntersectsPath(ZShape *shape, const QPainterPath &path)
{
    const ZToolHost *host = ZToolHost::installed();
    return host && host->shapeIntersectsPath(shape, path);
}

QPainterPath ZTool::mapPathFromView(QQuickItem *item, const QPainterPath &path)
{
    QPainterPath mapped = path;
    if (!item)
        return mapped;
    QQuickItem *view = pageView();
    // Only positions are rewritten, control points included, so element types stay and curves
    // remain curves. A null item has already returned the path unchanged.
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPainterPath::Element element = mapped.elementAt(i);
        const QPointF point = item->mapFromItem(view, QPointF(element.x, element.y));
        mapped.setElementPositionAt(i, point.x(), point.y());
    }
    return mapped;
}

// Rotation and handles ------------------------------------------------------------------------

double ZTool::computeAccumulateRotationZ(ZSymbol *symbol)
{
    if (!symbol)
        return 0;
    double angle = symbol->rotationZ();
    ZPage *designPage = currentDesignPage();
    // When the design page is the stage itself, no group is being edited and the symbol's own
    // angle stands. A non-null design page came from ZDesignSelection, so its installed instance
    // can be used unchecked here.
    if (designPage &&
        designPage != static_cast<ZPage *>(ZDesignSelection::installed()->currentStage())) {
        // The design page is a group's page: its x axis shows on the stage turned by the
        // groups being edited.
        const QPointF origin = designPage->mapToStage(QPointF(0, 0));
        // Mapping the origin too cancels the page's offset, so the line between both points shows
        // only the direction of its x axis.
        const QPointF unit = designPage->mapToStage(QPointF(1, 0));
        angle -= ZMath::getAngleByLine(origin, unit);
    }
    if (!std::isfinite(angle))
        return 0;
    // fmod leaves a value strictly between -360 and 360 with the sign of its input, so one
    // correction is enough: 270 becomes -90, and -540 becomes -180 and then 180.
    angle = std::fmod(angle, 360.0);
    if (angle <= -180.0)
        angle += 360.0;
    else if (angle > 180.0)
        angle -= 360.0;
    return angle;
}

QPointF ZTool::handlePoint(ZSymbol *symbol, int index, bool cached)
{
    // The cached branch ignores symbol, which may be null. An index beyond the list, as after
    // clearing, gives (0, 0), which a caller cannot tell from a real point there.
    if (cached)
        return index >= 0 && index < s_cachedHandlePoints.size() ? s_cachedHandlePoints.at(index)
                                                                 : QPointF(0, 0);
    ZSymbolVisual *visual = symbol ? symbol->visual() : nullptr;
    if (!visual || index < 0 || index > 8)
        return QPointF(0, 0);
    return mapToView(symbol, rectHandle(visual->editorRect(), index));
}

int ZTool::oppositeHandle(int index)
{
    // Handle 1 gives 5 and 6 gives 2. The centre has no opposite, and index 8 would come out as 4,
    // so callers must keep to 0..7.
    return (index + 4) % 8;
}

QList<QPointF> &ZTool::cachedHandlePoints()
{
    // Hands out the list itself, so whatever a caller writes is seen by every tool's later cached
    // reads.
    return s_cachedHandlePoints;
}

void ZTool::clearCachedHandlePoints()
{
    s_cachedHandlePoints.clear();
}

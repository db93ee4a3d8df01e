#include "view/ZTool.h"

#include "document/ZAbstractSymbolElement.h"
#include "document/ZDesignSelection.h"
#include "document/ZEditor.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZMath.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"
#include "view/ZSelector.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Side of the square about the pointer that a shape's outline has to meet, in view pixels.
constexpr double kShapeHitSide = 5.0;
// Smallest box a symbol offers to the pointer, in view pixels.
constexpr double kMinSymbolHitSide = 20.0;

// The page view's zoom, never 0 (a zero scale would make every distance infinite).
double viewZoom()
{
    const double zoom = explorer()->pageZoomRatio();
    return zoom > 0 && std::isfinite(zoom) ? zoom : 1.0;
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
    return symbol && !symbol->locked() && symbol->visibleVs() && symbol->finalDisplayElement();
}

// The width of the stroke a style shape's hit outline takes: a pen brush strokes its brush
// size wide.
double hitStrokeWidth(const ZStyleShape *shape)
{
    return shape->usePenBrush() ? shape->brushSize() : shape->pen().widthF();
}

// The outline the hit tests of a style shape use, in its item coordinates: the geometry path
// when the shape is filled, else the stroke of that path with the shape's pen. False when the
// shape cannot be tested that way.
bool shapeHitOutline(ZShape *shape, QPainterPath *outline)
{
    auto *styleShape = qobject_cast<ZStyleShape *>(shape);
    ZGeometry *geometry = styleShape ? styleShape->geometry() : nullptr;
    if (!geometry)
        return false;
    const QPainterPath path = geometry->path();
    if (styleShape->fillStyle() != Qt::NoBrush) {
        *outline = path;
        return true;
    }
    QPen pen = styleShape->pen();
    pen.setWidthF(hitStrokeWidth(styleShape));
    // A hairline (width 0) strokes one unit wide.
    *outline = QPainterPathStroker(pen).createStroke(path);
    return true;
}

// Whether a style shape's hit outline (see shapeHitOutline) may meet square, from its bounds
// alone: the painted bounds hold the geometry path, and a stroke reaches at most half its width
// beyond the path, a mitred corner at most the miter limit times that. False only when the
// outline surely misses; building the outline for every shape under the pointer's sweep was most
// of a hover test on a page of thousands of shapes.
bool shapeHitOutlineMayMeet(const ZShape *shape, const QRectF &square)
{
    const auto *styleShape = qobject_cast<const ZStyleShape *>(shape);
    if (!styleShape)
        return true;
    // A hairline strokes one unit wide; one more unit covers rounding.
    const double halfWidth = std::max(hitStrokeWidth(styleShape), 1.0) / 2;
    const double reach = halfWidth * std::max(styleShape->pen().miterLimit(), 1.5) + 1;
    const QRectF bounds = styleShape->bbxRect().adjusted(-reach, -reach, reach, reach);
    // Inclusive on every side: a bounds of zero height (a level line) still counts.
    return square.left() <= bounds.right() && bounds.left() <= square.right() &&
        square.top() <= bounds.bottom() && bounds.top() <= square.bottom();
}

// The handle's point on an editor rectangle; (0, 0) for an index outside 0..8.
QPointF rectHandle(const QRectF &r, int index)
{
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
    if (!symbol)
        return;
    if (ZSymbolVisual *visual = symbol->visual())
        centre = explorer()->mapFromItem(symbol, visual->editorRect().center());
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
    return explorer()->currentTool() == this;
}

void ZTool::setIsUsing(bool use)
{
    if (use == isUsing())
        return;
    explorer()->setCurrentTool(use ? this : nullptr);
}

bool ZTool::isCreatorTool() const
{
    return qobject_cast<const ZCreator *>(this) != nullptr;
}

ZPage *ZTool::page() const
{
    return currentDesignPage();
}

// The overlay ---------------------------------------------------------------------------------

QSize ZTool::overlaySize() const
{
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
        m_overlay->setZ(-1);
        m_overlay->setAntialiasing(true);
        const QSize size = overlaySize();
        m_overlay->setSize(size);
        m_overlay->setContentsSize(size);
        setAcceptedMouseButtons(Qt::AllButtons);
    } else {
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
    ZExplorer *view = explorer();
    const QList<ZSymbol *> symbols = designPage->symbolChildren();
    for (ZSymbol *symbol : symbols) {
        if (!isHitCandidate(symbol))
            continue;
        auto *shape = qobject_cast<ZShape *>(symbol->visual());
        if (shape && symbol->supportedVisualHitTest()) {
            if (shapeIntersectsPath(shape, path))
                result.append(symbol);
            continue;
        }
        // The box turns with the symbol and its groups, corner by corner.
        const QRectF box = symbol->finalDisplayElement()->bbxOnSymbol();
        QPainterPath polygon(view->mapFromItem(symbol, box.topLeft()));
        polygon.lineTo(view->mapFromItem(symbol, box.bottomLeft()));
        polygon.lineTo(view->mapFromItem(symbol, box.bottomRight()));
        polygon.lineTo(view->mapFromItem(symbol, box.topRight()));
        polygon.closeSubpath();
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
    if (qobject_cast<ZSelector *>(this))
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
    auto *shape = qobject_cast<ZShape *>(symbol->visual());
    if (!isMobileEngine() && shape && symbol->supportedVisualHitTest())
        return shapeContainsPoint(shape, x, y);

    ZAbstractSymbolElement *element = symbol->finalDisplayElement();
    if (!element)
        return false;
    QRectF box = element->bbxOnSymbol();
    const double least = kMinSymbolHitSide / viewZoom();
    if (box.width() < least) {
        box.setX(box.x() - (least - box.width()) / 2);
        box.setWidth(least);
    }
    if (box.height() < least) {
        box.setY(box.y() - (least - box.height()) / 2);
        box.setHeight(least);
    }
    return box.contains(symbol->mapFromItem(explorer(), QPointF(x, y)));
}

bool ZTool::shapeContainsPoint(ZShape *shape, double x, double y)
{
    if (!shape)
        return false;
    const QPointF point = shape->mapFromItem(explorer(), QPointF(x, y));
    const double side = kShapeHitSide / viewZoom();
    const QRectF square(point.x() - side / 2, point.y() - side / 2, side, side);
    QPainterPath outline;
    if (!shapeHitOutlineMayMeet(shape, square) || !shapeHitOutline(shape, &outline))
        return false;
    return outline.intersects(square);
}

bool ZTool::shapeIntersectsPath(ZShape *shape, const QPainterPath &path)
{
    QPainterPath outline;
    if (!shape || !shapeHitOutline(shape, &outline))
        return false;
    return outline.intersects(mapPathFromView(shape, path));
}

QPainterPath ZTool::mapPathFromView(QQuickItem *item, const QPainterPath &path)
{
    QPainterPath mapped = path;
    if (!item)
        return mapped;
    ZExplorer *view = explorer();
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
    if (designPage &&
        designPage != static_cast<ZPage *>(ZDesignSelection::installed()->currentStage())) {
        // The design page is a group's page: its x axis shows on the stage turned by the
        // groups being edited.
        const QPointF origin = designPage->mapToStage(QPointF(0, 0));
        const QPointF unit = designPage->mapToStage(QPointF(1, 0));
        angle -= ZMath::getAngleByLine(origin, unit);
    }
    if (!std::isfinite(angle))
        return 0;
    angle = std::fmod(angle, 360.0);
    if (angle <= -180.0)
        angle += 360.0;
    else if (angle > 180.0)
        angle -= 360.0;
    return angle;
}

QPointF ZTool::handlePoint(ZSymbol *symbol, int index, bool cached)
{
    if (cached)
        return index >= 0 && index < s_cachedHandlePoints.size() ? s_cachedHandlePoints.at(index)
                                                                 : QPointF(0, 0);
    ZSymbolVisual *visual = symbol ? symbol->visual() : nullptr;
    if (!visual || index < 0 || index > 8)
        return QPointF(0, 0);
    return explorer()->mapFromItem(symbol, rectHandle(visual->editorRect(), index));
}

int ZTool::oppositeHandle(int index)
{
    return (index + 4) % 8;
}

QList<QPointF> &ZTool::cachedHandlePoints()
{
    return s_cachedHandlePoints;
}

void ZTool::clearCachedHandlePoints()
{
    s_cachedHandlePoints.clear();
}

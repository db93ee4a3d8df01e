// The painting half of ZStyleShape: the painter child that renders the shape into the view, the
// bounding box it covers, and drawing the fill, the outline and the pen brush.
#include "visuals/ZStyleShape.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZTemplateSource.h"
#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZLineArrow.h"
#include "runtime/ZGrabImage.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZPageViewHost.h"
#include "visuals/ZStampRandom.h"
#include "visuals/ZStrokeBox.h"
#include "visuals/ZStylePainterRefit.h"
#include "visuals/ZViewWindow.h"

#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSize>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// A copy of a path that shares no data with it. A paint engine keeps the converted form of
// every path it draws in the path's shared data, so drawing a path the shape keeps would keep
// that form for as long as the shape lives.
QPainterPath unsharedCopy(const QPainterPath &path)
{
    QPainterPath copy(path);
    if (!copy.isEmpty()) {
        const QPainterPath::Element first = copy.elementAt(0);
        copy.setElementPositionAt(0, first.x, first.y);
    }
    return copy;
}

// Whether painter writes a document that keeps text as text (a PDF, an SVG, a recording)
// rather than pixels: on screen and in pictures the outline is filled as it stands.
bool keepsText(QPainter *painter)
{
    const QPaintEngine *engine = painter->paintEngine();
    if (!engine)
        return false;
    const QPaintEngine::Type type = engine->type();
    return type != QPaintEngine::Raster && type != QPaintEngine::OpenGL &&
        type != QPaintEngine::OpenGL2;
}

// Fills a text shape's outline as the text it was laid out from (under the outline's stretch),
// so that a PDF or an SVG holds the text, not its outline. False, painting nothing, when the
// geometry is no text or its text cannot stand for the outline.
// brush as it fills a shape whose outline's bounding box is box, in the shape's own
// coordinates: a gradient relative to the object's box is fixed to the outline's box (the text
// drawn in its place has a box of its own).
QBrush onShape(const QBrush &brush, const QRectF &box)
{
    const QGradient *gradient = brush.gradient();
    if (!gradient ||
        (gradient->coordinateMode() != QGradient::ObjectBoundingMode &&
         gradient->coordinateMode() != QGradient::ObjectMode))
        return brush;
    QGradient logical = *gradient;
    logical.setCoordinateMode(QGradient::LogicalMode);
    QBrush fixed(logical);
    const QTransform unit(box.width(), 0, 0, box.height(), box.x(), box.y());
    fixed.setTransform(gradient->coordinateMode() == QGradient::ObjectMode
                           ? brush.transform() * unit
                           : unit * brush.transform());
    return fixed;
}

bool fillAsText(QPainter *painter, ZGeometry *geometry, const QRectF &outlineBox,
                const QBrush &background, const QBrush &brush)
{
    auto *textGeometry = qobject_cast<ZShapeText *>(geometry);
    if (!textGeometry || !keepsText(painter))
        return false;
    // Qt's SVG writer fills text with a plain colour only: other fills keep the outline there.
    if (painter->paintEngine()->type() == QPaintEngine::SVG) {
        for (const QBrush &fill : { background, brush }) {
            if (fill.style() != Qt::NoBrush && fill.style() != Qt::SolidPattern)
                return false;
        }
    }
    QString shown;
    QFont font;
    QPointF origin;
    QTransform stretch;
    if (!textGeometry->textLayout(&shown, &font, &origin, &stretch))
        return false;
    bool invertible = false;
    const QTransform back = stretch.inverted(&invertible);
    if (!invertible)
        return false;
    painter->save();
    painter->setTransform(stretch, true);
    painter->setFont(font);
    for (const QBrush &fill : { background, brush }) {
        if (fill.style() == Qt::NoBrush)
            continue;
        // The brush keeps its place on the outline.
        QBrush mapped = onShape(fill, outlineBox);
        mapped.setTransform(mapped.transform() * back);
        painter->setPen(QPen(mapped, 0));
        painter->drawText(origin, shown);
    }
    painter->restore();
    return true;
}

} // namespace

// ---- the painter child ------------------------------------------------------------------------

ZStyleShape::ZPaint2D::ZPaint2D(ZStyleShape *shape) : ZAtlasPaintedItem(shape), m_shape(shape)
{
    setTransformOrigin(QQuickItem::TopLeft);
    setAntialiasing(true);
    setZ(-1);
    setContentsSize(QSize(1, 1));
    setSize(QSizeF(1, 1));
}

ZStyleShape::ZPaint2D::~ZPaint2D() = default;

void ZStyleShape::ZPaint2D::paint(QPainter *painter)
{
    m_paintCount.fetchAndAddRelease(1);
    if (!m_shape || !m_shape->geometry())
        return;
    const QPainterPath path = m_shape->m_paintPath;
    painter->save();
    // The shape's coordinates; the contents scale already gives the view's magnification.
    painter->translate(-x(), -y());
    m_shape->draw(painter, path);
    painter->restore();
}

bool ZStyleShape::ZPaint2D::rendersPartially(QQuickItem *view) const
{
    if (!m_fullRender || !view || !m_shape->visibleVs())
        return false;
    ZPageViewHost *host = ZPageViewHost::installed();
    if (!host || !host->viewShowsItem(view, m_shape))
        return false;
    ZSymbol *symbol = m_shape->symbolParent();
    if (!symbol)
        return false;
    // An effect that works on the rendered image of a symbol (or of a group around it) needs
    // the whole shape.
    for (int depth = 0; symbol && depth < 1000; ++depth) {
        if (ZSymbolEffectGroup *group = symbol->effect()) {
            for (ZSymbolEffect *effect : group->effects()) {
                if (effect && !effect->canShapeResize())
                    return false;
            }
        }
        ZPage *page = symbol->page();
        symbol = page ? page->symbolParent() : nullptr;
    }
    return true;
}

QRectF ZStyleShape::ZPaint2D::paintRect() const
{
    return m_shape->m_bbxRect.adjusted(-1, -1, 1, 1);
}

ZStyleShape::ZPaint2D::RefitPlace ZStyleShape::ZPaint2D::placeForRefit(QQuickItem *view,
                                                                       QPointF *centre) const
{
    const QRectF rect = paintRect();
    if (!rendersPartially(view) || rect.width() <= 0 || rect.height() <= 0)
        return RefitPlace::Whole;
    double scale = 1.0;
    return placeInView(rect, view, &scale, centre) == ViewPlace::Outside ? RefitPlace::Outside
                                                                         : RefitPlace::InView;
}

ZStyleShape::ZPaint2D::ViewPlace ZStyleShape::ZPaint2D::placeInView(const QRectF &rect,
                                                                    QQuickItem *view, double *scale,
                                                                    QPointF *centre) const
{
    // One transform for the four corners: each mapToItem walks both items' parents.
    bool invertible = false;
    const QTransform toView = m_shape->itemTransform(view, &invertible);
    if (!invertible)
        return ViewPlace::Crossing;
    const QPointF p1 = toView.map(rect.topLeft());
    const QPointF p2 = toView.map(rect.topRight());
    const QPointF p3 = toView.map(rect.bottomRight());
    const QPointF p4 = toView.map(rect.bottomLeft());
    const double left = std::min({ p1.x(), p2.x(), p3.x(), p4.x() });
    const double right = std::max({ p1.x(), p2.x(), p3.x(), p4.x() });
    const double top = std::min({ p1.y(), p2.y(), p3.y(), p4.y() });
    const double bottom = std::max({ p1.y(), p2.y(), p3.y(), p4.y() });
    if (centre)
        *centre = QPointF((left + right) / 2, (top + bottom) / 2);
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) ||
        !std::isfinite(bottom))
        return ViewPlace::Crossing;
    // Touching the view's edge from outside leaves no visible area either.
    if (right <= 0 || bottom <= 0 || left >= view->width() || top >= view->height())
        return ViewPlace::Outside;
    if (left < 0 || top < 0 || right > view->width() || bottom > view->height())
        return ViewPlace::Crossing;
    // The view's magnification of the shape, as fitPainterToView measures it.
    *scale =
        std::max(QLineF(p1, p2).length() / rect.width(), QLineF(p2, p3).length() / rect.height());
    if (!std::isfinite(*scale) || *scale <= 0)
        return ViewPlace::Crossing;
    return ViewPlace::Inside;
}

bool ZStyleShape::ZPaint2D::updateViewGeometry()
{
    const QRectF paintRect = this->paintRect();
    // Never brings a page view to life (this also runs while the core shuts down).
    ZPageViewHost *host = ZPageViewHost::installed();
    QQuickItem *view = host ? host->existingView() : nullptr;
    if (!rendersPartially(view) || paintRect.width() <= 0 || paintRect.height() <= 0) {
        setVisible(true);
        return fitPainterToView(this, m_shape, paintRect, nullptr, 1.0, &m_viewScale);
    }
    // A shape wholly inside or wholly outside the view needs no intersection of its paint
    // rectangle with the view, which was most of the cost of a view step on a large page: the
    // painter covers the whole rectangle at the view's magnification, or is the 1 x 1 one (as
    // after an intersection, a painter that moves there paints anew). The painter of a shape
    // outside is also hidden: the renderer then leaves it out when it sorts what it draws into
    // batches, which it does for every node in every frame in which textures change.
    double scale = 1.0;
    const ViewPlace place = placeInView(paintRect, view, &scale);
    setVisible(place != ViewPlace::Outside);
    switch (place) {
    case ViewPlace::Inside:
        return fitPainterToView(this, m_shape, paintRect, nullptr, scale, &m_viewScale);
    case ViewPlace::Outside: {
        const bool moves = x() != 0 || y() != 0;
        return fitPainterToView(this, m_shape, QRectF(0, 0, 1, 1), nullptr, 1.0, &m_viewScale) ||
            moves;
    }
    case ViewPlace::Crossing:
        break;
    }
    return fitPainterToView(this, m_shape, paintRect, view, 1.0, &m_viewScale);
}

// ---- painter ----------------------------------------------------------------------------------

ZStyleShape::ZPaint2D *ZStyleShape::painter()
{
    return ensurePainter();
}

ZStyleShape::ZPaint2D *ZStyleShape::ensurePainter()
{
    if (m_painter)
        return m_painter;
    m_painter = new ZPaint2D(this);
    // Below the shape's other children, where a painter made with the shape would be.
    const QList<QQuickItem *> children = childItems();
    if (!children.isEmpty() && children.first() != m_painter)
        m_painter->stackBefore(children.first());
    m_painter->setFullRender(m_fullRender);
    applyRenderTarget();
    // Connected only now: a connection to one of the shape's own signals would give every
    // shape (an import's thousands of hidden labels too) a list of connections as long as its
    // many signals.
    connect(this, &ZAbstractSymbolElement::symbolParentChanged, this,
            &ZStyleShape::onParentSymbolChanged, Qt::UniqueConnection);
    onParentSymbolChanged();
    // Covered by the shapes above it on a large page: it renders when it shows (a grab or an
    // export of the whole shape makes it render now).
    if (m_fullRender && m_refit && m_refit->hidesCovered(this)) {
        m_painter->setVisible(false);
        return m_painter;
    }
    refreshPainter();
    return m_painter;
}

namespace {
// Whether a shape in a window may be drawn and so needs its painter. A shape hidden by itself
// (its parent shows) is not drawn. One hidden with its parent may still be: an effect that
// renders a hidden item draws the hidden item's children too (a blender's sources).
bool mayBeDrawn(const QQuickItem *shape)
{
    if (!shape->window())
        return false;
    if (shape->isVisible())
        return true;
    const QQuickItem *parent = shape->parentItem();
    return parent && !parent->isVisible();
}
} // namespace

void ZStyleShape::requestPainter()
{
    if (!m_painter && mayBeDrawn(this))
        polish();
}

void ZStyleShape::itemChange(ItemChange change, const ItemChangeData &value)
{
    ZShape::itemChange(change, value);
    // The visibility seen here may still be the one before a new parent: the polish looks
    // again. A shape hidden with its parent may still be drawn (see mayBeDrawn), so a change
    // either way asks.
    if ((change == ItemSceneChange && value.window) || change == ItemVisibleHasChanged)
        requestPainter();
}

void ZStyleShape::updatePolish()
{
    ZShape::updatePolish();
    if (!m_painter && mayBeDrawn(this))
        ensurePainter();
}

bool ZStyleShape::canvasVisible() const
{
    return m_painter ? m_painter->isVisible() : isVisible();
}

void ZStyleShape::setCanvasVisible(bool visible)
{
    ensurePainter();
    if (m_refit)
        m_refit->shapeChanging(this);
    if (m_painter->isVisible() == visible)
        return;
    m_painter->setVisible(visible);
    emit canvasVisibleChanged();
}

void ZStyleShape::refreshPainter()
{
    // A change of the shape's own: it neither covers nor is covered until the view settles.
    if (m_refit)
        m_refit->shapeChanging(this);
    if (!m_painter)
        return;
    const bool changed = m_painter->updateViewGeometry();
    if (changed || m_forcedRepaint)
        m_painter->update();
}

void ZStyleShape::beginFullRender()
{
    m_fullRender = true;
    if (!m_painter)
        return;
    m_painter->setFullRender(true);
    // Back from a grab under shapes that cover it: hidden again, it renders when it shows.
    if (m_refit && m_refit->hidesCovered(this)) {
        m_painter->setVisible(false);
        return;
    }
    if (m_painter->updateViewGeometry())
        m_painter->update();
}

void ZStyleShape::endFullRender()
{
    const double grabScale = ZGrabImage::wholeRenderScale();
    if (grabScale > 0 && m_painter && m_refit && m_refit->hidesCoveredAt(this, grabScale)) {
        m_fullRender = false;
        m_painter->setFullRender(false);
        return;
    }
    m_fullRender = false;
    if (!m_painter) {
        // What a grab or an export shows is painted, also under a hidden holder (a stage
        // grabbed off screen): a new painter covers the whole shape.
        ensurePainter();
        return;
    }
    m_painter->setFullRender(false);
    if (m_painter->updateViewGeometry())
        m_painter->update();
}

bool ZStyleShape::isFullRender() const
{
    return m_painter ? m_painter->fullRender() : m_fullRender;
}

void ZStyleShape::beforeGrabImage()
{
    m_fullRender = false;
    if (m_painter) {
        m_painter->setFullRender(false);
        m_painter->updateViewGeometry();
    } else {
        // A grab renders its item also while it is hidden (a detached one is).
        ensurePainter();
    }
    ZShape::beforeGrabImage();
}

void ZStyleShape::updateBBX()
{
    if (m_holdUpdates) {
        m_bbxPending = true;
        return;
    }
    ZGeometry *shapeGeometry = geometry();
    if (!shapeGeometry) {
        m_paintPath = QPainterPath();
        m_strokeOutline = QPainterPath();
        return;
    }
    m_paintPath = shapeGeometry->path();
    m_strokeOutline = QPainterPath();
    m_strokeDue = false;
    m_strokePen = QPen();
    // A pen of style Qt::NoPen outlines nothing (a text shape starts so): no stroke area, no
    // pen background in it, no wider box.
    const bool outlined = m_pen.style() != Qt::NoPen;
    const bool penPaints = outlined && m_pen.brush().style() != Qt::NoBrush;
    // A stroke area that neither the pen's brush nor its background fills is never drawn and
    // does not widen the box: an area without outline skips the costly stroking.
    const bool backgroundPaints =
        outlined && m_penBackground.style() != Qt::NoBrush && m_pen.widthF() > 0;
    QRectF strokeBox;
    if (!m_penBrush.usePenBrush && (penPaints || backgroundPaints)) {
        ZLineArrow *arrow = shapeGeometry->lineArrow();
        // The line's stroke as ZLineArrow::createStroke makes it without heads.
        const bool plain = shapeGeometry->isClosed() || !arrow ||
            (arrow->beginType() <= 0 && arrow->endType() <= 0);
        if (plain) {
            m_strokePen = m_pen;
            m_strokeDue = true;
            if (penPaints)
                strokeBox = zstroke::strokeBox(m_pen, m_paintPath);
        } else {
            arrow->createStroke(m_pen, shapeGeometry, &m_strokeOutline);
            strokeBox = m_strokeOutline.boundingRect();
        }
    }

    QRectF box = m_paintPath.boundingRect();
    if (m_penBrush.usePenBrush) {
        // Half the diagonal of the largest stamp (0.708 ~ 1 / sqrt 2) plus the position
        // jitter on either side.
        const double margin = (m_penBrush.sizeOffset * 0.5 + m_penBrush.brushSize) * 0.708 +
            m_penBrush.posOffset * 0.5;
        box.adjust(-margin, -margin, margin, margin);
    } else if (penPaints) {
        box = box.united(strokeBox);
    }
    m_bbxRect = box;
    setBbxOnSelf(box);
    // Without a box of its own the shape's box is that of its children, the painter's among
    // them.
    if (!m_painter && qFuzzyIsNull(box.x()) && qFuzzyIsNull(box.y()) && qFuzzyIsNull(box.width()) &&
        qFuzzyIsNull(box.height()))
        ensurePainter();
    else
        refreshPainter();
}

// ---- painting ---------------------------------------------------------------------------------

void ZStyleShape::draw(QPainter *painter, const QPainterPath &shapePath)
{
    if (!painter)
        return;
    const QPainterPath path = unsharedCopy(shapePath);
    const bool outlined = m_pen.widthF() > 0 && m_pen.style() != Qt::NoPen;
    const bool outlineFirst = m_outlineBelowFill && !m_penBrush.usePenBrush && outlined;
    if (outlineFirst)
        drawOutline(painter);
    painter->setPen(Qt::NoPen);
    if (!fillAsText(painter, geometry(), path.boundingRect(), m_background, m_brush)) {
        painter->setBrush(m_background);
        painter->drawPath(path);
        painter->setBrush(m_brush);
        painter->drawPath(path);
    }
    if (m_penBrush.usePenBrush) {
        drawPenBrush(this, painter, path);
        return;
    }
    if (!outlined || outlineFirst)
        return;
    drawOutline(painter);
}

void ZStyleShape::drawOutline(QPainter *painter)
{
    // A text's ring (a label's halo) in a PDF or an SVG: the letters' outline stroked by the
    // pen itself, the same area as the stroke's outline filled, in a fraction of its size.
    if (keepsText(painter) && qobject_cast<ZShapeText *>(geometry()) && m_pen.widthF() > 0 &&
        m_strokePen == m_pen) {
        painter->save();
        painter->setBrush(Qt::NoBrush);
        for (const QBrush &brush : { m_penBackground, m_pen.brush() }) {
            if (brush.style() == Qt::NoBrush)
                continue;
            QPen pen = m_pen;
            pen.setBrush(brush);
            painter->setPen(pen);
            painter->drawPath(m_paintPath);
        }
        painter->restore();
        return;
    }
    const QPainterPath outline = geometry() ? unsharedCopy(paintedStrokeOutline()) : QPainterPath();
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->fillPath(outline, m_penBackground);
    painter->fillPath(outline, m_pen.brush());
    painter->restore();
}

QPainterPath ZStyleShape::strokeOutline() const
{
    if (m_strokeDue)
        return QPainterPathStroker(m_strokePen).createStroke(m_paintPath);
    return m_strokeOutline;
}

const QPainterPath &ZStyleShape::paintedStrokeOutline()
{
    // Kept once painted: the painter paints again on every view step.
    if (m_strokeDue) {
        m_strokeOutline = QPainterPathStroker(m_strokePen).createStroke(m_paintPath);
        m_strokeDue = false;
    }
    return m_strokeOutline;
}

void ZStyleShape::setOutlineBelowFill(bool below)
{
    if (below == m_outlineBelowFill)
        return;
    m_outlineBelowFill = below;
    announceStroke();
}

void ZStyleShape::drawPenBrush(ZStyleShape *shape, QPainter *painter, const QPainterPath &path,
                               ZStampRandom *random)
{
    if (!shape)
        return;
    ZStampRandom own;
    zstyle::drawPenBrush(shape->penBrushSettings(), painter, path, random ? *random : own);
}

QImage ZStyleShape::tintStamp(const QImage &stamp, bool multiColoured, zstyle::TintCache &cache,
                              ZStampRandom &random) const
{
    return zstyle::tintStamp(m_penBrush, stamp, multiColoured, cache, random);
}

void ZStyleShape::onParentSymbolChanged()
{
    // Only a painter follows the symbol; one made later starts following then.
    ZSymbol *symbol = symbolParent();
    if (!symbol || !m_painter)
        return;
    connect(symbol, &ZSymbol::rotationZChanged, this, &ZStyleShape::updateView,
            Qt::UniqueConnection);
    connect(symbol, &QQuickItem::xChanged, this, &ZStyleShape::updateView, Qt::UniqueConnection);
    connect(symbol, &QQuickItem::yChanged, this, &ZStyleShape::updateView, Qt::UniqueConnection);
}

void ZStyleShape::updateView()
{
    m_forcedRepaint = false;
    refreshPainter();
    m_forcedRepaint = true;
}

void ZStyleShape::forceUpdateView()
{
    if (m_holdUpdates) {
        m_viewPending = true;
        return;
    }
    refreshPainter();
}

void ZStyleShape::onStrokeChanged()
{
    updateBBX();
}

void ZStyleShape::onStyleChanged()
{
    if (m_holdUpdates) {
        m_stylePending = true;
        return;
    }
    // Without the library (before start-up, after teardown) there is nowhere to collect.
    ZTemplateSource *library = ZTemplateSource::installed();
    if (m_collectStyle && library)
        library->collectUsedShapeStyle(this);
}

void ZStyleShape::onGeometryChanged()
{
    ZGeometry *shapeGeometry = geometry();
    if (!shapeGeometry)
        return;
    // Opening or closing the outline changes its stroke area (arrow heads only on open
    // lines), which painting reads from the last updateBBX().
    connect(shapeGeometry, &ZGeometry::shapeChanged, this, &ZStyleShape::onNeedUpdateBBX,
            Qt::UniqueConnection);
    // New arrows are a new style to report. The geometry announces them on itself just before
    // it raises the shape's arrowChanged(): following the geometry spares the shape a list of
    // connections as long as its many signals (a shape a geometry leaves undeleted may report
    // its unchanged style again, which changes nothing).
    connect(shapeGeometry, &ZGeometry::arrowChanged, this, &ZStyleShape::onStyleChanged,
            Qt::UniqueConnection);
    applyRenderTarget();
}

void ZStyleShape::applyRenderTarget()
{
    ZGeometry *shapeGeometry = geometry();
    if (!shapeGeometry || !m_painter)
        return;
    if (shapeGeometry->useGLPainter()) {
        m_painter->setRenderTarget(QQuickPaintedItem::FramebufferObject);
        m_painter->setPerformanceHint(QQuickPaintedItem::FastFBOResizing, true);
        m_painter->setAntialiasing(true);
    } else {
        m_painter->setRenderTarget(QQuickPaintedItem::Image);
        m_painter->setPerformanceHint(QQuickPaintedItem::FastFBOResizing, false);
    }
}

#include "geo/MapStage/ZMapStage.h"

#include "document/ZDefaultNames.h"
#include "document/ZDocument.h"
#include "document/ZPageMemberStates.h"
#include "document/ZPropertyEditState.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/storage/ZValueString.h"
#include "editing/ZDesigner.h"
#include "geo/MapStage/ZGeoImageExport.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapLabels.h"
#include "geo/MapStage/ZMapPointLayer.h"
#include "geo/ZSpatialReference.h"
#include "runtime/Globals.h"
#include "runtime/ZFinite.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include "geo/ZGeodataCalls.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

bool hasZeroSide(const QRectF &extent)
{
    return extent.width() == 0 || extent.height() == 0;
}

// The object name that marks a visual whose symbol keeps its page size on a map.
const QString kKeepsPageSize = QStringLiteral("ZMapKeepsPageSize");

// The world of a geographic reference, in degrees.
constexpr double kWorldWidth = 360;
constexpr double kWorldHeight = 180;

// rect with the given absolute size about the same centre, keeping the signs of its sides.
// Whether extent a shown on content of size contentA maps a stage point to the same projected
// point as extent b on contentB, both contents being centred alike: the same units per stage
// unit and the same centre, to within rounding.
bool sameMapping(const QRectF &a, const QSizeF &contentA, const QRectF &b, const QSizeF &contentB)
{
    constexpr double kRounding = 1e-9;
    const double ax = a.width() / contentA.width();
    const double ay = a.height() / contentA.height();
    const double bx = b.width() / contentB.width();
    const double by = b.height() / contentB.height();
    return std::fabs(ax - bx) <= kRounding * std::fabs(ax) &&
        std::fabs(ay - by) <= kRounding * std::fabs(ay) &&
        std::fabs(a.center().x() - b.center().x()) <= kRounding * std::fabs(a.width()) &&
        std::fabs(a.center().y() - b.center().y()) <= kRounding * std::fabs(a.height());
}

QRectF resizedAboutCentre(const QRectF &rect, double width, double height)
{
    const QPointF centre = rect.center();
    const double w = std::copysign(width, rect.width());
    const double h = std::copysign(height, rect.height());
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

// The area of use of reference in degrees. A reference read from WKT 1 carries none of its
// own; the EPSG code it names has one.
bool areaOfUse(OGRSpatialReferenceH reference, double &west, double &south, double &east,
               double &north)
{
    const char *name = nullptr;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    bool found = OSRGetAreaOfUse(reference, &west, &south, &east, &north, &name);
    const char *authority = OSRGetAuthorityName(reference, nullptr);
    const char *code = OSRGetAuthorityCode(reference, nullptr);
    if (!found && authority && code &&
        QByteArray(authority).compare("EPSG", Qt::CaseInsensitive) == 0) {
        bool number = false;
        const int epsg = QByteArray(code).toInt(&number);
        OGRSpatialReferenceH named = number ? OSRNewSpatialReference(nullptr) : nullptr;
        if (named && OSRImportFromEPSG(named, epsg) == OGRERR_NONE)
            found = OSRGetAreaOfUse(named, &west, &south, &east, &north, &name);
        if (named)
            OSRDestroySpatialReference(named);
    }
    CPLPopErrorHandler();
    // An area across the 180th meridian has its west east of its east: the whole band then.
    if (found && west > east) {
        west = -180;
        east = 180;
    }
    return found;
}

// The shift that brings the interval [low, low + length] inside [-bound, bound]; length is at
// most 2 * bound.
double shiftInside(double low, double length, double bound)
{
    if (low < -bound)
        return -bound - low;
    if (low + length > bound)
        return bound - (low + length);
    return 0;
}

// Transforms point in place; false, with point unchanged, when there is no transformation or
// GDAL cannot transform it. GDAL's messages stay quiet: a point outside the projection's
// domain is an ordinary outcome here.
bool transformPoint(OGRCoordinateTransformationH transformation, QPointF &point)
{
    if (!transformation)
        return false;
    double x = point.x();
    double y = point.y();
    double z = 0;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    const bool ok = OCTTransform(transformation, 1, &x, &y, &z) > 0;
    CPLPopErrorHandler();
    if (!ok || !std::isfinite(x) || !std::isfinite(y))
        return false;
    point = QPointF(x, y);
    return true;
}

} // namespace

struct ZMapStage::Placement
{
    enum Kind {
        // A child of the stage on its projected rectangle.
        Rectangle,
        // A symbol that keeps its page size: its centre on a projected point.
        Anchor,
        // A symbol in a group: its centre on a projected point, its size scaled with the map.
        Scaled,
        // A group holding symbols that keep their page size: its symbols one by one.
        Group
    };
    QPointer<ZSymbol> symbol;
    // The page the symbol was on.
    QPointer<ZPage> page;
    Kind kind = Rectangle;
    QRectF projected;
    QPointF anchor;
    // A label's centre minus its point, in its page's units: the point is the anchor.
    QPointF offset;
    QList<Placement> children;
};

struct ZMapStage::Places
{
    QList<Placement> list;
    // Stage units per projected unit along x and y.
    QSizeF scale;
};

ZMapStage::ZMapStage()
    : ZStage(), m_mapMargins(30, 30, 30, 30), m_marginColor(Qt::white),
      m_mapDecoration(new ZMapDecoration(this))
{
    ZNamable::setName(ZDefaultNames::word(ZDefaultNames::Kind::MapSheet));
    announceScaleChanges();
}

ZMapStage::ZMapStage(const QRectF &extent, const QString &wkt)
    : ZStage(), m_spatialPosition(zIsFinite(extent) ? extent : QRectF()),
      m_mapDecoration(new ZMapDecoration(this))
{
    ZNamable::setName(ZDefaultNames::word(ZDefaultNames::Kind::MapSheet));
    announceScaleChanges();
    setSpatialReference(wkt);
}

void ZMapStage::announceScaleChanges()
{
    // Labels hidden for an earlier label get room when that one's group goes (removed, an
    // import undone): the sheet's labels are laid out again once the changes of one turn of
    // the event loop are done.
    // So are they when the grids change, whose labels they give way to.
    const auto layoutLater = [this] {
        if (m_labelLayoutPending)
            return;
        m_labelLayoutPending = true;
        QTimer::singleShot(0, this, [this] {
            m_labelLayoutPending = false;
            if (!m_labelLayoutHeld)
                ZMapLabels::layout(this);
        });
    };
    connect(this, &ZPage::symbolChildrenChanged, this, layoutLater);
    if (m_mapDecoration) {
        connect(m_mapDecoration, &ZMapDecoration::mapGridChanged, this, layoutLater);
        connect(m_mapDecoration, &ZMapDecoration::gridStyleChanged, this, layoutLater);
    }
    connect(this, &QQuickItem::widthChanged, this, &ZMapStage::spatialScaleChanged);
    connect(this, &QQuickItem::heightChanged, this, &ZMapStage::spatialScaleChanged);
    connect(this, &ZMapStage::spatialPositionChanged, this, &ZMapStage::spatialScaleChanged);
    connect(this, &ZMapStage::mapMarginsChanged, this, &ZMapStage::spatialScaleChanged);
}

ZMapStage::~ZMapStage()
{
    // The page's destructor removes the symbols after this part of the object is gone: the
    // label layout must not hear of it.
    disconnect(this, &ZPage::symbolChildrenChanged, this, nullptr);
    releaseReferences();
    delete m_mapDecoration;
    m_mapDecoration = nullptr;
}

void ZMapStage::releaseReferences()
{
    if (m_geographicToProjected)
        OCTDestroyCoordinateTransformation(m_geographicToProjected);
    if (m_projectedToGeographic)
        OCTDestroyCoordinateTransformation(m_projectedToGeographic);
    if (m_geographicReference)
        OSRDestroySpatialReference(m_geographicReference);
    if (m_projectedReference)
        OSRDestroySpatialReference(m_projectedReference);
    m_geographicToProjected = nullptr;
    m_projectedToGeographic = nullptr;
    m_geographicReference = nullptr;
    m_projectedReference = nullptr;
}

void ZMapStage::setSpatialReference(const QString &wkt)
{
    if (wkt == m_spatialReference)
        return;
    releaseReferences();
    m_spatialReference = wkt;
    m_projectedReference = zekraNewSpatialReference(wkt);
    if (m_projectedReference)
        m_geographicReference = zekraNewGeographicReference(m_projectedReference);
    if (m_geographicReference) {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        m_geographicToProjected =
            OCTNewCoordinateTransformation(m_geographicReference, m_projectedReference);
        m_projectedToGeographic =
            OCTNewCoordinateTransformation(m_projectedReference, m_geographicReference);
        CPLPopErrorHandler();
    }
    emit spatialReferenceChanged();
}

bool ZMapStage::contentIsPositive(const QSizeF &stageSize) const
{
    return stageSize.width() - m_mapMargins.left() - m_mapMargins.right() > 0 &&
        stageSize.height() - m_mapMargins.top() - m_mapMargins.bottom() > 0;
}

QSizeF ZMapStage::contentSize(const QSizeF &stageSize) const
{
    return QSizeF(stageSize.width() - m_mapMargins.left() - m_mapMargins.right(),
                  stageSize.height() - m_mapMargins.top() - m_mapMargins.bottom());
}

void ZMapStage::setKeepsPageSize(QQuickItem *visual, bool keep)
{
    if (visual)
        visual->setObjectName(keep ? kKeepsPageSize : QString());
}

bool ZMapStage::keepsPageSize(const ZSymbol *symbol)
{
    const ZSymbolVisual *visual = symbol ? symbol->visual() : nullptr;
    return visual && visual->objectName() == kKeepsPageSize;
}

namespace {

// A group whose symbols the stage places one by one: a plain group page (no stage, no blender,
// whose own box is then that of its symbols) holding a symbol that keeps its page size.
ZPage *groupToWalk(const ZSymbol *symbol)
{
    auto *page = qobject_cast<ZPage *>(symbol->visual());
    if (!page || qobject_cast<ZStage *>(page) || !page->guidBlender().isEmpty())
        return nullptr;
    const QList<ZSymbol *> children = page->symbolChildren();
    for (const ZSymbol *child : children) {
        if (ZMapStage::keepsPageSize(child) || groupToWalk(child))
            return page;
    }
    return nullptr;
}

} // namespace

void ZMapStage::collectPlaces(ZPage *page, bool nested, QList<Placement> &out) const
{
    const QList<ZSymbol *> children = page->symbolChildren();
    // The page's label style, read at its first label.
    std::unique_ptr<ZMapLabelStyle> labelStyle;
    for (ZSymbol *symbol : children) {
        // A point layer keeps its points' projected places itself and draws them where they
        // fall; its symbol stays at the origin.
        if (ZMapPointLayers::layerOf(symbol))
            continue;
        Placement place;
        place.symbol = symbol;
        place.page = page;
        const QRectF rect = symbol->editorRectOnParent();
        const QPointF centre = page == this ? rect.center() : page->mapToItem(this, rect.center());
        if (keepsPageSize(symbol)) {
            place.kind = Placement::Anchor;
            if (ZMapLabels::isLabel(symbol)) {
                if (!labelStyle)
                    labelStyle.reset(new ZMapLabelStyle(ZMapLabels::style(page)));
                place.offset = ZMapLabels::centreOffset(symbol, *labelStyle);
            }
            const QPointF point = rect.center() - place.offset;
            place.anchor = stage2Spatial(page == this ? point : page->mapToItem(this, point));
        } else if (ZPage *group = groupToWalk(symbol)) {
            place.kind = Placement::Group;
            collectPlaces(group, true, place.children);
        } else if (nested) {
            place.kind = Placement::Scaled;
            place.anchor = stage2Spatial(centre);
        } else {
            place.projected = stage2SpatialRect(rect);
        }
        out.append(place);
    }
}

ZMapStage::Places ZMapStage::projectedPlaces() const
{
    Places places;
    const QSizeF content = contentSize(size());
    places.scale = QSizeF(content.width() / m_spatialPosition.width(),
                          content.height() / m_spatialPosition.height());
    collectPlaces(const_cast<ZMapStage *>(this), false, places.list);
    return places;
}

void ZMapStage::placeAtProjected(const Places &places)
{
    const QSizeF content = contentSize(size());
    const QSizeF scale(content.width() / m_spatialPosition.width(),
                       content.height() / m_spatialPosition.height());
    placeAll(places.list,
             QSizeF(std::fabs(scale.width() / places.scale.width()),
                    std::fabs(scale.height() / places.scale.height())));
    ZMapLabels::layout(this);
}

void ZMapStage::placeAll(const QList<Placement> &list, const QSizeF &factor)
{
    for (const Placement &place : list) {
        ZSymbol *symbol = place.symbol.data();
        ZPage *page = place.page.data();
        if (!symbol || !page || symbol->page() != page)
            continue;
        if (place.kind == Placement::Group) {
            placeAll(place.children, factor);
            continue;
        }
        QPointF target;
        if (place.kind == Placement::Rectangle) {
            const QRectF rect = spatial2StageRect(place.projected);
            if (!zIsFinite(rect))
                continue;
            // The visual takes the new size where it stands; moving the symbol then puts the
            // centre on the target's. This holds for rotated symbols too, whose rectangle on
            // the stage is their unrotated box about the rotated centre.
            const QRectF self = symbol->editorRectOnSelf();
            symbol->adjustEditorRectOnSelf(QRectF(self.topLeft(), rect.size()), false);
            target = rect.center();
        } else {
            const QPointF onStage = spatial2Stage(place.anchor);
            target = (page == this ? onStage : page->mapFromItem(this, onStage)) + place.offset;
            if (place.kind == Placement::Scaled && (factor.width() != 1 || factor.height() != 1)) {
                const QRectF self = symbol->editorRectOnSelf();
                const QSizeF scaled(self.width() * factor.width(), self.height() * factor.height());
                if (!std::isfinite(scaled.width()) || !std::isfinite(scaled.height()))
                    continue;
                symbol->adjustEditorRectOnSelf(QRectF(self.topLeft(), scaled), false);
            }
        }
        const QPointF now = symbol->editorRectOnParent().center();
        if (zIsFinite(now) && zIsFinite(target))
            symbol->setPosition(symbol->position() + target - now);
    }
}

QRectF ZMapStage::fitExtent(const QRectF &rect, const QSizeF &content) const
{
    QRectF extent = rect;
    const double cw = content.width();
    const double ch = content.height();
    double width = std::fabs(extent.width());
    double height = std::fabs(extent.height());
    const bool positive = cw > 0 && ch > 0;
    if (positive) {
        // One scale: the larger of the two, so nothing the rectangle asked to show is lost.
        const double scale = std::max(width / cw, height / ch);
        width = scale * cw;
        height = scale * ch;
        if (width != std::fabs(extent.width()) || height != std::fabs(extent.height()))
            extent = resizedAboutCentre(extent, width, height);
    }
    if (!isGeographic())
        return extent;
    // Inside the world: shrink about the centre (at one scale where there is one), then move.
    double shrink = 1;
    if (positive) {
        shrink = std::min({ 1.0, kWorldWidth / width, kWorldHeight / height });
        width *= shrink;
        height *= shrink;
    } else {
        width = std::min(width, kWorldWidth);
        height = std::min(height, kWorldHeight);
    }
    if (width != std::fabs(extent.width()) || height != std::fabs(extent.height()))
        extent = resizedAboutCentre(extent, width, height);
    const double left = std::min(extent.left(), extent.right());
    const double bottom = std::min(extent.top(), extent.bottom());
    extent.translate(shiftInside(left, width, kWorldWidth / 2),
                     shiftInside(bottom, height, kWorldHeight / 2));
    return extent;
}

QRectF ZMapStage::fittedExtent(const QRectF &rect) const
{
    if (!zIsFinite(rect) || hasZeroSide(rect))
        return QRectF();
    const QRectF extent = fitExtent(rect, contentSize(size()));
    if (!zIsFinite(extent) || hasZeroSide(extent))
        return QRectF();
    // An extent that fits already (one this sheet fitted, given back by an undo) stays as it
    // is: fitting it again only rounds its last digits differently, and a step undone and
    // redone must give back the very numbers.
    const double size = std::max(std::fabs(rect.width()), std::fabs(rect.height()));
    const auto same = [size](double a, double b) {
        return std::fabs(a - b) <= 1e-12 * std::max({ size, std::fabs(a), std::fabs(b) });
    };
    if (same(extent.x(), rect.x()) && same(extent.y(), rect.y()) &&
        same(extent.width(), rect.width()) && same(extent.height(), rect.height()))
        return rect;
    return extent;
}

bool ZMapStage::isGeographic() const
{
    return m_projectedReference && OSRIsGeographic(m_projectedReference);
}

QRectF ZMapStage::rescaledExtent(const QSizeF &oldContent, const QSizeF &content) const
{
    const QRectF &e = m_spatialPosition;
    if (hasZeroSide(e) || !(content.width() > 0 && content.height() > 0))
        return e;
    if (!(oldContent.width() > 0 && oldContent.height() > 0))
        return fitExtent(e, content);
    const double scale = std::max(std::fabs(e.width()) / oldContent.width(),
                                  std::fabs(e.height()) / oldContent.height());
    return fitExtent(resizedAboutCentre(e, scale * content.width(), scale * content.height()),
                     content);
}

QRectF ZMapStage::referenceExtent() const
{
    const QSizeF content = contentSize(size());
    if (isGeographic())
        return fitExtent(QRectF(-kWorldWidth / 2, kWorldHeight / 2, kWorldWidth, -kWorldHeight),
                         content);
    double west = 0;
    double south = 0;
    double east = 0;
    double north = 0;
    if (!m_projectedReference || !m_geographicToProjected ||
        !areaOfUse(m_projectedReference, west, south, east, north) || !(east > west) ||
        !(north > south))
        return QRectF();
    // The projected bounds of the area's edges, sampled, since a projection bends them.
    constexpr int kSteps = 16;
    QRectF bounds;
    bool any = false;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = double(i) / kSteps;
        const QPointF edges[] = { { west + t * (east - west), south },
                                  { west + t * (east - west), north },
                                  { west, south + t * (north - south) },
                                  { east, south + t * (north - south) } };
        for (QPointF point : edges) {
            if (!transformPoint(m_geographicToProjected, point))
                continue;
            if (!any) {
                bounds = QRectF(point.x(), point.y(), 0, 0);
                any = true;
            } else {
                bounds.setLeft(std::min(bounds.left(), point.x()));
                bounds.setRight(std::max(bounds.right(), point.x()));
                bounds.setTop(std::min(bounds.top(), point.y()));
                bounds.setBottom(std::max(bounds.bottom(), point.y()));
            }
        }
    }
    if (!any || bounds.width() <= 0 || bounds.height() <= 0)
        return QRectF();
    // North up: the northern edge at the top.
    return fitExtent(QRectF(bounds.left(), bounds.bottom(), bounds.width(), -bounds.height()),
                     content);
}

void ZMapStage::storeExtent(const QRectF &extent)
{
    const QRectF old = m_spatialPosition;
    m_spatialPosition = extent;
    if (extent.x() == old.x() && extent.y() == old.y() && extent.width() == old.width() &&
        extent.height() == old.height())
        return;
    emit spatialPositionChanged();
    if (old.width() != extent.width())
        emit spatialWidthChanged();
    if (old.height() != extent.height())
        emit spatialHeightChanged();
}

void ZMapStage::setSpatialPosition(const QRectF &rect)
{
    const QRectF extent = fittedExtent(rect);
    // Compared exactly: QRectF's own comparison takes numbers a few units in the last place
    // apart as equal, and an undo that gives back the very numbers would be refused.
    const QRectF &now = m_spatialPosition;
    if (extent.isNull() ||
        (extent.x() == now.x() && extent.y() == now.y() && extent.width() == now.width() &&
         extent.height() == now.height()))
        return;
    // Children follow their projected places only where both mappings are defined; otherwise
    // their places on the stage are all that is known, and they keep them.
    const bool replace = contentIsPositive(size()) && !hasZeroSide(m_spatialPosition);
    const Places places = replace ? projectedPlaces() : Places();
    storeExtent(extent);
    if (replace)
        placeAtProjected(places);
}

bool ZMapStage::acceptsMapMargin(double margin) const
{
    if (!std::isfinite(margin))
        return false;
    // A stage without a size yet (a template being made) takes any margin.
    if (!(width() > 0 && height() > 0))
        return true;
    return width() - 2 * margin > 0 && height() - 2 * margin > 0;
}

void ZMapStage::setMapMargin(double margin)
{
    if (!acceptsMapMargin(margin)) {
        qWarning() << "ZMapStage: a margin of" << margin << "leaves no map area on a stage of"
                   << width() << "x" << height() << "- refused";
        return;
    }
    applyMapMargin(margin, true);
}

void ZMapStage::restoreMapMargin(double margin)
{
    applyMapMargin(margin, false);
}

void ZMapStage::applyMapMargin(double margin, bool followPlaces)
{
    if (!std::isfinite(margin) || margin == m_mapMargins.left())
        return;
    const QSizeF oldContent = contentSize(size());
    const QRectF old = m_spatialPosition;
    const bool placed = followPlaces && contentIsPositive(size()) && !hasZeroSide(old);
    const Places places = placed ? projectedPlaces() : Places();
    m_mapMargins = QMarginsF(margin, margin, margin, margin);
    // Equal margins keep the content's centre where it was: with the scale and the centre of
    // the extent kept, every stage point shows the same projected point as before and the
    // children stay. Where the extent has to be fitted into the world (another scale, another
    // centre) the map moves under them, and they follow their projected places.
    const QSizeF content = contentSize(size());
    storeExtent(rescaledExtent(oldContent, content));
    if (placed && contentIsPositive(size()) &&
        !sameMapping(old, oldContent, m_spatialPosition, content))
        placeAtProjected(places);
    else
        ZMapLabels::layout(this);
    emit mapMarginsChanged();
}

void ZMapStage::setMarginColor(const QColor &color)
{
    if (color == m_marginColor)
        return;
    m_marginColor = color;
    emit mapMarginsChanged();
}

QRectF ZMapStage::mapContentRect() const
{
    return QRectF(m_mapMargins.left(), m_mapMargins.top(),
                  width() - m_mapMargins.left() - m_mapMargins.right(),
                  height() - m_mapMargins.top() - m_mapMargins.bottom());
}

QPointF ZMapStage::stage2Spatial(const QPointF &point) const
{
    if (!contentIsPositive(size()))
        return QPointF(0, 0);
    const QRectF content = mapContentRect();
    const QRectF &e = m_spatialPosition;
    return QPointF(e.x() + (point.x() - content.x()) * e.width() / content.width(),
                   e.y() + (point.y() - content.y()) * e.height() / content.height());
}

void ZMapStage::stage2Spatial(QList<QPointF> &points) const
{
    if (!contentIsPositive(size()))
        return;
    for (QPointF &point : points)
        point = stage2Spatial(point);
}

QPointF ZMapStage::spatial2Stage(const QPointF &point) const
{
    const QRectF &e = m_spatialPosition;
    if (hasZeroSide(e))
        return QPointF(0, 0);
    const QRectF content = mapContentRect();
    return QPointF(content.x() + (point.x() - e.x()) * content.width() / e.width(),
                   content.y() + (point.y() - e.y()) * content.height() / e.height());
}

void ZMapStage::spatial2Stage(QList<QPointF> &points) const
{
    if (hasZeroSide(m_spatialPosition))
        return;
    for (QPointF &point : points)
        point = spatial2Stage(point);
}

QRectF ZMapStage::stage2SpatialRect(const QRectF &rect) const
{
    return QRectF(stage2Spatial(rect.topLeft()), stage2Spatial(rect.bottomRight()));
}

QRectF ZMapStage::spatial2StageRect(const QRectF &rect) const
{
    return QRectF(spatial2Stage(rect.topLeft()), spatial2Stage(rect.bottomRight()));
}

bool ZMapStage::geog2spatial(const QPointF &geographic, QPointF &out) const
{
    out = geographic;
    return transformPoint(m_geographicToProjected, out);
}

bool ZMapStage::spatial2geog(const QPointF &projected, QPointF &out) const
{
    out = projected;
    return transformPoint(m_projectedToGeographic, out);
}

bool ZMapStage::geog2Stage(const QPointF &geographic, QPointF &out) const
{
    out = geographic;
    QPointF projected = geographic;
    if (!transformPoint(m_geographicToProjected, projected))
        return false;
    out = spatial2Stage(projected);
    return true;
}

bool ZMapStage::stage2Geo(const QPointF &stagePoint, QPointF &out) const
{
    out = stage2Spatial(stagePoint);
    return transformPoint(m_projectedToGeographic, out);
}

ZGeoExtent ZMapStage::geoExtent() const
{
    // Start marks that any real longitude or latitude replaces.
    constexpr double kMark = 1000;
    double west = kMark;
    double east = -kMark;
    double south = kMark;
    double north = -kMark;
    const QRectF &e = m_spatialPosition;
    QPointF corner = e.topLeft();
    if (transformPoint(m_projectedToGeographic, corner)) {
        west = std::min(kMark, corner.x());
        east = std::max(-kMark, corner.x());
        south = std::min(kMark, corner.y());
        north = std::max(-kMark, corner.y());
    }
    corner = QPointF(e.x() + e.width(), e.y() + e.height());
    if (transformPoint(m_projectedToGeographic, corner)) {
        east = corner.x();
        // The opposite corner lies west of the first: the extent crosses the 180th meridian.
        if (west < kMark && west > corner.x()) {
            west = -180;
            east = 180;
        }
        south = std::min(south, corner.y());
        north = std::max(north, corner.y());
    }
    if (west == kMark)
        west = -180;
    if (east == -kMark)
        east = 180;
    if (south == kMark)
        south = -90;
    if (north == -kMark)
        north = 90;
    ZGeoExtent extent;
    extent.west = qBound(-180.0, west, 180.0);
    extent.east = qBound(-180.0, east, 180.0);
    extent.south = qBound(-90.0, south, 90.0);
    extent.north = qBound(-90.0, north, 90.0);
    if (qFuzzyCompare(extent.west, extent.east)) {
        extent.west = -180;
        extent.east = 180;
    }
    if (qFuzzyCompare(extent.south, extent.north)) {
        extent.south = -90;
        extent.north = 90;
    }
    return extent;
}

double ZMapStage::spatialScale() const
{
    const double dpi = g_document ? g_document->dpi() : 96.0;
    // Stage units in one metre.
    const double d = dpi * 100 / 2.54;
    return stage2Spatial(QPointF(d, d)).x() - stage2Spatial(QPointF(0, 0)).x();
}

double ZMapStage::kilometresPerCentimetre() const
{
    if (!isProjectedInMetres())
        return 0.0;
    const double kilometres = std::abs(spatialScale()) / 100000;
    return std::isfinite(kilometres) ? kilometres : 0.0;
}

bool ZMapStage::isProjectedInMetres() const
{
    return m_projectedReference && OSRIsProjected(m_projectedReference) &&
        OSRGetLinearUnits(m_projectedReference, nullptr) == 1.0;
}

double ZMapStage::northDirection(const QPointF &point) const
{
    QPointF g = point;
    transformPoint(m_projectedToGeographic, g);
    g.ry() += 0.01;
    QPointF q = g;
    transformPoint(m_geographicToProjected, q);
    return std::atan2(q.x() - point.x(), q.y() - point.y()) * 180 / 3.1415926535897;
}

double ZMapStage::computeSpatialLength(QList<QPointF> &points) const
{
    stage2Spatial(points);
    double length = 0;
    for (int i = 1; i < points.size(); ++i)
        length += std::hypot(points.at(i).x() - points.at(i - 1).x(),
                             points.at(i).y() - points.at(i - 1).y());
    return length;
}

double ZMapStage::computeSpatialLength(const QPointF &from, const QPointF &to) const
{
    const QPointF a = stage2Spatial(from);
    const QPointF b = stage2Spatial(to);
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

double ZMapStage::computeSpatialArea(QList<QPointF> &points) const
{
    return points.size() >= 3 ? -1.0 : 0.0;
}

QString ZMapStage::getDFMLabel(double degrees) const
{
    if (!std::isfinite(degrees))
        return QString();
    const double value = std::fabs(degrees);
    // Beyond this the value has no seconds worth showing, and whole seconds would not fit.
    if (value >= 1e12)
        return tr("%1degree").arg(QString::number(value, 'g', 6));
    // Whole seconds; carrying falls out of splitting the rounded total.
    const qint64 seconds = qRound64(value * 3600);
    const qint64 whole = seconds / 3600;
    const qint64 minute = seconds % 3600 / 60;
    const qint64 second = seconds % 60;
    if (minute == 0 && second == 0)
        return tr("%1degree").arg(QString::number(double(whole), 'g', 6));
    return tr("%1degree%2minute%3second")
        .arg(QString::number(whole), QString::number(minute), QString::number(second));
}

QString ZMapStage::getDFMLabel(double degrees, DFMAxis axis) const
{
    if (!std::isfinite(degrees))
        return QString();
    const double value = std::fabs(degrees);
    QString text;
    char hemisphere = 0;
    if (value >= 1e12) {
        text = QString::number(value, 'g', 6) + QChar(0x00B0);
        hemisphere = degrees > 0 ? 1 : -1;
    } else {
        // Hundredths of a second; carrying falls out of splitting the rounded total.
        constexpr qint64 kPerDegree = 360000;
        const qint64 total = qRound64(value * kPerDegree);
        const qint64 whole = total / kPerDegree;
        const qint64 minute = total % kPerDegree / 6000;
        const qint64 hundredths = total % 6000;
        text = QString::number(whole) + QChar(0x00B0);
        if (minute != 0 || hundredths != 0)
            text += QString::number(minute) + QChar(0x2032);
        if (hundredths != 0) {
            QString seconds = QString::number(hundredths / 100);
            if (hundredths % 100 != 0) {
                seconds += QLatin1Char('.') +
                    QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
                while (seconds.endsWith(QLatin1Char('0')))
                    seconds.chop(1);
            }
            text += seconds + QChar(0x2033);
        }
        const bool onDividingLine =
            total == 0 || (axis == DFMAxis::Longitude && total == 180 * kPerDegree);
        if (!onDividingLine)
            hemisphere = degrees > 0 ? 1 : -1;
    }
    if (hemisphere == 0)
        return text;
    if (axis == DFMAxis::Longitude)
        return text + QLatin1Char(hemisphere > 0 ? 'E' : 'W');
    return text + QLatin1Char(hemisphere > 0 ? 'N' : 'S');
}

void ZMapStage::zoomMapAt(double factor, const QPointF &at)
{
    if (factor == 0 || !std::isfinite(factor) || !zIsFinite(at))
        return;
    const double f = std::fabs(factor);
    const QRectF &e = m_spatialPosition;
    setSpatialPosition(QRectF(at.x() - (at.x() - e.x()) / f, at.y() - (at.y() - e.y()) / f,
                              e.width() / f, e.height() / f));
}

bool ZMapStage::exportToGeoImage(const QString &file, double dpi)
{
    return zekraExportGeoImage(this, file, {}, dpi);
}

bool ZMapStage::exportGeoImage(const QUrl &url, double dpi)
{
    if (!url.isLocalFile())
        return false;
    QPointer<ZMapStage> self(this);
    return zekraExportGeoImageAt(this, url.toLocalFile(), dpi,
                                 [self, url](bool written, const QString &message) {
                                     if (self)
                                         emit self->geoImageExported(url, written, message);
                                 });
}

QSize ZMapStage::geoImageSize(double dpi) const
{
    return zekraGeoImageSize(this, dpi);
}

double ZMapStage::geoImageSourceDpi() const
{
    return zekraGeoImageSourceDpi(this);
}

QRectF ZMapStage::editorRect() const
{
    return QRectF(x(), y(), width(), height());
}

void ZMapStage::adjustEditorRect(const QRectF &rect, bool editing)
{
    Q_UNUSED(editing)
    if (!zIsFinite(rect))
        return;
    const QSizeF oldContent = contentSize(size());
    const bool replace = contentIsPositive(size()) && contentIsPositive(rect.size()) &&
        !hasZeroSide(m_spatialPosition);
    const Places places = replace ? projectedPlaces() : Places();
    setPosition(rect.topLeft());
    setSize(rect.size());
    storeExtent(rescaledExtent(oldContent, contentSize(size())));
    if (replace)
        placeAtProjected(places);
    emit editorRectChanged();
}

bool ZMapStage::onSerialize(QJsonObject &json, bool load)
{
    if (!ZStage::onSerialize(json, load))
        return false;
    if (!load) {
        // A sheet is shown by its symbol and is never a page of the document, whatever index
        // a loaded stage read (a stage reads a saved -2 as -1 and -1 as 0): it is written as
        // such, so that every save of the sheet writes the same index.
        json.insert(QStringLiteral("index"), -2);
        json.insert(QStringLiteral("mapMargin"), m_mapMargins.left());
        json.insert(QStringLiteral("spatialRefInfo"), m_spatialReference);
        json.insert(QStringLiteral("spatialPosition"), zss::rectToString(m_spatialPosition));
        json.insert(QStringLiteral("marginColor"), zss::colorToJson(m_marginColor));
        // While the sheet is entered the page view moves and scales the stage to show it; its
        // place in its symbol is what the document keeps.
        QPointF position;
        double scale = 1.0;
        double rotation = 0.0;
        if (g_designer && g_designer->symbolStagePlace(this, position, scale, rotation)) {
            const QString key = QStringLiteral("item_attributes");
            QJsonObject item = json.value(key).toObject();
            item.insert(QStringLiteral("x"), position.x());
            item.insert(QStringLiteral("y"), position.y());
            item.insert(QStringLiteral("scale"), scale);
            item.insert(QStringLiteral("rotation"), rotation);
            json.insert(key, item);
        }
        return m_mapDecoration->onSerialize(json, false);
    }

    // The saved margin belongs to the children's saved places: they stay where they are.
    const QJsonValue margin = json.value(QStringLiteral("mapMargin"));
    if (margin.isDouble())
        applyMapMargin(margin.toDouble(), false);
    const QJsonValue reference = json.value(QStringLiteral("spatialRefInfo"));
    if (reference.isString())
        setSpatialReference(reference.toString());
    const QJsonValue position = json.value(QStringLiteral("spatialPosition"));
    if (position.isString()) {
        const QVariant value = zss::stringToVariant(position.toString());
        QRectF extent = value.userType() == QMetaType::QRectF ? value.toRectF() : QRectF();
        if (!zIsFinite(extent))
            extent = QRectF();
        // A saved extent belongs to the children's saved places: they stay where they are.
        const QRectF old = m_spatialPosition;
        m_spatialPosition = extent;
        if (extent != old) {
            emit spatialPositionChanged();
            if (old.width() != extent.width())
                emit spatialWidthChanged();
            if (old.height() != extent.height())
                emit spatialHeightChanged();
        }
        // An extent the map cannot have is mended: one without area gives way to the
        // reference's own area; one of two scales, or beyond the world, to its fitted extent,
        // the children following from their saved places to their projected ones.
        if (contentIsPositive(size())) {
            if (hasZeroSide(extent)) {
                const QRectF area = referenceExtent();
                if (zIsFinite(area) && !hasZeroSide(area))
                    storeExtent(area);
            } else {
                const QRectF fitted = fittedExtent(extent);
                if (!fitted.isNull() && fitted != extent) {
                    const Places places = projectedPlaces();
                    storeExtent(fitted);
                    placeAtProjected(places);
                }
            }
        }
    }
    const QJsonValue color = json.value(QStringLiteral("marginColor"));
    if (color.isString()) {
        const QVariant value = zss::stringToVariant(color.toString());
        setMarginColor(value.userType() == QMetaType::QColor ? value.value<QColor>() : QColor());
    }
    // Which labels show is not saved: it follows from the sheet as loaded, its grids (whose
    // labels the point labels give way to) included.
    const bool loaded = m_mapDecoration->onSerialize(json, true);
    ZMapLabels::layout(this);
    return loaded;
}

namespace {

// The sheet's extent and its members' places before and after an edit of its extent or margin.
// Setting either re-places the members by projecting them again, which rounds differently on
// the way back: undo gives back the places kept before the edit, and every redo after the first
// the places its first redo made, so no number drifts however often the step is taken.
class ZSheetFitEditState : public ZPropertyEditState
{
public:
    explicit ZSheetFitEditState(ZMapStage *sheet)
        : m_sheet(sheet), m_marginBefore(sheet->mapMargin())
    {
        m_before = statesOf(sheet);
    }

    void redone(bool first) override
    {
        if (first || !m_afterKept) {
            if (m_sheet) {
                m_after = statesOf(m_sheet);
                m_marginAfter = m_sheet->mapMargin();
            }
            m_afterKept = true;
        } else {
            restoreMargin(m_marginAfter);
            m_after.restore();
        }
    }
    // The margin comes back even where the sheet's setter would refuse it now (the sheet was
    // resized after the margin was set, so that it leaves no map area on the current size).
    void undone() override
    {
        restoreMargin(m_marginBefore);
        m_before.restore();
    }
    void merged(const ZPropertyEditState &newer) override
    {
        if (const auto *other = dynamic_cast<const ZSheetFitEditState *>(&newer)) {
            m_after = other->m_after;
            m_marginAfter = other->m_marginAfter;
            m_afterKept = other->m_afterKept;
        }
    }

private:
    static ZPageMemberStates statesOf(ZMapStage *sheet)
    {
        ZPageMemberStates states;
        states.saveSheet(sheet, false);
        if (!states.isEmpty())
            states.saveMembers(sheet);
        return states;
    }

    void restoreMargin(double margin) const
    {
        if (m_sheet && m_sheet->mapMargin() != margin)
            m_sheet->restoreMapMargin(margin);
    }

    QPointer<ZMapStage> m_sheet;
    ZPageMemberStates m_before;
    ZPageMemberStates m_after;
    double m_marginBefore = 0;
    double m_marginAfter = 0;
    bool m_afterKept = false;
};

} // namespace

std::unique_ptr<ZPropertyEditState> ZMapStage::propertyEditState(const QByteArray &property)
{
    if (property == "mapMargin" || property == "spatialPosition")
        return std::make_unique<ZSheetFitEditState>(this);
    return ZStage::propertyEditState(property);
}

ZDefaultNames::Kind ZMapStage::symbolKind() const
{
    return ZDefaultNames::Kind::MapSheet;
}

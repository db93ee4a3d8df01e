#include "geo/MapStage/ZMapStage.h"

#include "document/ZDefaultNames.h"
#include "document/ZDocument.h"
#include "document/ZSymbol.h"
#include "document/storage/ZValueString.h"
#include "editing/ZDesigner.h"
#include "geo/MapStage/ZGeoImageExport.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/ZSpatialReference.h"
#include "runtime/Globals.h"

#include <QPointer>
#include <QVariant>

#include <cpl_error.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>

namespace {

bool isFinite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

bool isFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
        std::isfinite(rect.height());
}

bool hasZeroSide(const QRectF &extent)
{
    return extent.width() == 0 || extent.height() == 0;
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
    QPointer<ZSymbol> symbol;
    QRectF projected;
};

ZMapStage::ZMapStage()
    : ZStage(), m_mapMargins(30, 30, 30, 30), m_marginColor(Qt::white),
      m_mapDecoration(new ZMapDecoration(this))
{
    ZNamable::setName(ZDefaultNames::word(ZDefaultNames::Kind::MapSheet));
}

ZMapStage::ZMapStage(const QRectF &extent, const QString &wkt)
    : ZStage(), m_spatialPosition(isFinite(extent) ? extent : QRectF()),
      m_mapDecoration(new ZMapDecoration(this))
{
    ZNamable::setName(ZDefaultNames::word(ZDefaultNames::Kind::MapSheet));
    setSpatialReference(wkt);
}

ZMapStage::~ZMapStage()
{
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

QList<ZMapStage::Placement> ZMapStage::projectedPlaces() const
{
    QList<Placement> places;
    const QList<ZSymbol *> children = symbolChildren();
    places.reserve(children.size());
    for (ZSymbol *symbol : children)
        places.append({ symbol, stage2SpatialRect(symbol->editorRectOnParent()) });
    return places;
}

void ZMapStage::placeAtProjected(const QList<Placement> &places)
{
    for (const Placement &place : places) {
        ZSymbol *symbol = place.symbol.data();
        if (!symbol || symbol->page() != this)
            continue;
        const QRectF target = spatial2StageRect(place.projected);
        if (!isFinite(target))
            continue;
        // The visual takes the new size where it stands; moving the symbol then puts the
        // centre on the target's. This holds for rotated symbols too, whose rectangle on the
        // stage is their unrotated box about the rotated centre.
        const QRectF self = symbol->editorRectOnSelf();
        symbol->adjustEditorRectOnSelf(QRectF(self.topLeft(), target.size()), false);
        const QPointF now = symbol->editorRectOnParent().center();
        if (isFinite(now))
            symbol->setPosition(symbol->position() + target.center() - now);
    }
}

void ZMapStage::setSpatialPosition(const QRectF &rect)
{
    if (!isFinite(rect) || rect == m_spatialPosition)
        return;
    // Children follow their projected places only where both mappings are defined; otherwise
    // their places on the stage are all that is known, and they keep them.
    const bool replace =
        contentIsPositive(size()) && !hasZeroSide(m_spatialPosition) && !hasZeroSide(rect);
    const QList<Placement> places = replace ? projectedPlaces() : QList<Placement>();
    const QRectF old = m_spatialPosition;
    m_spatialPosition = rect;
    emit spatialPositionChanged();
    if (old.width() != rect.width())
        emit spatialWidthChanged();
    if (old.height() != rect.height())
        emit spatialHeightChanged();
    if (replace)
        placeAtProjected(places);
}

void ZMapStage::setMapMargin(double margin)
{
    if (!std::isfinite(margin) || margin == m_mapMargins.left())
        return;
    m_mapMargins = QMarginsF(margin, margin, margin, margin);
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

void ZMapStage::zoomMapAt(double factor, const QPointF &at)
{
    if (factor == 0 || !std::isfinite(factor) || !isFinite(at))
        return;
    const double f = std::fabs(factor);
    const QRectF &e = m_spatialPosition;
    setSpatialPosition(QRectF(at.x() - (at.x() - e.x()) / f, at.y() - (at.y() - e.y()) / f,
                              e.width() / f, e.height() / f));
}

bool ZMapStage::exportToGeoImage(const QString &file)
{
    return zekraExportGeoImage(this, file);
}

QRectF ZMapStage::editorRect() const
{
    return QRectF(x(), y(), width(), height());
}

void ZMapStage::adjustEditorRect(const QRectF &rect, bool editing)
{
    Q_UNUSED(editing)
    if (!isFinite(rect))
        return;
    const bool replace = contentIsPositive(size()) && contentIsPositive(rect.size()) &&
        !hasZeroSide(m_spatialPosition);
    const QList<Placement> places = replace ? projectedPlaces() : QList<Placement>();
    setPosition(rect.topLeft());
    setSize(rect.size());
    if (replace)
        placeAtProjected(places);
    emit editorRectChanged();
}

bool ZMapStage::onSerialize(QJsonObject &json, bool load)
{
    if (!ZStage::onSerialize(json, load))
        return false;
    if (!load) {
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

    const QJsonValue margin = json.value(QStringLiteral("mapMargin"));
    if (margin.isDouble())
        setMapMargin(margin.toDouble());
    const QJsonValue reference = json.value(QStringLiteral("spatialRefInfo"));
    if (reference.isString())
        setSpatialReference(reference.toString());
    const QJsonValue position = json.value(QStringLiteral("spatialPosition"));
    if (position.isString()) {
        const QVariant value = zss::stringToVariant(position.toString());
        QRectF extent = value.userType() == QMetaType::QRectF ? value.toRectF() : QRectF();
        if (!isFinite(extent))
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
    }
    const QJsonValue color = json.value(QStringLiteral("marginColor"));
    if (color.isString()) {
        const QVariant value = zss::stringToVariant(color.toString());
        setMarginColor(value.userType() == QMetaType::QColor ? value.value<QColor>() : QColor());
    }
    return m_mapDecoration->onSerialize(json, true);
}

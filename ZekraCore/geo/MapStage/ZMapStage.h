#pragma once

#include "document/ZStage.h"
#include "geo/MapStage/ZGeoExtent.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// GDAL's opaque handles, declared as GDAL's own headers declare them (which then skip their
// declarations), so that users of the stage need no GDAL headers.
#ifndef DEFINED_OGRSpatialReferenceH
#define DEFINED_OGRSpatialReferenceH
typedef void *OGRSpatialReferenceH;
typedef void *OGRCoordinateTransformationH;
#endif

// A stage whose content is a map; it serves as the page visual of a map symbol. Three
// coordinate spaces meet here: stage units, projected units of the stage's spatial reference,
// and geographic degrees as (longitude, latitude). The spatial position is the visible extent
// in projected units: (x, y) is the projected point shown at the top-left corner of the
// content rectangle, and a negative height makes a north-up map (y is then the northern edge).
// The content rectangle is the stage without its margin band. The child symbols keep their
// projected places whenever the extent changes or the stage is resized.
//
// The stage owns a map decoration, the overlay with the margin band and the map grids, made
// with the stage and never replaced, and the GDAL handles of its spatial reference.
class ZEKRACORE_EXPORT ZMapStage : public ZStage
{
    Q_OBJECT
    Q_PROPERTY(QString spatialReference READ spatialReference WRITE setSpatialReference NOTIFY
                   spatialReferenceChanged)
    Q_PROPERTY(QRectF spatialPosition READ spatialPosition WRITE setSpatialPosition NOTIFY
                   spatialPositionChanged)
    Q_PROPERTY(double spatialWidth READ spatialWidth NOTIFY spatialWidthChanged)
    Q_PROPERTY(double spatialHeight READ spatialHeight NOTIFY spatialHeightChanged)
    Q_PROPERTY(ZMapDecoration *mapDecoration READ mapDecoration CONSTANT)
    Q_PROPERTY(double mapMargin READ mapMargin WRITE setMapMargin NOTIFY mapMarginsChanged)
    Q_PROPERTY(QColor marginColor READ marginColor WRITE setMarginColor NOTIFY mapMarginsChanged)

public:
    // Margins 30, a white band, no spatial reference and the extent (0, 0, 0, 0).
    Q_INVOKABLE ZMapStage();
    // Shows extent in the reference wkt, with no margins and an invalid margin colour.
    ZMapStage(const QRectF &extent, const QString &wkt);
    // Releases the GDAL handles and deletes the decoration with its grids.
    ~ZMapStage() override;

    // --- Spatial reference ---
    // The text exactly as last set; empty for none.
    QString spatialReference() const { return m_spatialReference; }
    // Nothing for the stored text. Otherwise the handles are rebuilt from wkt (none when it
    // is empty or unreadable) and spatialReferenceChanged is emitted.
    void setSpatialReference(const QString &wkt);

    // --- Extent ---
    QRectF spatialPosition() const { return m_spatialPosition; }
    // Nothing for the current extent (fuzzy) or a rectangle with a value that is not finite.
    // Otherwise the new extent is stored with spatialPositionChanged (then
    // spatialWidthChanged and spatialHeightChanged when those changed) and the child symbols
    // are re-placed at their projected rectangles. When the old or the new content size is
    // not positive, or the old or the new extent has a zero side, the children keep their
    // stage rectangles.
    void setSpatialPosition(const QRectF &rect);
    double spatialWidth() const { return m_spatialPosition.width(); }
    double spatialHeight() const { return m_spatialPosition.height(); }

    // --- Margin band ---
    double mapMargin() const { return m_mapMargins.left(); }
    QMarginsF mapMargins() const { return m_mapMargins; }
    // All four margins take margin.
    void setMapMargin(double margin);
    QColor marginColor() const { return m_marginColor; }
    void setMarginColor(const QColor &color);
    // (left, top, width - left - right, height - top - bottom) in stage units.
    QRectF mapContentRect() const;

    // Never null.
    ZMapDecoration *mapDecoration() const { return m_mapDecoration; }

    // --- Stage and projected units ---
    // (0, 0) on a stage whose content size is not positive.
    QPointF stage2Spatial(const QPointF &point) const;
    // Unchanged on a stage whose content size is not positive.
    void stage2Spatial(QList<QPointF> &points) const;
    // (0, 0) for an extent with a zero side.
    QPointF spatial2Stage(const QPointF &point) const;
    // Unchanged for an extent with a zero side.
    void spatial2Stage(QList<QPointF> &points) const;
    // The rectangles from the first mapped corner to the second: they keep the mapping's sign,
    // so a north-up extent gives positive stage heights.
    QRectF stage2SpatialRect(const QRectF &rect) const;
    QRectF spatial2StageRect(const QRectF &rect) const;

    // --- Geographic degrees (longitude, latitude) ---
    // Each copies the input into out first and reports whether the transformation succeeded;
    // without a usable spatial reference they are false.
    bool geog2spatial(const QPointF &geographic, QPointF &out) const;
    bool spatial2geog(const QPointF &projected, QPointF &out) const;
    bool geog2Stage(const QPointF &geographic, QPointF &out) const;
    bool stage2Geo(const QPointF &stagePoint, QPointF &out) const;
    // The geographic bounds of the extent; the whole world when they cannot be computed.
    ZGeoExtent geoExtent() const;
    // The geographic-to-projected transformation, for transforming many points at once; null
    // without a usable spatial reference. The stage keeps ownership.
    OGRCoordinateTransformationH geographicToProjected() const { return m_geographicToProjected; }

    // The projected distance along x that one metre of stage covers at the document's dpi.
    Q_INVOKABLE double spatialScale() const;
    // Whether the spatial reference is a projected one whose linear unit is the metre.
    Q_INVOKABLE bool isProjectedInMetres() const;
    // Degrees between the projected +y axis and the direction of north at point (projected),
    // positive towards +x.
    double northDirection(const QPointF &point) const;
    // The projected length of the polyline through the stage points (0 for fewer than two);
    // points is rewritten into projected units.
    double computeSpatialLength(QList<QPointF> &points) const;
    double computeSpatialLength(const QPointF &from, const QPointF &to) const;
    // -1 for three or more points (no area is computed), else 0.
    double computeSpatialArea(QList<QPointF> &points) const;
    // The absolute value of degrees as a label: whole degrees "30°", otherwise degrees,
    // minutes and whole seconds.
    QString getDFMLabel(double degrees) const;

    // Zooms by |factor| about at (projected): above 1 in, below 1 out; 0 or a factor that is
    // not finite does nothing.
    Q_INVOKABLE void zoomMapAt(double factor, const QPointF &at);

    // Renders the stage and writes it as a georeferenced 4-band GeoTIFF to file. Returns at
    // once; the file is written when the picture arrives. False, with nothing started, for an
    // empty path or a stage that no shown window can render.
    bool exportToGeoImage(const QString &file);

    // --- Overrides ---
    // The stage item's own geometry.
    QRectF editorRect() const override;
    // Moves and sizes the stage to rect, keeping the extent: the children keep their
    // projected places (see setSpatialPosition for the cases in which they keep their stage
    // rectangles instead).
    void adjustEditorRect(const QRectF &rect, bool editing = false) override;
    // The stage's keys, then "mapMargin", "spatialRefInfo", "spatialPosition", "marginColor"
    // and the decoration's "grids". False, with no key of its own touched, when the stage's
    // part fails.
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void spatialReferenceChanged();
    void spatialPositionChanged();
    void spatialWidthChanged();
    void spatialHeightChanged();
    void mapMarginsChanged();

private:
    // A child symbol with its rectangle in projected units.
    struct Placement;

    void releaseReferences();
    // Whether a stage of stageSize has a content rectangle of positive width and height.
    bool contentIsPositive(const QSizeF &stageSize) const;
    // The projected rectangles of the child symbols' rectangles on the stage.
    QList<Placement> projectedPlaces() const;
    // Moves and sizes each child still on the stage so that its rectangle on the stage is its
    // projected rectangle mapped with the current extent and size.
    void placeAtProjected(const QList<Placement> &places);

    QString m_spatialReference;
    OGRSpatialReferenceH m_projectedReference = nullptr;
    OGRSpatialReferenceH m_geographicReference = nullptr;
    OGRCoordinateTransformationH m_geographicToProjected = nullptr;
    OGRCoordinateTransformationH m_projectedToGeographic = nullptr;
    QRectF m_spatialPosition;
    QMarginsF m_mapMargins;
    QColor m_marginColor;
    ZMapDecoration *m_mapDecoration = nullptr;
};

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
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>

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
// The extent has one scale: the same projected units per stage unit along x and y, so the map
// is never stretched. An extent of two scales is widened about its centre to the larger one;
// resizing the stage or its margins keeps the scale and the centre and shows more or less of
// the map. On a geographic reference (degrees) the extent stays inside the world, longitudes
// -180 to 180 and latitudes -90 to 90. Symbols marked to keep their page size (the labels and
// point markers of an import, see setKeepsPageSize) only follow their projected place, also
// inside groups; everything else scales with the map.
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

    // A map sheet.
    ZDefaultNames::Kind symbolKind() const override;

    // --- Spatial reference ---
    // The text exactly as last set; empty for none.
    QString spatialReference() const { return m_spatialReference; }
    // Nothing for the stored text. Otherwise the handles are rebuilt from wkt (none when it
    // is empty or unreadable) and spatialReferenceChanged is emitted.
    void setSpatialReference(const QString &wkt);

    // --- Extent ---
    QRectF spatialPosition() const { return m_spatialPosition; }
    // Nothing for a rectangle with a zero side or a value that is not finite, or one that
    // fits to the current extent (fuzzy). Otherwise its fitted extent (fittedExtent) is stored
    // with spatialPositionChanged (then spatialWidthChanged and spatialHeightChanged when those
    // changed) and the child symbols are re-placed at their projected places. When the content
    // size is not positive, or the old extent has a zero side, the children keep their stage
    // rectangles.
    void setSpatialPosition(const QRectF &rect);
    // The extent setSpatialPosition stores for rect: rect widened about its centre to one
    // scale for the current content rectangle (as it is while the content has no positive
    // size), then on a geographic reference shrunk about its centre until it fits the world
    // and moved inside it. The signs of width and height are kept. A null rectangle for a
    // rectangle setSpatialPosition refuses.
    Q_INVOKABLE QRectF fittedExtent(const QRectF &rect) const;
    // Whether the spatial reference is a geographic one (longitude and latitude in degrees).
    Q_INVOKABLE bool isGeographic() const;
    // The area of the spatial reference as an extent fitted to the content, north up: the
    // world on a geographic reference, the area of use of a projection that names one; null
    // without either.
    Q_INVOKABLE QRectF referenceExtent() const;
    double spatialWidth() const { return m_spatialPosition.width(); }
    double spatialHeight() const { return m_spatialPosition.height(); }

    // While held, the layout of the labels that follows a change of the sheet's symbols or
    // grids is left to the holder, who lays the sheet out itself (an import that lays tens of
    // thousands of labels out a part at a time).
    void holdLabelLayout(bool hold) { m_labelLayoutHeld = hold; }

    // --- Margin band ---
    double mapMargin() const { return m_mapMargins.left(); }
    QMarginsF mapMargins() const { return m_mapMargins; }
    // All four margins take margin; the extent keeps its scale and centre, so the map does not
    // move on the stage. Where it then no longer fits the world and is fitted again, the
    // children follow their projected places. A margin acceptsMapMargin refuses changes
    // nothing.
    void setMapMargin(double margin);
    // False for a margin that is not finite or, on a stage with a size, one that leaves the
    // map no area (the sheet would show only its margin band).
    Q_INVOKABLE bool acceptsMapMargin(double margin) const;
    // Puts back a margin the sheet had, as undo and redo do: unlike setMapMargin it refuses no
    // finite margin, since the sheet may have been resized since so that the margin it had
    // leaves no map area now, and the earlier state must still come back whole. The members
    // do not follow; the caller puts the extent and their places back after it.
    void restoreMapMargin(double margin);
    QColor marginColor() const { return m_marginColor; }
    void setMarginColor(const QColor &color);
    // (left, top, width - left - right, height - top - bottom) in stage units.
    QRectF mapContentRect() const;

    // Never null.
    ZMapDecoration *mapDecoration() const { return m_mapDecoration; }

    // --- Symbols that keep their page size ---
    // Marks visual so that its symbol, on a map stage or in a group on one, keeps its size
    // when the extent changes and only follows the projected place of its centre. The mark is
    // the visual's object name, which documents save with the visual.
    static void setKeepsPageSize(QQuickItem *visual, bool keep);
    static bool keepsPageSize(const ZSymbol *symbol);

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
    // spatialScaleChanged tells when it may have changed.
    Q_INVOKABLE double spatialScale() const;
    // The kilometres one centimetre of the map covers at the document's dpi, on a reference
    // projected in metres; 0 on any other reference or without an extent.
    Q_INVOKABLE double kilometresPerCentimetre() const;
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
    // Which coordinate a graticule label names.
    enum class DFMAxis { Longitude, Latitude };
    // degrees as a graticule label: the degrees, then the minutes and seconds only as far as
    // they are not 0 (seconds to a hundredth), then the hemisphere: E or W for a longitude, N
    // or S for a latitude, none on the equator, the prime meridian and the 180th meridian.
    // "39°48′N", "116°E", "0°30′15″W". Empty for a value that is not finite.
    QString getDFMLabel(double degrees, DFMAxis axis) const;

    // Zooms by |factor| about at (projected): above 1 in, below 1 out; 0 or a factor that is
    // not finite does nothing.
    Q_INVOKABLE void zoomMapAt(double factor, const QPointF &at);

    // Renders the stage and writes it as a georeferenced 4-band GeoTIFF to file, at dpi (0:
    // the stage's own size; see zekraExportGeoImage). Returns at once; the file is written when
    // the picture arrives. False, with nothing started, for an empty path or a stage that no
    // shown window can render.
    bool exportToGeoImage(const QString &file, double dpi = 0);
    // The same for the interface: url is a local file; geoImageExported(url, written,
    // message) tells the end of every export that returned true, message being what the user
    // was told of a failure.
    Q_INVOKABLE bool exportGeoImage(const QUrl &url, double dpi);
    // The pixel size of the GeoTIFF at dpi (zekraGeoImageSize).
    Q_INVOKABLE QSize geoImageSize(double dpi) const;
    // The resolution that keeps the pixels of the stage's finest picture, 0 without one
    // (zekraGeoImageSourceDpi).
    Q_INVOKABLE double geoImageSourceDpi() const;

    // --- Overrides ---
    // The stage item's own geometry.
    QRectF editorRect() const override;
    // Moves and sizes the stage to rect. The extent keeps its scale and its centre, so the
    // map shows more or less of itself (on a geographic reference within the world), and the
    // children keep their projected places. From a stage without positive content size the
    // extent is widened to one scale for the new one, and the children keep their stage
    // rectangles.
    void adjustEditorRect(const QRectF &rect, bool editing = false) override;
    // The stage's keys, then "mapMargin", "spatialRefInfo", "spatialPosition", "marginColor"
    // and the decoration's "grids". False, with no key of its own touched, when the stage's
    // part fails. A loaded extent of two scales is widened to one about its centre, and one
    // outside the world of a geographic reference brought into it, with the children re-placed
    // at their projected places; a loaded extent with a zero side or a value that is not
    // finite gives the reference's area (the world, or the area of use of a projection) fitted
    // to the content, with the children left where they were saved, or (0, 0, 0, 0) when the
    // reference names no area.
    bool onSerialize(QJsonObject &json, bool load) override;
    // "mapMargin" may make the sheet fit its extent again (inside the world, at another scale)
    // and re-place its members; setting the old margin does not compute that back, so an undo
    // also puts back the extent and the members' places from before the edit.
    std::unique_ptr<ZPropertyEditState> propertyEditState(const QByteArray &property) override;

signals:
    void spatialReferenceChanged();
    void spatialPositionChanged();
    void spatialWidthChanged();
    void spatialHeightChanged();
    void mapMarginsChanged();
    // The extent, the stage's size or its margins changed, and with them maybe the scale.
    void spatialScaleChanged();
    void geoImageExported(const QUrl &url, bool written, const QString &message);

private:
    // Connects the signals of the scale, and the labels' layout to changes of the children.
    void announceScaleChanges();
    // A child symbol with its projected place.
    struct Placement;
    // The projected places of the children, with the stage units per projected unit they
    // were taken at.
    struct Places;

    void releaseReferences();
    // Whether a stage of stageSize has a content rectangle of positive width and height.
    bool contentIsPositive(const QSizeF &stageSize) const;
    QSizeF contentSize(const QSizeF &stageSize) const;
    // rect widened to one scale for content (unchanged without positive content), then kept
    // inside the world on a geographic reference.
    QRectF fitExtent(const QRectF &rect, const QSizeF &content) const;
    // The extent of the same scale and centre as the current one for content.
    QRectF rescaledExtent(const QSizeF &oldContent, const QSizeF &content) const;
    // setMapMargin; the children follow their projected places only with followPlaces.
    void applyMapMargin(double margin, bool followPlaces);
    // Stores extent and announces what changed; the children are not touched.
    void storeExtent(const QRectF &extent);
    // The projected places of the child symbols: a symbol's rectangle on the stage, the centre
    // of a symbol that keeps its page size, and the symbols inside groups that hold such
    // symbols one by one.
    Places projectedPlaces() const;
    void collectPlaces(ZPage *page, bool nested, QList<Placement> &out) const;
    // Moves and sizes each child still where it was so that it is on its projected place
    // mapped with the current extent and size.
    void placeAtProjected(const Places &places);
    void placeAll(const QList<Placement> &list, const QSizeF &factor);

    QString m_spatialReference;
    OGRSpatialReferenceH m_projectedReference = nullptr;
    OGRSpatialReferenceH m_geographicReference = nullptr;
    OGRCoordinateTransformationH m_geographicToProjected = nullptr;
    OGRCoordinateTransformationH m_projectedToGeographic = nullptr;
    QRectF m_spatialPosition;
    QMarginsF m_mapMargins;
    QColor m_marginColor;
    ZMapDecoration *m_mapDecoration = nullptr;
    // A layout of the labels is due at the next turn of the event loop.
    bool m_labelLayoutPending = false;
    bool m_labelLayoutHeld = false;
};

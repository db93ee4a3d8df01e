#pragma once

#include "geo/GeoReader/ZGeometryReaderBase.h"

#include <QPointF>
#include <QStringList>

#include <memory>

// Reads shapefiles and every other vector format GDAL opens into layers, features and
// geometries. Points are stored in the reverse of the file's order, with consecutive
// repeats dropped; Z and M values are dropped; points whose coordinates are not finite are
// left out, and a geometry left with too few points is left out with them (the feature then
// has no geometry). Geometry types other than points, lines, polygons and their collections
// give features without geometry.
class ZEKRACORE_EXPORT ZShpReader : public ZGeometryReaderBase
{
    Q_OBJECT
public:
    explicit ZShpReader(QObject *parent = nullptr);
    ~ZShpReader() override;

    // Writes the debug message "Open failed." and returns false when GDAL cannot open the
    // file as vector data.
    bool open(const QString &path, const QString &mergeField) override;
    // The field names of the file's first layer in ascending byte order of their spelling;
    // empty (after "Open failed.") when the file does not open. The layers read here, which
    // hold only their fields, are appended to the layers.
    QStringList getFields(const QString &path);
};

// Reads the places of a vector file's first layer one feature at a time, straight from the
// file: a feature's place is the centre its geometry has when ZShpReader reads it, and its
// text the value of one field as ZGRFeature::getString gives it. No feature or attribute
// objects are kept, so a large point file is read in slices between which the caller can
// show progress and take a cancel. GDAL's own error output is silenced while it reads.
class ZEKRACORE_EXPORT ZShpPlaceStream
{
public:
    enum Step {
        // A feature whose geometry is one or more points.
        Place,
        // A feature without geometry, or with lines or areas.
        NotPlace,
        // No feature left.
        End
    };

    ZShpPlaceStream();
    ~ZShpPlaceStream();
    ZShpPlaceStream(const ZShpPlaceStream &) = delete;
    ZShpPlaceStream &operator=(const ZShpPlaceStream &) = delete;

    // Opens the file's first layer; textField (when not empty) names the field whose value
    // next() gives, matched without regard to the case of ASCII letters. False when the file
    // does not open as vector data or has no layer.
    bool open(const QString &path, const QString &textField);
    QString layerName() const;
    // The number of features the layer holds (counted by reading when the format does not
    // keep it).
    qint64 featureCount() const;
    // Reads the next feature; place and text are set for a Place.
    Step next(QPointF &place, QString &text);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

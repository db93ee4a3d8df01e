#pragma once

#include "geo/GeoReader/ZGeometryReaderBase.h"

#include <QStringList>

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

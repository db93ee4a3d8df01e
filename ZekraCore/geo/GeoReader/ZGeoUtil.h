#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

// The course of one conversion, shared between the thread that shows it and the worker that
// runs it. The worker writes percent (-1 while it is not known, then 0 to 100, growing); the
// other side sets cancelled to stop the conversion at its next step.
struct ZGeoProgress
{
    std::atomic<bool> cancelled { false };
    std::atomic<int> percent { -1 };
};

// The geodata services, QML singleton "GeoUtil": the field names of a vector file, and the two
// conversions that bring geodata into a map's projection on a worker thread.
//
// A conversion's callback runs exactly once, on the thread that started the conversion and
// after the starting call has returned: callback(true, path, rect) with the result file and
// its georeferenced rectangle in projected units (top-left corner, negative height for
// north-up data), or callback(false, QString(), QRectF()) when the conversion failed. A
// conversion cancelled through its progress object removes every file it wrote and calls
// callback(false, ZGeoUtil::cancelledText(), QRectF()).
class ZEKRACORE_EXPORT ZGeoUtil : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(bool ok, const QString &path, const QRectF &rect)>;

    explicit ZGeoUtil(QObject *parent = nullptr);
    ~ZGeoUtil() override;

    // The attribute field names of the first layer of the vector file, in ascending byte
    // order; empty for a missing local file (without asking GDAL) or a file that does not
    // open.
    Q_INVOKABLE QStringList getShapeFileFields(const QUrl &url);

    // The label groups of map sheets (ZMapLabels) and their point layers (ZMapPointLayer),
    // for the property strip: whether symbol is one; its style as {"size", "offsetX",
    // "offsetY", "halo"} (empty for another object).
    Q_INVOKABLE bool isMapLabelGroup(QObject *symbol) const;
    Q_INVOKABLE QVariantMap mapLabelStyle(QObject *symbol) const;
    // Gives the label group or point layer symbol the style with the keys of changes
    // replaced, as one undo step; nothing when the style stays as it is. Empty on success,
    // else why the value was refused (a size of 4 to 72 points, offsets of -72 to 72 points),
    // with nothing changed.
    Q_INVOKABLE QString setMapLabelStyle(QObject *symbol, const QVariantMap &changes);

    // Reprojects the raster file source into wkt (unless it already is in that projection),
    // shrinks it to the document's maximum pixel size keeping its aspect, and writes it as a
    // PNG; the callback gets the PNG and its rectangle. Only the raster's nodata value, alpha
    // band or mask (and the area a reprojection leaves empty) make pixels transparent; with
    // blackTransparent, for scanned maps, black pixels (grey 0) too. A raster larger than the
    // cap is reprojected straight to the capped size.
    static void translateGeoImage(const QString &source, const QString &wkt, Callback callback,
                                  std::shared_ptr<ZGeoProgress> progress, bool blackTransparent);
    static void translateGeoImage(const QString &source, const QString &wkt, Callback callback,
                                  std::shared_ptr<ZGeoProgress> progress = {});
    // Reprojects the vector file source into wkt (unless it already is in that projection);
    // the callback gets the file to read with ZShpReader and its extent.
    static void translateGeoVector(const QString &source, const QString &wkt, Callback callback,
                                   std::shared_ptr<ZGeoProgress> progress = {});
    // The path text of a cancelled conversion's callback: "已取消".
    static QString cancelledText();
};

// The extent of all layers of the vector file: x = minimum X, y = maximum Y, width = maximum X
// - minimum X, height = -(maximum Y - minimum Y); (0, 0, 0, 0) when it does not open.
ZEKRACORE_EXPORT QRectF getVectorFileExtent(const QString &path);
// The pretty WKT of the first layer's spatial reference; empty when the file does not open,
// has no layer or its first layer has no spatial reference.
ZEKRACORE_EXPORT QString getVectorFileProjection(const QString &path);
// The number of features of the first layer of a vector file whose geometries are points (or
// multi-points); -1 for any other file.
ZEKRACORE_EXPORT qint64 vectorFilePointCount(const QString &path);

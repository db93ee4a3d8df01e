#include "geo/GeoReader/ZGeoUtil.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "editing/ZHistory.h"
#include "geo/GeoReader/ZGeoWarp.h"
#include "geo/GeoReader/ZShpReader.h"
#include "geo/MapStage/ZMapLabelStyleCommand.h"
#include "geo/MapStage/ZMapLabels.h"
#include "geo/MapStage/ZMapPointLayer.h"
#include "geo/ZSpatialReference.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZTempFile.h"
#include "runtime/ZTemporaryDir.h"
#include "runtime/ZThread.h"
#include "runtime/ZekraCore.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QThread>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "geo/ZGeodataCalls.h"
#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The maximum pixel size of a picture when no document is open, as a document has it by
// default.
const int kDefaultMaxPixels = 8000;

const QString kImageKey = QStringLiteral("img");
const QString kFileKey = QStringLiteral("file");
const QString kRectKey = QStringLiteral("rect");
// Worker-to-callback keys of this file: the run was cancelled; the file or folder the run made
// for its result.
const QString kCancelledKey = QStringLiteral("cancelled");
const QString kMadeKey = QStringLiteral("made");

// The raster conversion's course: the warp or the resampling up to kRasterWarpShare percent,
// reading its pixels up to kRasterReadEnd, then encoding the picture. A raster taken as it is
// (its own reference, within the size cap) is read from 0 percent on.
const int kRasterWarpShare = 55;
const int kRasterReadEnd = 70;
// Rows of the raster read at once: a look at the progress object between two reads keeps a
// cancel quick and the bar moving also for a large file read straight from disk.
const int kRowsPerRead = 128;
// Rows of the picture written between two looks at the progress object.
const int kPngRowsPerStep = 64;

// Whether the two texts describe the same spatial reference; false when either is unreadable.
bool sameReference(const QString &a, const QString &b)
{
    OGRSpatialReferenceH first = zekraNewSpatialReference(a);
    OGRSpatialReferenceH second = zekraNewSpatialReference(b);
    const bool same = first && second && OSRIsSame(first, second);
    if (first)
        OSRDestroySpatialReference(first);
    if (second)
        OSRDestroySpatialReference(second);
    return same;
}

bool readableReference(const QString &text)
{
    OGRSpatialReferenceH reference = zekraNewSpatialReference(text);
    if (!reference)
        return false;
    OSRDestroySpatialReference(reference);
    return true;
}

// Opens read-only; verbose makes GDAL raise an error that says why a file does not open.
GDALDatasetH openDataset(const QString &path, unsigned int kind, bool verbose = true)
{
    const QByteArray native = path.toUtf8();
    return GDALOpenEx(native.constData(),
                      kind | GDAL_OF_READONLY | (verbose ? GDAL_OF_VERBOSE_ERROR : 0), nullptr,
                      nullptr, nullptr);
}

// Closes a GDAL dataset on every path.
struct DatasetCloser
{
    void operator()(void *dataset) const
    {
        if (dataset)
            GDALClose(dataset);
    }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

// Removes a scratch file on every path unless it is released.
class ScratchFile
{
public:
    explicit ScratchFile(const QString &path = QString()) : m_path(path) { }
    ~ScratchFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    const QString &path() const { return m_path; }
    void reset(const QString &path)
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
        m_path = path;
    }
    QString release()
    {
        const QString path = m_path;
        m_path.clear();
        return path;
    }

private:
    Q_DISABLE_COPY(ScratchFile)
    QString m_path;
};

qint64 pixelLimit(double value)
{
    if (!std::isfinite(value) || value < 1)
        return 1;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return qint64(value);
}

// width x height shrunk to fit maxWidth x maxHeight keeping the aspect, at least 1 pixel each
// way; kept when it fits, empty for an empty raster.
QSize cappedSize(qint64 width, qint64 height, qint64 maxWidth, qint64 maxHeight)
{
    if (width < 1 || height < 1)
        return QSize();
    if (width > maxWidth || height > maxHeight) {
        if (maxWidth * height <= maxHeight * width) {
            height = height * maxWidth / width;
            width = maxWidth;
        } else {
            width = width * maxHeight / height;
            height = maxHeight;
        }
    }
    return QSize(int(qMax<qint64>(1, width)), int(qMax<qint64>(1, height)));
}

struct TaskResult
{
    bool ok = false;
    bool cancelled = false;
    QString path;
    QRectF rect;
    QString reason;
    // The file or folder the task made for its result (empty when it hands on the source).
    QString made;
};

TaskResult failure(const QString &reason)
{
    TaskResult result;
    result.reason = reason;
    return result;
}

TaskResult cancelledRun()
{
    TaskResult result;
    result.cancelled = true;
    result.reason = QStringLiteral("cancelled");
    return result;
}

bool isCancelled(const std::shared_ptr<ZGeoProgress> &progress)
{
    return progress && progress->cancelled;
}

// The mask that says which pixels of the raster's colour bands hold no data: one band for the
// whole dataset (an alpha band or a mask file; its value is the pixel's alpha), or one band
// per colour band with a declared nodata value (a pixel is empty where every band is). Empty
// when every pixel holds data.
struct RasterMask
{
    std::vector<GDALRasterBandH> bands;
    bool perDataset = false;
};

RasterMask rasterMask(GDALDatasetH dataset, int used)
{
    RasterMask mask;
    for (int b = 1; b <= used; ++b) {
        GDALRasterBandH band = GDALGetRasterBand(dataset, b);
        const int flags = GDALGetMaskFlags(band);
        if (flags & GMF_ALL_VALID)
            continue;
        if (flags & GMF_PER_DATASET) {
            mask.bands = { GDALGetMaskBand(band) };
            mask.perDataset = true;
            return mask;
        }
        mask.bands.push_back(GDALGetMaskBand(band));
    }
    // A band without nodata beside bands with it: no pixel is empty in every band.
    if (int(mask.bands.size()) != used)
        mask.bands.clear();
    return mask;
}

// The picture of the open raster, read straight into the image's pixels: with three bands or
// more, bands 1 to 3 as red, green and blue; with two, grey and alpha; with one, grey. Only
// the raster's own mask (a declared nodata value, an alpha band or a mask) makes pixels
// transparent, and with blackTransparent (scanned maps) black pixels, or grey 0, too. It is
// read kRowsPerRead rows at a time, telling span how far it got; a null image when it has no
// band, a band does not read or span asks to stop (stopped is then true).
QImage rasterPicture(GDALDatasetH dataset, const ZGeoProgressSpan &span, bool blackTransparent,
                     bool &stopped)
{
    stopped = false;
    const int width = GDALGetRasterXSize(dataset);
    const int height = GDALGetRasterYSize(dataset);
    const int bandCount = GDALGetRasterCount(dataset);
    if (bandCount < 1 || width < 1 || height < 1)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    // The bytes of a QRgb in memory: blue, green, red, alpha on a little-endian machine; the
    // three colour bands in the order their bytes follow each other.
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const int blueByte = little ? 0 : 3, alphaByte = little ? 3 : 0;
    const int firstColourByte = little ? 0 : 1;
    int colourBands[3] = { little ? 3 : 1, 2, little ? 1 : 3 };
    uchar *bits = image.bits();
    const GSpacing pixelSpace = 4;
    const GSpacing lineSpace = image.bytesPerLine();
    const int used = bandCount >= 3 ? 3 : bandCount;
    // Grey and alpha carry their own alpha; other rasters take the mask's.
    const RasterMask mask = used == 2 ? RasterMask() : rasterMask(dataset, used);
    std::vector<uchar> maskRows;
    if (!mask.perDataset && !mask.bands.empty())
        maskRows.resize(size_t(width) * size_t(qMin(kRowsPerRead, height)));
    for (int top = 0; top < height; top += kRowsPerRead) {
        if (geoSpanStopped(span, double(top) / height)) {
            stopped = true;
            return QImage();
        }
        const int rows = qMin(kRowsPerRead, height - top);
        uchar *first = bits + lineSpace * top;
        auto read = [&](int band, int byte) {
            return GDALRasterIO(GDALGetRasterBand(dataset, band), GF_Read, 0, top, width, rows,
                                first + byte, width, rows, GDT_Byte, int(pixelSpace),
                                int(lineSpace)) == CE_None;
        };
        if (used == 3) {
            // One read of the three bands into their bytes of each pixel.
            if (GDALDatasetRasterIOEx(dataset, GF_Read, 0, top, width, rows,
                                      first + firstColourByte, width, rows, GDT_Byte, 3,
                                      colourBands, pixelSpace, lineSpace, 1, nullptr) != CE_None)
                return QImage();
        } else if (used == 2) {
            if (!read(1, blueByte) || !read(2, alphaByte))
                return QImage();
        } else if (!read(1, blueByte)) {
            return QImage();
        }
        // The alpha byte: the mask's value, 255 where a pixel holds data in any band, or 255.
        if (mask.perDataset) {
            if (GDALRasterIO(mask.bands.front(), GF_Read, 0, top, width, rows, first + alphaByte,
                             width, rows, GDT_Byte, int(pixelSpace), int(lineSpace)) != CE_None)
                return QImage();
        } else if (used != 2) {
            for (int y = top; y < top + rows; ++y) {
                uchar *bytes = image.scanLine(y);
                for (int x = 0; x < width; ++x)
                    bytes[4 * x + alphaByte] = mask.bands.empty() ? 255 : 0;
            }
            for (GDALRasterBandH band : mask.bands) {
                if (GDALRasterIO(band, GF_Read, 0, top, width, rows, maskRows.data(), width, rows,
                                 GDT_Byte, 0, 0) != CE_None)
                    return QImage();
                for (int y = 0; y < rows; ++y) {
                    uchar *bytes = image.scanLine(top + y);
                    const uchar *valid = maskRows.data() + size_t(y) * size_t(width);
                    for (int x = 0; x < width; ++x)
                        if (valid[x])
                            bytes[4 * x + alphaByte] = 255;
                }
            }
        }
        for (int y = top; y < top + rows; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb pixel = line[x];
                const int alpha = qAlpha(pixel);
                if (used == 3) {
                    const QRgb colour = pixel & 0x00ffffffu;
                    const bool clear = alpha == 0 || (blackTransparent && colour == 0);
                    line[x] = clear ? 0u : colour | (QRgb(alpha) << 24);
                } else {
                    const int v = qBlue(pixel);
                    const bool clear = alpha == 0 || (blackTransparent && v == 0);
                    line[x] = clear ? 0u : qRgba(v, v, v, alpha);
                }
            }
        }
    }
    geoSpanStopped(span, 1);
    return image;
}

// libpng's error function: leaves the write through the jump buffer.
void pngError(png_structp png, png_const_charp message)
{
    qWarning("writing the picture failed: %s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) { }

// Writes the rows of the picture as set up; false when libpng fails or span asks to stop. Holds
// no object with a destructor, as libpng's errors leave it by a long jump.
bool writePngRows(png_structp png, png_infop info, const QImage &image,
                  const ZGeoProgressSpan &span)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    // The resolution Qt's own writer would store.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, png_uint_32(image.dotsPerMeterX()),
                     png_uint_32(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    png_write_info(png, info);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
#else
    png_set_swap_alpha(png);
#endif
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        if (y % kPngRowsPerStep == 0 && geoSpanStopped(span, double(y) / height))
            return false;
        png_write_row(png, image.constScanLine(y));
    }
    png_write_end(png, nullptr);
    return true;
}

// Writes the picture as an 8-bit RGBA PNG at path, which exists. Deflate at level 1 with
// run-length matching over the SUB filter: a large photo-like picture is written several times
// faster than at Qt's default setting, losslessly and about as small. False when a write fails
// or span asks to stop; the caller removes the file then.
bool writeFastPng(const QImage &image, const QString &path, const ZGeoProgressSpan &span)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (png && info) {
        png_init_io(png, file);
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        // Larger chunks of compressed data: fewer, longer writes.
        png_set_compression_buffer_size(png, 256 * 1024);
        ok = writePngRows(png, info, image, span);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    const bool written = std::ferror(file) == 0;
    return std::fclose(file) == 0 && written && ok;
}

TaskResult geoImageTask(const QString &source, const QString &wkt, const QSize &maxSize,
                        const QString &tempFolder, bool blackTransparent,
                        const std::shared_ptr<ZGeoProgress> &progress)
{
    if (progress)
        progress->percent = 0;
    QString projection;
    QSize sourceSize;
    {
        Dataset input(openDataset(source, GDAL_OF_RASTER));
        if (!input)
            return failure(QStringLiteral("the file does not open as a raster"));
        if (GDALGetRasterCount(input.get()) < 1)
            return failure(QStringLiteral("the raster has no band"));
        projection = QString::fromUtf8(GDALGetProjectionRef(input.get()));
        sourceSize = QSize(GDALGetRasterXSize(input.get()), GDALGetRasterYSize(input.get()));
    }
    if (projection.isEmpty())
        return failure(QStringLiteral("the raster has no projection"));
    if (!readableReference(wkt))
        return failure(QStringLiteral("the target projection does not read"));
    if (isCancelled(progress))
        return cancelledRun();

    // One pass into memory at the final size. The cap applies to the reprojected raster, as a
    // warp changes the size and the aspect; a raster within the cap keeps its own pixels, one
    // over it is warped or scaled straight to the capped size.
    const ZGeoProgressSpan warpSpan { progress.get(), 0, kRasterWarpShare };
    Dataset output;
    // Whether a warp or resampling made the raster in memory (its share of the bar is done).
    bool converted = true;
    if (!sameReference(projection, wkt)) {
        const QSize full = warpedImgSize(source, wkt);
        if (full.isEmpty())
            return failure(QStringLiteral("the reprojection failed"));
        const QSize size =
            cappedSize(full.width(), full.height(), maxSize.width(), maxSize.height());
        output.reset(warpImgToMemory(source, wkt, size == full ? QSize() : size, warpSpan));
        if (!output)
            return isCancelled(progress) ? cancelledRun()
                                         : failure(QStringLiteral("the reprojection failed"));
    } else {
        const QSize size =
            cappedSize(sourceSize.width(), sourceSize.height(), maxSize.width(), maxSize.height());
        if (size == sourceSize) {
            converted = false;
            output.reset(openDataset(source, GDAL_OF_RASTER));
            if (!output)
                return failure(QStringLiteral("the file does not open as a raster"));
        } else {
            output.reset(resampleToMemory(source, size.width(), size.height(), warpSpan));
            if (!output)
                return isCancelled(progress) ? cancelledRun()
                                             : failure(QStringLiteral("the resampling failed"));
        }
    }

    QRectF rect;
    {
        double transform[6];
        if (GDALGetGeoTransform(output.get(), transform) != CE_None)
            return failure(QStringLiteral("the raster has no geotransform"));
        const int width = GDALGetRasterXSize(output.get());
        const int height = GDALGetRasterYSize(output.get());
        rect = QRectF(transform[0], transform[3], width * transform[1], height * transform[5]);
    }
    bool stopped = false;
    const QImage picture = rasterPicture(
        output.get(), { progress.get(), converted ? kRasterWarpShare : 0, kRasterReadEnd },
        blackTransparent, stopped);
    output.reset();
    if (stopped)
        return cancelledRun();
    if (picture.isNull())
        return failure(QStringLiteral("the raster's bands do not read"));
    if (isCancelled(progress))
        return cancelledRun();

    ScratchFile png(makeTempFileIn(tempFolder, QString(), QStringLiteral("png")));
    if (png.path().isEmpty())
        return failure(QStringLiteral("no temporary file"));
    if (!writeFastPng(picture, png.path(), { progress.get(), kRasterReadEnd, 100 }))
        return isCancelled(progress) ? cancelledRun()
                                     : failure(QStringLiteral("the picture could not be written"));

    TaskResult result;
    result.ok = true;
    result.path = png.release();
    result.made = result.path;
    result.rect = rect;
    return result;
}

TaskResult geoVectorTask(const QString &source, const QString &wkt, const QString &tempFolder,
                         const std::shared_ptr<ZGeoProgress> &progress)
{
    if (progress)
        progress->percent = 0;
    const QString projection = getVectorFileProjection(source);
    if (projection.isEmpty())
        return failure(QStringLiteral("the file does not open as vector data or has no "
                                      "projection"));
    if (!readableReference(wkt))
        return failure(QStringLiteral("the target projection does not read"));
    if (isCancelled(progress))
        return cancelledRun();
    QString current = source;
    QString made;
    if (!sameReference(projection, wkt)) {
        // A folder of its own, made exclusively, holds the GeoPackage; it stays for the reader.
        ZTemporaryDir folder(tempFolder + QStringLiteral("XXXXXX"));
        if (!folder.isValid())
            return failure(QStringLiteral("no temporary folder"));
        const QString target = folder.path() + QStringLiteral("/layers.gpkg");
        if (!warpShp(source, target, wkt, { progress.get(), 0, 100 }))
            return isCancelled(progress) ? cancelledRun()
                                         : failure(QStringLiteral("the reprojection failed"));
        folder.setAutoRemove(false);
        current = target;
        made = folder.path();
    }
    TaskResult result;
    result.ok = true;
    result.path = current;
    result.made = made;
    result.rect = getVectorFileExtent(current);
    return result;
}

// Removes a file or folder a conversion made in the temporary folder.
void removeMade(const QString &made)
{
    if (made.isEmpty())
        return;
    const QFileInfo info(made);
    if (info.isDir() && !info.isSymLink())
        QDir(made).removeRecursively();
    else
        QFile::remove(made);
}

// Runs task on a worker and the callback with its result on the calling thread afterwards. A
// run cancelled through progress, also one whose task ended just before, calls back with
// (false, ZGeoUtil::cancelledText()) and leaves no file behind.
void startTask(std::function<TaskResult()> task, const QString &source, const QString &pathKey,
               ZGeoUtil::Callback callback, std::shared_ptr<ZGeoProgress> progress,
               const char *name)
{
    new ZThread(
        [task, pathKey, source, name, progress](ZThread *thread) {
            ZGdalMessages messages;
            const TaskResult result = task();
            for (int waited = 0;
                 zekra_test::geoTasksHeld() && !isCancelled(progress) && waited < 30000;
                 waited += 10)
                QThread::msleep(10);
            QVariantMap map;
            if (!result.ok) {
                if (result.cancelled) {
                    map.insert(kCancelledKey, true);
                    thread->setResult(map);
                    return;
                }
                qWarning().noquote()
                    << name << "failed:" << source << "-" << result.reason << messages.text();
                return;
            }
            if (progress)
                progress->percent = 100;
            map.insert(pathKey, result.path);
            map.insert(kRectKey, result.rect);
            map.insert(kMadeKey, result.made);
            thread->setResult(map);
        },
        [callback, pathKey, progress](ZThread *thread) {
            const QVariantMap map = thread->result().toMap();
            const bool cancelled = map.contains(kCancelledKey) || isCancelled(progress);
            if (cancelled)
                removeMade(map.value(kMadeKey).toString());
            if (!callback)
                return;
            if (cancelled) {
                callback(false, ZGeoUtil::cancelledText(), QRectF());
                return;
            }
            if (!map.contains(pathKey)) {
                callback(false, QString(), QRectF());
                return;
            }
            callback(true, map.value(pathKey).toString(), map.value(kRectKey).toRectF());
        },
        g_engine);
}
} // namespace

ZGeoUtil::ZGeoUtil(QObject *parent) : QObject(parent) { }
ZGeoUtil::~ZGeoUtil() = default;

bool ZGeoUtil::isMapLabelGroup(QObject *symbol) const
{
    return ZMapLabels::labelGroupOf(symbol) != nullptr || ZMapPointLayers::layerOf(symbol);
}

QVariantMap ZGeoUtil::mapLabelStyle(QObject *symbol) const
{
    if (ZMapPointLayer *layer = ZMapPointLayers::layerOf(symbol))
        return layer->labelStyle().toMap();
    ZPage *group = ZMapLabels::labelGroupOf(symbol);
    return group ? ZMapLabels::style(group).toMap() : QVariantMap();
}

QString ZGeoUtil::setMapLabelStyle(QObject *symbol, const QVariantMap &changes)
{
    ZMapPointLayer *layer = ZMapPointLayers::layerOf(symbol);
    ZPage *group = layer ? nullptr : ZMapLabels::labelGroupOf(symbol);
    if (!group && !layer)
        return QStringLiteral("没有选中注记组");
    const ZMapLabelStyle old = layer ? layer->labelStyle() : ZMapLabels::style(group);
    ZMapLabelStyle style = old;
    QString why;
    if (!style.update(changes, &why))
        return why;
    if (style == old)
        return QString();
    if (layer)
        history().push(new ZMapLabelStyleCommand(layer, style));
    else
        history().push(new ZMapLabelStyleCommand(group, style));
    return QString();
}

QStringList ZGeoUtil::getShapeFileFields(const QUrl &url)
{
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return QStringList();
    std::unique_ptr<ZShpReader> reader(new ZShpReader);
    return reader->getFields(url.isLocalFile() ? url.toLocalFile() : QString());
}

void ZGeoUtil::translateGeoImage(const QString &source, const QString &wkt, Callback callback,
                                 std::shared_ptr<ZGeoProgress> progress, bool blackTransparent)
{
    // Read here, on the calling thread: the task touches no document object.
    QSize maxSize = zekra_test::geoMaxPixelSize();
    if (maxSize.isEmpty()) {
        maxSize = g_document ? QSize(int(pixelLimit(g_document->maxPixelWidth())),
                                     int(pixelLimit(g_document->maxPixelHeight())))
                             : QSize(kDefaultMaxPixels, kDefaultMaxPixels);
    }
    const QString tempFolder = coreTempFolder();
    startTask(
        [=] { return geoImageTask(source, wkt, maxSize, tempFolder, blackTransparent, progress); },
        source, kImageKey, std::move(callback), progress, "translateGeoImage");
}

void ZGeoUtil::translateGeoImage(const QString &source, const QString &wkt, Callback callback,
                                 std::shared_ptr<ZGeoProgress> progress)
{
    translateGeoImage(source, wkt, std::move(callback), std::move(progress), false);
}

void ZGeoUtil::translateGeoVector(const QString &source, const QString &wkt, Callback callback,
                                  std::shared_ptr<ZGeoProgress> progress)
{
    const QString tempFolder = coreTempFolder();
    startTask([=] { return geoVectorTask(source, wkt, tempFolder, progress); }, source, kFileKey,
              std::move(callback), progress, "translateGeoVector");
}

QString ZGeoUtil::cancelledText()
{
    return QStringLiteral("已取消");
}

QRectF getVectorFileExtent(const QString &path)
{
    Dataset dataset(openDataset(path, GDAL_OF_VECTOR, false));
    if (!dataset)
        return QRectF(0, 0, 0, 0);
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    auto add = [&](const OGREnvelope &envelope) {
        if (!std::isfinite(envelope.MinX) || !std::isfinite(envelope.MinY) ||
            !std::isfinite(envelope.MaxX) || !std::isfinite(envelope.MaxY))
            return;
        if (!any) {
            minX = envelope.MinX;
            minY = envelope.MinY;
            maxX = envelope.MaxX;
            maxY = envelope.MaxY;
            any = true;
            return;
        }
        minX = qMin(minX, envelope.MinX);
        minY = qMin(minY, envelope.MinY);
        maxX = qMax(maxX, envelope.MaxX);
        maxY = qMax(maxY, envelope.MaxY);
    };
    const int layerCount = GDALDatasetGetLayerCount(dataset.get());
    for (int i = 0; i < layerCount; ++i) {
        OGRLayerH layer = GDALDatasetGetLayer(dataset.get(), i);
        if (!layer)
            continue;
        OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
        const int fieldCount = definition ? OGR_FD_GetGeomFieldCount(definition) : 0;
        if (fieldCount > 1) {
            for (int j = 0; j < fieldCount; ++j) {
                OGREnvelope envelope;
                if (OGR_L_GetExtentEx(layer, j, &envelope, TRUE) != OGRERR_NONE)
                    continue;
                OGRGeomFieldDefnH field = OGR_FD_GetGeomFieldDefn(definition, j);
                qDebug("Extent (%s): (%f, %f) - (%f, %f)", field ? OGR_GFld_GetNameRef(field) : "",
                       envelope.MinX, envelope.MinY, envelope.MaxX, envelope.MaxY);
                add(envelope);
            }
        } else {
            OGREnvelope envelope;
            if (OGR_L_GetExtent(layer, &envelope, TRUE) == OGRERR_NONE)
                add(envelope);
        }
    }
    if (!any)
        return QRectF(0, 0, 0, 0);
    // Top-left corner and negative height, as the georeferenced rectangle of a raster.
    return QRectF(minX, maxY, maxX - minX, -(maxY - minY));
}

qint64 vectorFilePointCount(const QString &path)
{
    Dataset dataset(openDataset(path, GDAL_OF_VECTOR, false));
    if (!dataset || GDALDatasetGetLayerCount(dataset.get()) < 1)
        return -1;
    OGRLayerH layer = GDALDatasetGetLayer(dataset.get(), 0);
    if (!layer)
        return -1;
    const OGRwkbGeometryType type = wkbFlatten(OGR_L_GetGeomType(layer));
    if (type != wkbPoint && type != wkbMultiPoint)
        return -1;
    return OGR_L_GetFeatureCount(layer, TRUE);
}

QString getVectorFileProjection(const QString &path)
{
    Dataset dataset(openDataset(path, GDAL_OF_VECTOR, false));
    if (!dataset || GDALDatasetGetLayerCount(dataset.get()) < 1)
        return QString();
    OGRLayerH layer = GDALDatasetGetLayer(dataset.get(), 0);
    OGRSpatialReferenceH reference = layer ? OGR_L_GetSpatialRef(layer) : nullptr;
    if (!reference)
        return QString();
    char *text = nullptr;
    QString wkt;
    if (OSRExportToPrettyWkt(reference, &text, FALSE) == OGRERR_NONE && text)
        wkt = QString::fromUtf8(text);
    CPLFree(text);
    return wkt;
}

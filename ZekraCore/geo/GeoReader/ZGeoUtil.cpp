#include "geo/GeoReader/ZGeoUtil.h"

#include "document/ZDocument.h"
#include "geo/GeoReader/ZGeoWarp.h"
#include "geo/GeoReader/ZShpReader.h"
#include "geo/ZSpatialReference.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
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
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The maximum pixel size of a picture when no document is open, as a document has it by
// default.
const int kDefaultMaxPixels = 8000;
const int kMaxNameTries = 256;

const QString kImageKey = QStringLiteral("img");
const QString kFileKey = QStringLiteral("file");
const QString kRectKey = QStringLiteral("rect");

// The temporary folder of the core, ending in "/".
QString baseTempFolder()
{
    QString folder = g_engine ? g_engine->tempPath() : zekraTempFolder();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// True when path is a directory (not a symbolic link) of this user.
bool isOwnFolder(const QString &path)
{
    QString bare = path;
    while (bare.size() > 1 && bare.endsWith(QLatin1Char('/')))
        bare.chop(1);
    struct stat info;
    if (lstat(QFile::encodeName(bare).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

// The sub-folder name without its trailing "/", or a null string when it is not one plain
// relative folder name.
QString checkedSubFolder(const QString &subFolder)
{
    QString name = subFolder;
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    if (name.isEmpty())
        return QStringLiteral("");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)) || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

QString makeTempFileIn(const QString &base, const QString &subFolder, const QString &extension)
{
    if (base.isEmpty())
        return QString();
    const QString sub = checkedSubFolder(subFolder);
    if (sub.isNull() || extension.contains(QLatin1Char('/')) ||
        extension.contains(QLatin1Char('\\')) || extension.contains(QChar(0)))
        return QString();

    QDir().mkpath(base);
    if (!isOwnFolder(base))
        return QString();
    QString folder = base;
    if (!sub.isEmpty()) {
        folder += sub + QLatin1Char('/');
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return QString();
        if (!isOwnFolder(folder))
            return QString();
    }

    static const char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const int alphabetSize = int(sizeof(kAlphabet)) - 1;
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
        QString name(6, QLatin1Char('X'));
        for (QChar &c : name)
            c = QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(alphabetSize)]);
        const QString path = folder + name + suffix;
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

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
    QString path;
    QRectF rect;
    QString reason;
};

TaskResult failure(const QString &reason)
{
    TaskResult result;
    result.reason = reason;
    return result;
}

// The PNG picture of the open raster: with three bands or more, bands 1 to 3 as red, green
// and blue, black transparent; with two, grey and alpha; with one, grey with 0 transparent.
// A null image when it has no band or a band does not read.
QImage rasterPicture(GDALDatasetH dataset)
{
    const int width = GDALGetRasterXSize(dataset);
    const int height = GDALGetRasterYSize(dataset);
    const int bandCount = GDALGetRasterCount(dataset);
    if (bandCount < 1 || width < 1 || height < 1)
        return QImage();
    const int used = bandCount >= 3 ? 3 : bandCount;
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<std::vector<quint8>> bands(used);
    for (int i = 0; i < used; ++i) {
        try {
            bands[i].resize(pixels);
        } catch (const std::bad_alloc &) {
            return QImage();
        }
        if (GDALRasterIO(GDALGetRasterBand(dataset, i + 1), GF_Read, 0, 0, width, height,
                         bands[i].data(), width, height, GDT_Byte, 0, 0) != CE_None)
            return QImage();
    }
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const size_t row = size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const size_t i = row + size_t(x);
            if (used == 3) {
                const int r = bands[0][i], g = bands[1][i], b = bands[2][i];
                line[x] = qRgba(r, g, b, r + g + b > 0 ? 255 : 0);
            } else if (used == 2) {
                const int v = bands[0][i];
                line[x] = qRgba(v, v, v, bands[1][i]);
            } else {
                const int v = bands[0][i];
                line[x] = qRgba(v, v, v, v > 0 ? 255 : 0);
            }
        }
    }
    return image;
}

TaskResult geoImageTask(const QString &source, const QString &wkt, const QSize &maxSize,
                        const QString &tempFolder)
{
    QString projection;
    {
        Dataset input(openDataset(source, GDAL_OF_RASTER));
        if (!input)
            return failure(QStringLiteral("the file does not open as a raster"));
        if (GDALGetRasterCount(input.get()) < 1)
            return failure(QStringLiteral("the raster has no band"));
        projection = QString::fromUtf8(GDALGetProjectionRef(input.get()));
    }
    if (projection.isEmpty())
        return failure(QStringLiteral("the raster has no projection"));
    if (!readableReference(wkt))
        return failure(QStringLiteral("the target projection does not read"));

    ScratchFile warped;
    QString current = source;
    if (!sameReference(projection, wkt)) {
        ScratchFile target(makeTempFileIn(tempFolder, QString(), QStringLiteral("tiff")));
        if (target.path().isEmpty())
            return failure(QStringLiteral("no temporary file"));
        if (!warpImg(source, target.path(), wkt))
            return failure(QStringLiteral("the reprojection failed"));
        warped.reset(target.release());
        current = warped.path();
    }

    // The cap applies to the raster that is resampled: a warp changes the size and the aspect,
    // and capping the warped raster keeps its pixels square.
    QSize size;
    {
        Dataset input(openDataset(current, GDAL_OF_RASTER));
        if (!input)
            return failure(QStringLiteral("the reprojected raster does not open"));
        size = cappedSize(GDALGetRasterXSize(input.get()), GDALGetRasterYSize(input.get()),
                          maxSize.width(), maxSize.height());
    }

    ScratchFile resampled(makeTempFileIn(tempFolder, QString(), QStringLiteral("tiff")));
    if (resampled.path().isEmpty())
        return failure(QStringLiteral("no temporary file"));
    if (!resample(current, resampled.path(), size.width(), size.height()))
        return failure(QStringLiteral("the resampling failed"));

    QRectF rect;
    QImage picture;
    {
        Dataset output(openDataset(resampled.path(), GDAL_OF_RASTER));
        if (!output)
            return failure(QStringLiteral("the resampled raster does not open"));
        double transform[6];
        if (GDALGetGeoTransform(output.get(), transform) != CE_None)
            return failure(QStringLiteral("the raster has no geotransform"));
        const int width = GDALGetRasterXSize(output.get());
        const int height = GDALGetRasterYSize(output.get());
        rect = QRectF(transform[0], transform[3], width * transform[1], height * transform[5]);
        picture = rasterPicture(output.get());
    }
    if (picture.isNull())
        return failure(QStringLiteral("the raster's bands do not read"));

    ScratchFile png(makeTempFileIn(tempFolder, QString(), QStringLiteral("png")));
    if (png.path().isEmpty())
        return failure(QStringLiteral("no temporary file"));
    if (!picture.save(png.path(), "PNG"))
        return failure(QStringLiteral("the picture could not be written"));

    TaskResult result;
    result.ok = true;
    result.path = png.release();
    result.rect = rect;
    return result;
}

TaskResult geoVectorTask(const QString &source, const QString &wkt, const QString &tempFolder)
{
    const QString projection = getVectorFileProjection(source);
    if (projection.isEmpty())
        return failure(QStringLiteral("the file does not open as vector data or has no "
                                      "projection"));
    if (!readableReference(wkt))
        return failure(QStringLiteral("the target projection does not read"));
    QString current = source;
    if (!sameReference(projection, wkt)) {
        // A folder of its own, made exclusively, holds the GeoPackage; it stays for the reader.
        ZTemporaryDir folder(tempFolder + QStringLiteral("XXXXXX"));
        if (!folder.isValid())
            return failure(QStringLiteral("no temporary folder"));
        const QString target = folder.path() + QStringLiteral("/layers.gpkg");
        if (!warpShp(source, target, wkt))
            return failure(QStringLiteral("the reprojection failed"));
        folder.setAutoRemove(false);
        current = target;
    }
    TaskResult result;
    result.ok = true;
    result.path = current;
    result.rect = getVectorFileExtent(current);
    return result;
}

// Runs task on a worker and the callback with its result on the calling thread afterwards.
void startTask(std::function<TaskResult()> task, const QString &source, const QString &pathKey,
               ZGeoUtil::Callback callback, const char *name)
{
    new ZThread(
        [task, pathKey, source, name](ZThread *thread) {
            ZGdalMessages messages;
            const TaskResult result = task();
            if (!result.ok) {
                qWarning().noquote()
                    << name << "failed:" << source << "-" << result.reason << messages.text();
                return;
            }
            QVariantMap map;
            map.insert(pathKey, result.path);
            map.insert(kRectKey, result.rect);
            thread->setResult(map);
        },
        [callback, pathKey](ZThread *thread) {
            if (!callback)
                return;
            const QVariantMap map = thread->result().toMap();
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

QStringList ZGeoUtil::getShapeFileFields(const QUrl &url)
{
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return QStringList();
    std::unique_ptr<ZShpReader> reader(new ZShpReader);
    return reader->getFields(url.isLocalFile() ? url.toLocalFile() : QString());
}

void ZGeoUtil::translateGeoImage(const QString &source, const QString &wkt, Callback callback)
{
    // Read here, on the calling thread: the task touches no document object.
    QSize maxSize = zekra_test::geoMaxPixelSize();
    if (maxSize.isEmpty()) {
        maxSize = g_document ? QSize(int(pixelLimit(g_document->maxPixelWidth())),
                                     int(pixelLimit(g_document->maxPixelHeight())))
                             : QSize(kDefaultMaxPixels, kDefaultMaxPixels);
    }
    const QString tempFolder = baseTempFolder();
    startTask([=] { return geoImageTask(source, wkt, maxSize, tempFolder); }, source, kImageKey,
              std::move(callback), "translateGeoImage");
}

void ZGeoUtil::translateGeoVector(const QString &source, const QString &wkt, Callback callback)
{
    const QString tempFolder = baseTempFolder();
    startTask([=] { return geoVectorTask(source, wkt, tempFolder); }, source, kFileKey,
              std::move(callback), "translateGeoVector");
}

QString makeTempFilePath(const QString &subFolder, const QString &extension)
{
    return makeTempFileIn(baseTempFolder(), subFolder, extension);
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

#include "geo/MapStage/ZGeoImageExport.h"

#include "document/ZDocument.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZPageExporter.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapStage.h"
#include "geo/ZSpatialReference.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZGrabImage.h"
#include "runtime/ZLogger.h"
#include "runtime/ZPartialRender.h"
#include "runtime/ZSafeFile.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMarginsF>
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QRectF>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include "geo/ZGeodataCalls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// What the export needs of the stage, taken when it starts: the picture arrives later and the
// stage may be gone or changed by then.
struct GeoImageJob
{
    QString file;
    QString wkt;
    QRectF extent;
    QMarginsF margins; // in picture pixels
    int width = 0; // of the picture
    int height = 0;
};

// The geotransform that sends pixel (px, py) where the stage sends the stage point (px, py):
// the content's top-left corner (left, top) lands on the extent's corner (x, y) and one pixel
// covers extent / content size. False when the content size is not positive or the extent has
// a zero side, since no pixel then has a projected place.
bool geoTransform(const GeoImageJob &job, double transform[6])
{
    const double contentWidth = job.width - job.margins.left() - job.margins.right();
    const double contentHeight = job.height - job.margins.top() - job.margins.bottom();
    if (!(contentWidth > 0) || !(contentHeight > 0) || job.extent.width() == 0 ||
        job.extent.height() == 0)
        return false;
    const double sx = job.extent.width() / contentWidth;
    const double sy = job.extent.height() / contentHeight;
    transform[0] = job.extent.x() - job.margins.left() * sx;
    transform[1] = sx;
    transform[2] = 0;
    transform[3] = job.extent.y() - job.margins.top() * sy;
    transform[4] = 0;
    transform[5] = sy;
    return std::isfinite(transform[0]) && std::isfinite(transform[3]) && std::isfinite(sx) &&
        std::isfinite(sy);
}

// Writes image (already W x H) as a 4-band byte GeoTIFF with the job's projection and
// geotransform, through a temporary file beside the target that then replaces it. On failure
// nothing is left behind, the target is untouched, reason says why for the log and tip, when
// the map itself is the cause, says it to the user.
bool writeGeoTiff(const QImage &source, const GeoImageJob &job, QString &reason, QString &tip)
{
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) {
        reason = QStringLiteral("the picture could not be converted");
        tip = QStringLiteral("地图的图像无法转换");
        return false;
    }

    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver) {
        reason = QStringLiteral("can't get gdal driver for GTiff");
        tip = QStringLiteral("缺少 GeoTIFF 写入组件");
        return false;
    }
    if (!CPLFetchBool(GDALGetMetadata(driver, nullptr), GDAL_DCAP_CREATE, false)) {
        reason = QStringLiteral("gdal driver GTiff don't support Create() Method");
        tip = QStringLiteral("缺少 GeoTIFF 写入组件");
        return false;
    }

    // GDAL writes the temporary file beside the target by its name; the safe file syncs it and
    // renames it into place, and refuses a target that is a device or another non-regular file.
    ZSafeFile partial(job.file);
    if (!partial.open(QIODevice::WriteOnly)) {
        reason = QStringLiteral("the file could not be opened: %1").arg(partial.reason());
        tip = partial.reason();
        return false;
    }
    const QByteArray partialPath = QFile::encodeName(partial.temporaryPath());

    // GDAL's own messages go to the log through reason, not to standard error.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
    // DEFLATE: lossless, and read by every GeoTIFF reader (a map's flat colours shrink to a
    // fraction); the horizontal predictor helps the imported photographs between them.
    const char *const options[] = { "COMPRESS=DEFLATE", "PREDICTOR=2", nullptr };
    GDALDatasetH dataset = GDALCreate(driver, partialPath.constData(), image.width(),
                                      image.height(), 4, GDT_Byte, const_cast<char **>(options));
    if (!dataset) {
        reason = QStringLiteral("the file could not be created: %1")
                     .arg(QString::fromUtf8(CPLGetLastErrorMsg()));
        tip = ZSafeWrite::probeWriteFailure(job.file);
        if (tip.isEmpty())
            tip = QStringLiteral("无法在目标文件夹中创建文件，请检查文件夹是否存在、是否可写");
        CPLPopErrorHandler();
        return false; // the safe file removes its temporary file
    }

    // A georeferenced picture without its projection or its geotransform would be placed
    // wrongly, or nowhere, by every program that reads it: either missing fails the export.
    bool ok = true;
    OGRSpatialReferenceH reference = zekraNewSpatialReference(job.wkt);
    if (!reference || GDALSetSpatialRef(dataset, reference) != CE_None) {
        reason = QStringLiteral("the projection could not be written: %1")
                     .arg(job.wkt.isEmpty() ? QStringLiteral("the map has none")
                                            : QString::fromUtf8(CPLGetLastErrorMsg()));
        tip = QStringLiteral("地图的坐标系无法识别");
        ok = false;
    }
    if (reference)
        OSRDestroySpatialReference(reference);
    double transform[6];
    if (ok && !geoTransform(job, transform)) {
        reason = QStringLiteral("the map has no content area or a zero-sized extent");
        tip = QStringLiteral("地图范围为空，无法确定图片的地理位置");
        ok = false;
    } else if (ok && GDALSetGeoTransform(dataset, transform) != CE_None) {
        reason = QStringLiteral("the geotransform could not be written: %1")
                     .arg(QString::fromUtf8(CPLGetLastErrorMsg()));
        tip = QStringLiteral("无法写入地理参考");
        ok = false;
    }

    static const GDALColorInterp kBands[] = { GCI_RedBand, GCI_GreenBand, GCI_BlueBand,
                                              GCI_AlphaBand };
    for (int band = 0; band < 4 && ok; ++band) {
        GDALRasterBandH handle = GDALGetRasterBand(dataset, band + 1);
        GDALSetRasterColorInterpretation(handle, kBands[band]);
        // The band's bytes are every fourth byte of the RGBA lines.
        auto *first = const_cast<uchar *>(image.constBits()) + band;
        ok = GDALRasterIO(handle, GF_Write, 0, 0, image.width(), image.height(), first,
                          image.width(), image.height(), GDT_Byte, 4,
                          int(image.bytesPerLine())) == CE_None;
        if (!ok) {
            reason = QStringLiteral("the pixels could not be written: %1")
                         .arg(QString::fromUtf8(CPLGetLastErrorMsg()));
            tip = QStringLiteral("写入像素失败，磁盘可能已满");
        }
    }
    // Closing flushes the file; a failure there is reported through the error state.
    CPLErrorReset();
    GDALClose(dataset);
    if (ok && CPLGetLastErrorType() >= CE_Failure) {
        reason = QStringLiteral("the file could not be completed: %1")
                     .arg(QString::fromUtf8(CPLGetLastErrorMsg()));
        tip = QStringLiteral("文件未能写完，磁盘可能已满");
        ok = false;
    }
    CPLPopErrorHandler();

    if (!ok) {
        // GDAL's own message rarely says why a write failed: a probe beside the file does.
        const QString cause = ZSafeWrite::probeWriteFailure(job.file);
        if (!cause.isEmpty())
            tip = cause;
        return false;
    }
    if (partial.commit())
        return true;
    reason = QStringLiteral("the finished file could not take the place of the target: %1")
                 .arg(partial.reason());
    tip = partial.reason();
    return false;
}

// Logs reason and gives what the user is to be told.
QString failureMessage(const QString &file, const QString &reason, const QString &tip)
{
    qWarning() << "exportToGeoImage:" << file << "was not written:" << reason;
    const QString text = QStringLiteral("地图未能输出为图片：%1").arg(file);
    return tip.isEmpty() ? text : QStringLiteral("%1（%2）").arg(text, tip);
}

void showFailure(const QString &message)
{
    if (g_logger)
        g_logger->showInfo(message);
}

// Logs reason, tells the user and gives what the user was told.
QString reportFailure(const QString &file, const QString &reason, const QString &tip = QString())
{
    const QString shown = failureMessage(file, reason, tip);
    showFailure(shown);
    return shown;
}

// True when the file was written; otherwise reason (for the log) and tip (for the user) say
// why.
bool writeGrab(const QImage &grabbed, const GeoImageJob &job, QString &reason, QString &tip)
{
    if (grabbed.isNull()) {
        reason = QStringLiteral("the map could not be rendered");
        tip = QStringLiteral("地图无法渲染");
        return false;
    }
    // A device pixel ratio other than 1 renders another size; the file keeps the one asked.
    const QImage image = grabbed.size() == QSize(job.width, job.height)
        ? grabbed
        : grabbed.scaled(job.width, job.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return writeGeoTiff(image, job, reason, tip);
}

} // namespace

QSize zekraGeoImageSize(const ZMapStage *stage, double dpi)
{
    if (!stage)
        return QSize();
    const double width = stage->width();
    const double height = stage->height();
    // Rounded: a sheet laid out at 906.9999 units is 907 pixels wide, not 906.
    if (!(std::round(width) >= 1) || !(std::round(height) >= 1) || !std::isfinite(width) ||
        !std::isfinite(height))
        return QSize();
    const double documentDpi = g_document ? g_document->dpi() : 0;
    double factor = 1.0;
    if (dpi > 0 && std::isfinite(dpi) && documentDpi > 0 && std::isfinite(documentDpi))
        factor = dpi / documentDpi;
    // Far beyond any picture that can be made; kept finite for the conversion to int.
    const double limit = 1e9;
    return QSize(int(std::min(limit, std::max(1.0, std::round(width * factor)))),
                 int(std::min(limit, std::max(1.0, std::round(height * factor)))));
}

double zekraGeoImageSourceDpi(const ZMapStage *stage)
{
    const double documentDpi = g_document ? g_document->dpi() : 0;
    if (!stage || !(documentDpi > 0) || !std::isfinite(documentDpi))
        return 0;
    double finest = 0;
    for (ZSymbol *symbol : stage->storedSymbols()) {
        if (!symbol || !symbol->isImageVisual())
            continue;
        ZSymbolVisual *visual = symbol->visual();
        QSet<QUrl> files;
        if (!visual || !visual->usedResources(files))
            continue;
        // The picture's place on the stage, rotation and scale of its symbol included.
        const QRectF placed = ZGrabImage::mapBoundingRect(
            visual, stage, QRectF(0, 0, visual->width(), visual->height()));
        for (const QUrl &file : qAsConst(files)) {
            if (!file.isLocalFile())
                continue;
            const QSize pixels = QImageReader(file.toLocalFile()).size();
            if (pixels.isEmpty() || !(placed.width() > 0) || !(placed.height() > 0))
                continue;
            finest = std::max(
                { finest, pixels.width() / placed.width(), pixels.height() / placed.height() });
        }
    }
    const double dpi = finest * documentDpi;
    return std::isfinite(dpi) ? dpi : 0;
}

bool zekraExportGeoImage(ZMapStage *stage, const QString &file,
                         std::function<void(bool written)> done, double dpi)
{
    return zekraExportGeoImageAt(stage, file, dpi, [done](bool written, const QString &) {
        if (done)
            done(written);
    });
}

namespace {

// What an export of stage at dpi to file writes, taken now; false, with reason (for the log)
// and tip (for the user), for a picture larger than the document allows, which would not fit
// the renderer, or the memory.
bool makeJob(ZMapStage *stage, const QString &file, double dpi, GeoImageJob &job, QString &reason,
             QString &tip)
{
    const QSize size = zekraGeoImageSize(stage, dpi);
    job.file = file;
    job.wkt = stage->spatialReference();
    job.extent = stage->spatialPosition();
    job.width = size.width();
    job.height = size.height();
    // The margins in picture pixels, each axis by its own factor, so that the content lands
    // on the extent exactly whatever the rounding of the size.
    const QMarginsF margins = stage->mapMargins();
    const double fx = stage->width() > 0 ? size.width() / stage->width() : 1.0;
    const double fy = stage->height() > 0 ? size.height() / stage->height() : 1.0;
    job.margins = QMarginsF(margins.left() * fx, margins.top() * fy, margins.right() * fx,
                            margins.bottom() * fy);
    if (size.isEmpty()) {
        reason = QStringLiteral("the map stage has no size");
        tip = QStringLiteral("地图大小为零");
        return false;
    }
    const double maxWidth = g_document ? g_document->maxPixelWidth() : 8000;
    const double maxHeight = g_document ? g_document->maxPixelHeight() : 8000;
    if (size.width() > maxWidth || size.height() > maxHeight) {
        reason = QStringLiteral("the picture of %1 x %2 pixels exceeds %3 x %4")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(maxWidth)
                     .arg(maxHeight);
        tip = QStringLiteral("%1 × %2 像素超出上限 %3 × %4，请选较低的分辨率")
                  .arg(size.width())
                  .arg(size.height())
                  .arg(maxWidth)
                  .arg(maxHeight);
        return false;
    }
    return true;
}

// Styled shapes and SVG pictures paint only what a page view shows unless switched to their
// whole rendering, as the grab service and the page exporter switch them: the ones switched
// here, to be switched back.
QList<QPointer<QQuickItem>> paintWhole(QQuickItem *item)
{
    QList<QPointer<QQuickItem>> switched;
    if (ZPartialRender *render = ZPartialRender::of(item)) {
        const bool partial = render->isFullRender();
        render->endFullRender();
        if (partial)
            switched.append(item);
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        switched += paintWhole(child);
    return switched;
}

} // namespace

bool zekraWriteGeoImage(ZMapStage *stage, const QString &file, double dpi, QString *message,
                        QStringList *leftOut)
{
    QString reason;
    QString tip;
    GeoImageJob job;
    bool written = false;
    if (!stage || file.isEmpty()) {
        reason = QStringLiteral("no map stage or no file");
    } else if (makeJob(stage, file, dpi, job, reason, tip)) {
        QImage image(job.width, job.height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            reason = QStringLiteral("no memory for the picture");
            tip = QStringLiteral("内存不足，无法输出 %1 × %2 像素的图片")
                      .arg(job.width)
                      .arg(job.height);
        } else {
            image.fill(Qt::transparent);
            // The band is painted whole, not only where a page view shows it.
            QPointer<ZMapDecoration> decoration = stage->mapDecoration();
            if (decoration)
                decoration->holdWholePainting();
            const QList<QPointer<QQuickItem>> switched = paintWhole(stage);
            {
                QPainter painter(&image);
                painter.scale(job.width / stage->width(), job.height / stage->height());
                ZPageExporter::paintPage(&painter, stage, {}, leftOut);
            }
            for (const QPointer<QQuickItem> &item : switched) {
                if (item)
                    ZPartialRender::of(item)->beginFullRender();
            }
            if (decoration)
                decoration->releaseWholePainting();
            written = writeGeoTiff(image, job, reason, tip);
        }
    }
    if (message)
        *message = written ? QString() : failureMessage(file, reason, tip);
    return written;
}

bool zekraExportGeoImageAt(ZMapStage *stage, const QString &file, double dpi,
                           std::function<void(bool written, const QString &message)> done)
{
    if (!stage || file.isEmpty())
        return false;
    GeoImageJob job;
    QString failure;
    QString failureTip;
    if (!makeJob(stage, file, dpi, job, failure, failureTip)) {
        QTimer::singleShot(0, [file, failure, failureTip, done] {
            const QString message = failureMessage(file, failure, failureTip);
            if (done)
                done(false, message);
            showFailure(message);
        });
        return true;
    }
    const QSize size(job.width, job.height);
    const double fx = size.width() / stage->width();
    const double fy = size.height() / stage->height();

    // The band is painted whole for the picture, not only where the page view shows it.
    // At the picture's resolution, so that its lines are drawn sharp, not enlarged.
    QPointer<ZMapDecoration> decoration = stage->mapDecoration();
    const double paintScale = std::max(fx, fy);
    decoration->holdWholePainting(paintScale);
    const bool started = ZGrabImage::instance().grabItem(
        stage,
        [job, decoration, done, paintScale](const QImage &image) {
            if (decoration)
                decoration->releaseWholePainting(paintScale);
            QString reason;
            QString tip;
            const bool written = writeGrab(image, job, reason, tip);
            if (g_engine)
                g_engine->hideWaitProgress();
            const QString message = written ? QString() : failureMessage(job.file, reason, tip);
            if (done)
                done(written, message);
            // After the caller's own note, so that the reason is what the user reads last.
            if (!written)
                showFailure(message);
        },
        true, size);
    if (!started) {
        decoration->releaseWholePainting(paintScale);
        reportFailure(file, QStringLiteral("no shown window renders the map stage"),
                      QStringLiteral("没有显示该地图的窗口，无法渲染"));
        return false;
    }
    if (g_engine)
        g_engine->showWaitProgress();
    return true;
}

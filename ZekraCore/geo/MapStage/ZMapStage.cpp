#include "geo/MapStage/ZMapStage.h"

#include "geo/MapStage/ZMapDecoration.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZGrabImage.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <cpl_error.h>
#include <gdal.h>

#include <cstdio>

ZMapStage::ZMapStage() : ZStage(), m_mapDecoration(new ZMapDecoration(this)) { }

ZMapStage::~ZMapStage()
{
    delete m_mapDecoration;
    m_mapDecoration = nullptr;
}

bool ZMapStage::onSerialize(QJsonObject &json, bool load)
{
    if (!ZStage::onSerialize(json, load))
        return false;
    return m_mapDecoration->onSerialize(json, load);
}

namespace {

// Writes image as a 4-band byte TIFF to path through a temporary file beside it, which then
// replaces path. False when any step fails (nothing is left behind then).
bool writeRgbaTiff(const QImage &source, const QString &path)
{
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull())
        return false;
    // A fresh name beside the target, so the rename below stays on one file system.
    QString partialName;
    for (int i = 0; i < 100 && partialName.isEmpty(); ++i) {
        const QString candidate =
            QStringLiteral("%1.part%2")
                .arg(path)
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (!QFileInfo::exists(candidate))
            partialName = candidate;
    }
    if (partialName.isEmpty())
        return false;
    const QByteArray partialPath = QFile::encodeName(partialName);

    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver)
        return false;
    GDALDatasetH dataset = GDALCreate(driver, partialPath.constData(), image.width(),
                                      image.height(), 4, GDT_Byte, nullptr);
    if (!dataset) {
        QFile::remove(partialName);
        return false;
    }
    static const GDALColorInterp kBands[] = { GCI_RedBand, GCI_GreenBand, GCI_BlueBand,
                                              GCI_AlphaBand };
    bool ok = true;
    for (int band = 0; band < 4 && ok; ++band) {
        GDALRasterBandH handle = GDALGetRasterBand(dataset, band + 1);
        GDALSetRasterColorInterpretation(handle, kBands[band]);
        // The band's bytes are every fourth byte of the RGBA lines.
        auto *first = const_cast<uchar *>(image.constBits()) + band;
        ok = GDALRasterIO(handle, GF_Write, 0, 0, image.width(), image.height(), first,
                          image.width(), image.height(), GDT_Byte, 4,
                          int(image.bytesPerLine())) == CE_None;
    }
    // Closing flushes the file; a failure there is reported through the error state.
    CPLErrorReset();
    GDALClose(dataset);
    if (CPLGetLastErrorType() >= CE_Failure)
        ok = false;
    if (ok && std::rename(partialPath.constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    QFile::remove(partialName);
    return false;
}

} // namespace

bool ZMapStage::exportToGeoImage(const QString &file)
{
    if (file.isEmpty())
        return false;
    const bool started = ZGrabImage::instance().grabItem(
        this,
        [file](const QImage &image) {
            if (image.isNull() || !writeRgbaTiff(image, file))
                qWarning() << "exportToGeoImage: the map could not be written to" << file;
            if (g_engine)
                g_engine->hideWaitProgress();
        },
        true);
    if (started && g_engine)
        g_engine->showWaitProgress();
    if (!started)
        qWarning() << "exportToGeoImage: no shown window renders the map stage";
    return started;
}

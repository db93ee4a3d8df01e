#include "geo/GeoReader/ZGeoWarp.h"

#include <QByteArray>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <vector>

#include <cpl_error.h>
#include <gdal.h>
#include <gdal_utils.h>

struct ZGdalMessagesAccess
{
    static void add(ZGdalMessages *collector, const QString &message)
    {
        collector->m_messages.append(message);
    }
};

namespace {
std::atomic<bool> s_stop { false };

std::atomic<int> s_warpImgCalls { 0 };
std::atomic<int> s_resampleCalls { 0 };
std::atomic<int> s_warpShpCalls { 0 };

QMutex s_maxPixelMutex;
QSize s_maxPixelSize;

void CPL_STDCALL collectMessage(CPLErr level, CPLErrorNum number, const char *message)
{
    if (level != CE_Warning && level != CE_Failure && level != CE_Fatal)
        return;
    auto *collector = static_cast<ZGdalMessages *>(CPLGetErrorHandlerUserData());
    if (!collector)
        return;
    const char *kind = level == CE_Warning ? "warning" : "error";
    ZGdalMessagesAccess::add(collector,
                             QStringLiteral("%1 %2: %3")
                                 .arg(QLatin1String(kind))
                                 .arg(number)
                                 .arg(QString::fromUtf8(message)));
}

// GDAL's progress function: false stops the running call.
int CPL_STDCALL keepGoing(double, const char *, void *)
{
    return geoWarpStopRequested() ? FALSE : TRUE;
}

// A NULL-terminated argument vector for GDAL's option parsers; the byte arrays live as long
// as the object.
class Arguments
{
public:
    Arguments(std::initializer_list<QString> texts)
    {
        for (const QString &text : texts)
            m_bytes.append(text.toUtf8());
        for (QByteArray &bytes : m_bytes)
            m_pointers.push_back(bytes.data());
        m_pointers.push_back(nullptr);
    }
    char **argv() { return m_pointers.data(); }

private:
    QList<QByteArray> m_bytes;
    std::vector<char *> m_pointers;
};

GDALDatasetH openRaster(const QString &path)
{
    const QByteArray native = path.toUtf8();
    return GDALOpenEx(native.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                      nullptr, nullptr, nullptr);
}

GDALDatasetH openVector(const QString &path)
{
    const QByteArray native = path.toUtf8();
    return GDALOpenEx(native.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                      nullptr, nullptr, nullptr);
}

// Closes the dataset a utility returned, which writes it out; false when the utility failed or
// was stopped.
bool finish(GDALDatasetH result, int usageError)
{
    if (!result)
        return false;
    GDALClose(result);
    return !usageError && !geoWarpStopRequested();
}

void logFailure(const char *call, const QString &source, const QString &destination,
                const ZGdalMessages &messages)
{
    qWarning().noquote() << call << "failed:" << source << "->" << destination
                         << (geoWarpStopRequested() ? "(stopped)" : "") << messages.text();
}
} // namespace

ZGdalMessages::ZGdalMessages()
{
    CPLPushErrorHandlerEx(collectMessage, this);
}

ZGdalMessages::~ZGdalMessages()
{
    CPLPopErrorHandler();
}

QStringList ZGdalMessages::messages() const
{
    return m_messages;
}

QString ZGdalMessages::text() const
{
    return m_messages.join(QStringLiteral("; "));
}

void requestGeoWarpStop(bool stop)
{
    s_stop = stop;
}

bool geoWarpStopRequested()
{
    if (s_stop)
        return true;
    QThread *current = QThread::currentThread();
    return current && current->isInterruptionRequested();
}

bool warpImg(const QString &source, const QString &destination, const QString &wkt)
{
    ++s_warpImgCalls;
    ZGdalMessages messages;
    bool ok = false;
    if (!geoWarpStopRequested()) {
        GDALDatasetH input = openRaster(source);
        if (input) {
            Arguments arguments { QStringLiteral("-overwrite"),
                                  QStringLiteral("-of"),
                                  QStringLiteral("GTiff"),
                                  QStringLiteral("-t_srs"),
                                  wkt,
                                  QStringLiteral("-r"),
                                  QStringLiteral("bilinear"),
                                  QStringLiteral("-wo"),
                                  QStringLiteral("NUM_THREADS=ALL_CPUS") };
            GDALWarpAppOptions *options = GDALWarpAppOptionsNew(arguments.argv(), nullptr);
            if (options) {
                GDALWarpAppOptionsSetProgress(options, keepGoing, nullptr);
                const QByteArray target = destination.toUtf8();
                int usageError = FALSE;
                GDALDatasetH inputs[1] = { input };
                ok = finish(GDALWarp(target.constData(), nullptr, 1, inputs, options, &usageError),
                            usageError);
                GDALWarpAppOptionsFree(options);
            }
            GDALClose(input);
        }
    }
    if (!ok)
        logFailure("warpImg", source, destination, messages);
    return ok;
}

bool resample(const QString &source, const QString &destination, int width, int height)
{
    ++s_resampleCalls;
    ZGdalMessages messages;
    bool ok = false;
    if (width > 0 && height > 0 && !geoWarpStopRequested()) {
        GDALDatasetH input = openRaster(source);
        if (input) {
            Arguments arguments { QStringLiteral("-of"),      QStringLiteral("GTiff"),
                                  QStringLiteral("-outsize"), QString::number(width),
                                  QString::number(height),    QStringLiteral("-r"),
                                  QStringLiteral("bilinear") };
            GDALTranslateOptions *options = GDALTranslateOptionsNew(arguments.argv(), nullptr);
            if (options) {
                GDALTranslateOptionsSetProgress(options, keepGoing, nullptr);
                const QByteArray target = destination.toUtf8();
                int usageError = FALSE;
                ok = finish(GDALTranslate(target.constData(), input, options, &usageError),
                            usageError);
                GDALTranslateOptionsFree(options);
            }
            GDALClose(input);
        }
    }
    if (!ok)
        logFailure("resample", source, destination, messages);
    return ok;
}

bool warpShp(const QString &source, const QString &destination, const QString &wkt)
{
    ++s_warpShpCalls;
    ZGdalMessages messages;
    bool ok = false;
    if (!geoWarpStopRequested()) {
        GDALDatasetH input = openVector(source);
        if (input) {
            Arguments arguments { QStringLiteral("-f"), QStringLiteral("GPKG"),
                                  QStringLiteral("-t_srs"), wkt };
            GDALVectorTranslateOptions *options =
                GDALVectorTranslateOptionsNew(arguments.argv(), nullptr);
            if (options) {
                GDALVectorTranslateOptionsSetProgress(options, keepGoing, nullptr);
                const QByteArray target = destination.toUtf8();
                int usageError = FALSE;
                GDALDatasetH inputs[1] = { input };
                ok = finish(GDALVectorTranslate(target.constData(), nullptr, 1, inputs, options,
                                                &usageError),
                            usageError);
                GDALVectorTranslateOptionsFree(options);
            }
            GDALClose(input);
        }
    }
    if (!ok)
        logFailure("warpShp", source, destination, messages);
    return ok;
}

namespace zekra_test {
GeoWarpCalls geoWarpCalls()
{
    GeoWarpCalls calls;
    calls.warpImg = s_warpImgCalls;
    calls.resample = s_resampleCalls;
    calls.warpShp = s_warpShpCalls;
    return calls;
}

void resetGeoWarpCalls()
{
    s_warpImgCalls = 0;
    s_resampleCalls = 0;
    s_warpShpCalls = 0;
}

void setGeoMaxPixelSize(const QSize &size)
{
    QMutexLocker locker(&s_maxPixelMutex);
    s_maxPixelSize = size;
}

QSize geoMaxPixelSize()
{
    QMutexLocker locker(&s_maxPixelMutex);
    return s_maxPixelSize;
}
} // namespace zekra_test

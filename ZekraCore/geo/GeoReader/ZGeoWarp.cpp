/*
 * Runs GDAL's warp, translate and vector translate utilities in process and turns their outcomes
 * into a bool, a size or an open dataset. A public conversion counts itself, installs a message
 * collector on its thread, and hands its source to a helper that opens it, runs the utility and
 * closes it again. GDAL calls back through keepGoing into geoSpanStopped, which both reports the
 * percent and answers whether to stop. A failure is logged with the collected messages, so the
 * collector has to be created before the source is opened and outlive the logging. The stop flag
 * and the test counters are shared by the threads of the process.
 */
#include "geo/GeoReader/ZGeoWarp.h"

#include "geo/GeoReader/ZGeoUtil.h"

#include <QByteArray>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <vector>

#include "geo/ZGeodataCalls.h"

// The error handler has internal linkage here, so the header cannot name it as a friend; this
// struct is the friend instead and passes messages into the private list.
struct ZGdalMessagesAccess
{
    static void add(ZGdalMessages *collector, const QString &message)
    {
        collector->m_messages.append(message);
    }
};

namespace {
std::atomic<bool> s_stop { false };

// Counted on entry, before any check, so a call that is refused or stopped at once counts too. The
// size probe warpedImgSize is left out.
std::atomic<int> s_warpImgCalls { 0 };
std::atomic<int> s_resampleCalls { 0 };
std::atomic<int> s_warpShpCalls { 0 };

// A QSize is two integers: without the lock a reader could pair the width of one setting with the
// height of another.
QMutex s_maxPixelMutex;
QSize s_maxPixelSize;

void CPL_STDCALL collectMessage(CPLErr level, CPLErrorNum number, const char *message)
{
    // Debug output and CE_None are dropped, so the log entry holds only what may explain a
    // failure.
    if (level != CE_Warning && level != CE_Failure && level != CE_Fatal)
        return;
    // The pointer given to CPLPushErrorHandlerEx, which is the collector that installed this
    // handler.
    auto *collector = static_cast<ZGdalMessages *>(CPLGetErrorHandlerUserData());
    if (!collector)
        return;
    const char *kind = level == CE_Warning ? "warning" : "error";
    // GDAL's text is filled in last, so a "%1" inside it is not taken for a placeholder. Warning 1
    // with the text "no data" becomes "warning 1: no data".
    ZGdalMessagesAccess::add(collector,
                             QStringLiteral("%1 %2: %3")
                                 .arg(QLatin1String(kind))
                                 .arg(number)
                                 .arg(QString::fromUtf8(message)));
}

// GDAL's progress function over a ZGeoProgressSpan (the argument): false stops the running
// call.
int CPL_STDCALL keepGoing(double complete, const char *, void *span)
{
    // The answer is inverted: GDAL goes on at TRUE, while geoSpanStopped returns true to stop. The
    // same call records the fraction as a percent.
    return geoSpanStopped(*static_cast<const ZGeoProgressSpan *>(span), complete) ? FALSE : TRUE;
}

// A NULL-terminated argument vector for GDAL's option parsers; the byte arrays live as long
// as the object.
class Arguments
{
public:
    Arguments(std::initializer_list<QString> texts) : Arguments(QStringList(texts)) { }
    explicit Arguments(const QStringList &texts)
    {
        for (const QString &text : texts)
            m_bytes.append(text.toUtf8());
        // The pointers are taken from the stored arrays once the list is complete, and through
        // data(), because GDAL's parsers want writable char pointers.
        for (QByteArray &bytes : m_bytes)
            m_pointers.push_back(bytes.data());
        // The parsers find the end by this null: "-of" and "MEM" give three pointers.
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
    // The verbose flag makes a failed open raise an error; without it GDALOpenEx may return null
    // silently and the log would have no reason to show.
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
bool finish(GDALDatasetH result, int usageError, const ZGeoProgressSpan &span = {})
{
    if (!result)
        return false;
    // Closed before the checks below, so a stopped call also releases its dataset. Closing can
    // take a while, and a stop that arrives meanwhile still turns the result into a failure.
    GDALClose(result);
    return !usageError && !geoSpanStopped(span);
}

// The dataset a utility returned into memory, or null (the dataset closed) when the utility
// was stopped.
GDALDatasetH keep(GDALDatasetH result, const ZGeoProgressSpan &span)
{
    // GDAL may finish just as the stop arrives; the caller then gets null and has nothing to
    // close. Otherwise ownership of the dataset passes to the caller.
    if (result && geoSpanStopped(span)) {
        GDALClose(result);
        return nullptr;
    }
    return result;
}

// gdalwarp's arguments of the raster reprojection, for the output format.
QStringList warpArguments(const QString &format, const QString &wkt)
{
    // Shared by the GeoTIFF warp, the size probe and the warp into memory. The probe's size holds
    // for the real output only while they use the same arguments, so a change that affects the
    // output grid belongs here.
    return { QStringLiteral("-overwrite"),
             QStringLiteral("-of"),
             format,
             QStringLiteral("-t_srs"),
             wkt,
             QStringLiteral("-r"),
             QStringLiteral("bilinear"),
             QStringLiteral("-wo"),
             QStringLiteral("NUM_THREADS=ALL_CPUS") };
}

// Runs GDALWarp on the raster source with the arguments into destination (empty for a format
// held in memory); the result dataset, or null.
GDALDatasetH runWarp(const QString &source, const QString &destination,
                     const QStringList &arguments, const ZGeoProgressSpan &span)
{
    if (geoSpanStopped(span))
        return nullptr;
    GDALDatasetH input = openRaster(source);
    if (!input)
        return nullptr;
    GDALDatasetH result = nullptr;
    Arguments argv(arguments);
    // Null when GDAL does not accept the arguments; the result then stays null and the input is
    // still closed below.
    GDALWarpAppOptions *options = GDALWarpAppOptionsNew(argv.argv(), nullptr);
    if (options) {
        // GDAL takes a plain void pointer, hence the cast; keepGoing reads the span as const. The
        // span has to live until GDALWarp returns.
        GDALWarpAppOptionsSetProgress(options, keepGoing, const_cast<ZGeoProgressSpan *>(&span));
        const QByteArray target = destination.toUtf8();
        int usageError = FALSE;
        GDALDatasetH inputs[1] = { input };
        result = GDALWarp(target.constData(), nullptr, 1, inputs, options, &usageError);
        // A dataset that comes with a usage error is dropped, so callers have a single sign of
        // failure, the null.
        if (result && usageError) {
            GDALClose(result);
            result = nullptr;
        }
        GDALWarpAppOptionsFree(options);
    }
    GDALClose(input);
    return result;
}

// Whether the user cancelled the conversion the span belongs to.
bool cancelled(const ZGeoProgressSpan &span)
{
    // Tells the user's cancel from a stop request or a thread interruption: callers log the latter
    // two as failures but stay quiet about a cancel.
    return span.progress && span.progress->cancelled;
}

void logFailure(const char *call, const QString &source, const QString &destination,
                const ZGdalMessages &messages)
{
    qWarning().noquote() << call << "failed:" << source << "->"
                         << (destination.isEmpty() ? QStringLiteral("(memory)") : destination)
                         << (geoWarpStopRequested() ? "(stopped)" : "") << messages.text();
}
} // namespace

ZGdalMessages::ZGdalMessages()
{
    // GDAL keeps this object's address as the handler's data, so the object must not be copied or
    // moved while it is installed.
    CPLPushErrorHandlerEx(collectMessage, this);
}

ZGdalMessages::~ZGdalMessages()
{
    // Pops the newest handler of the calling thread, so a collector must be destroyed on the
    // thread that made it, and nested ones in reverse order. Local variables meet both conditions.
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

bool geoSpanStopped(const ZGeoProgressSpan &span, double fraction)
{
    // Stopping is checked before the percent is written, so a stopped call no longer moves the
    // bar. The default fraction of -1 only asks and reports nothing.
    if (geoWarpStopRequested())
        return true;
    ZGeoProgress *progress = span.progress;
    if (!progress)
        return false;
    if (progress->cancelled)
        return true;
    if (fraction >= 0) {
        // A span from 10 to 90 at fraction 0.5 gives 10 + 40 = 50. The cap keeps a fraction above
        // 1 from passing the span's end.
        const int percent = span.from + int((span.to - span.from) * qMin(fraction, 1.0));
        // Several threads may report; the percent only grows.
        int current = progress->percent.load();
        // A failed exchange reloads current. With 40 stored and 50 to write, another thread's 60
        // makes the exchange fail, current becomes 60 and the loop ends with 60 kept. The initial
        // -1 lets even 0 be written.
        while (current < percent && !progress->percent.compare_exchange_weak(current, percent)) { }
    }
    return false;
}

bool warpImg(const QString &source, const QString &destination, const QString &wkt)
{
    ++s_warpImgCalls;
    ZGdalMessages messages;
    const ZGeoProgressSpan span;
    // FALSE is passed because runWarp has already turned a usage error into null.
    const bool ok = finish(
        runWarp(source, destination, warpArguments(QStringLiteral("GTiff"), wkt), span), FALSE);
    if (!ok)
        logFailure("warpImg", source, destination, messages);
    return ok;
}

QSize warpedImgSize(const QString &source, const QString &wkt)
{
    ZGdalMessages messages;
    // A warped VRT has the size and geotransform of the warp's output and computes no pixel
    // until it is read.
    GDALDatasetH probe = runWarp(source, QString(), warpArguments(QStringLiteral("VRT"), wkt), {});
    if (!probe) {
        logFailure("warpedImgSize", source, QString(), messages);
        // A default QSize is -1 x -1 and so counts as empty.
        return QSize();
    }
    const QSize size(GDALGetRasterXSize(probe), GDALGetRasterYSize(probe));
    GDALClose(probe);
    return size;
}

ZGdalDatasetHandle warpImgToMemory(const QString &source, const QString &wkt, const QSize &size,
                                   const ZGeoProgressSpan &span)
{
    ++s_warpImgCalls;
    ZGdalMessages messages;
    // An alpha band marks the area the reprojection leaves without data, so that no colour of
    // the picture has to stand for it.
    QStringList arguments = warpArguments(QStringLiteral("MEM"), wkt)
        << QStringLiteral("-dstalpha");
    if (!size.isEmpty()) {
        // The output keeps the extent of the default size; only its pixels get larger.
        arguments << QStringLiteral("-ts") << QString::number(size.width())
                  << QString::number(size.height());
    }
    // With no destination name the returned handle is the only access to the pixels, so it is kept
    // open, not finished.
    GDALDatasetH result = keep(runWarp(source, QString(), arguments, span), span);
    if (!result && !cancelled(span))
        logFailure("warpImgToMemory", source, QString(), messages);
    return result;
}

namespace {
GDALDatasetH runTranslate(const QString &source, const QString &destination, const QString &format,
                          int width, int height, const ZGeoProgressSpan &span)
{
    // Sizes below 1 are refused before the file is opened: GDAL reads a 0 in -outsize as a side to
    // derive from the other one, which would break the promise of an exact size.
    if (width < 1 || height < 1 || geoSpanStopped(span))
        return nullptr;
    GDALDatasetH input = openRaster(source);
    if (!input)
        return nullptr;
    GDALDatasetH result = nullptr;
    Arguments arguments { QStringLiteral("-of"),      format,
                          QStringLiteral("-outsize"), QString::number(width),
                          QString::number(height),    QStringLiteral("-r"),
                          QStringLiteral("bilinear") };
    GDALTranslateOptions *options = GDALTranslateOptionsNew(arguments.argv(), nullptr);
    if (options) {
        GDALTranslateOptionsSetProgress(options, keepGoing, const_cast<ZGeoProgressSpan *>(&span));
        const QByteArray target = destination.toUtf8();
        int usageError = FALSE;
        result = GDALTranslate(target.constData(), input, options, &usageError);
        if (result && usageError) {
            GDALClose(result);
            result = nullptr;
        }
        GDALTranslateOptionsFree(options);
    }
    GDALClose(input);
    return result;
}
} // namespace

bool resample(const QString &source, const QString &destination, int width, int height)
{
    ++s_resampleCalls;
    ZGdalMessages messages;
    const ZGeoProgressSpan span;
    const bool ok = finish(
        runTranslate(source, destination, QStringLiteral("GTiff"), width, height, span), FALSE);
    if (!ok)
        logFailure("resample", source, destination, messages);
    return ok;
}

ZGdalDatasetHandle resampleToMemory(const QString &source, int width, int height,
                                    const ZGeoProgressSpan &span)
{
    ++s_resampleCalls;
    ZGdalMessages messages;
    GDALDatasetH result =
        keep(runTranslate(source, QString(), QStringLiteral("MEM"), width, height, span), span);
    if (!result && !cancelled(span))
        logFailure("resampleToMemory", source, QString(), messages);
    return result;
}

bool warpShp(const QString &source, const QString &destination, const QString &wkt,
             const ZGeoProgressSpan &span)
{
    ++s_warpShpCalls;
    ZGdalMessages messages;
    // Stays false on the early ways out: already stopped, a source that does not open, or options
    // GDAL refuses.
    bool ok = false;
    if (!geoSpanStopped(span)) {
        GDALDatasetH input = openVector(source);
        if (input) {
            Arguments arguments { QStringLiteral("-f"), QStringLiteral("GPKG"),
                                  QStringLiteral("-t_srs"), wkt };
            GDALVectorTranslateOptions *options =
                GDALVectorTranslateOptionsNew(arguments.argv(), nullptr);
            if (options) {
                GDALVectorTranslateOptionsSetProgress(options, keepGoing,
                                                      const_cast<ZGeoProgressSpan *>(&span));
                const QByteArray target = destination.toUtf8();
                int usageError = FALSE;
                GDALDatasetH inputs[1] = { input };
                ok = finish(GDALVectorTranslate(target.constData(), nullptr, 1, inputs, options,
                                                &usageError),
                            usageError, span);
                GDALVectorTranslateOptionsFree(options);
            }
            GDALClose(input);
        }
    }
    if (!ok && !cancelled(span))
        logFailure("warpShp", source, destination, messages);
    return ok;
}

namespace zekra_test {
GeoWarpCalls geoWarpCalls()
{
    // The counters are read one after another, so the three numbers belong together only while no
    // call is starting.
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

namespace {
    // A lone flag, so an atomic is enough where the two-part pixel size needs a mutex.
    std::atomic<bool> s_holdTasks { false };
} // namespace

void holdGeoTasks(bool hold)
{
    s_holdTasks = hold;
}

bool geoTasksHeld()
{
    return s_holdTasks.load();
}
} // namespace zekra_test

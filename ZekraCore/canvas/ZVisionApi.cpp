#include "canvas/ZVisionApi.h"

#include "canvas/ZLargeBytes.h"
#include "runtime/Globals.h"
#include "runtime/ZLogger.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <atomic>

#include <dlfcn.h>

namespace {

struct VisionModule
{
    QMutex mutex;
    ZVisionApi api;
    // The table is filled, from the module or with the stand-ins: it is read without the lock.
    std::atomic<bool> filled { false };
    bool loaded = false;
    QString error;
};

VisionModule &visionModule()
{
    static VisionModule instance;
    return instance;
}

// The module file: ZEKRA_VISION_MODULE when set (a packager's layout), otherwise
// libZekraVision.so beside the core library, where the build and the installation put it.
QString visionModuleFile()
{
    const QByteArray set = qgetenv("ZEKRA_VISION_MODULE");
    if (!set.isEmpty())
        return QFile::decodeName(set);
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&zekraVision), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() +
            QStringLiteral("/libZekraVision.so");
    return QStringLiteral("ZekraVision");
}

// Tells the user, on the information line, why the analysis they asked for did nothing. The
// analyses also run on worker threads: the line is shown from the logger's thread.
void reportVisionMissing()
{
    const QString error = zekraVisionError();
    QPointer<ZLogger> target = g_logger;
    if (!target)
        return;
    QMetaObject::invokeMethod(
        target.data(),
        [target, error] {
            if (target)
                target->showInfo(error);
        },
        Qt::AutoConnection);
}

void fillVisionStandIns(ZVisionApi &api)
{
    api.traceBitRows = [](int, int, int, const double *, ZVisionRowBits, void *) {
        reportVisionMissing();
        return QPainterPath();
    };
    api.traceImageToPath = [](const QImage &, int) {
        reportVisionMissing();
        return QPainterPath();
    };
    api.traceMaskFlattened = [](const QImage &, int, double) {
        reportVisionMissing();
        return QPainterPath();
    };
    api.traceMaskToPath = [](const QByteArray &, const QSize &) {
        reportVisionMissing();
        return QPainterPath();
    };
    api.mattingImageByGrabcut = [](QImage &, QPainterPath &, bool, bool, int) {
        reportVisionMissing();
        return false;
    };
    api.foregroundByThreshold = [](const QImage &) {
        reportVisionMissing();
        return QByteArray();
    };
    api.decodeQr = [](const QImage &) {
        reportVisionMissing();
        return QString();
    };
}

// Opens the module and fills the table; the stand-ins when that fails. Under the lock.
void openVisionModule(VisionModule &m)
{
    const QString file = visionModuleFile();
    // Never unloaded: the libraries it links keep thread pools of their own until the process
    // ends.
    auto *library = new QLibrary(file);
    static const ZVisionHost host { &ZLargeBytes::allocate, &ZLargeBytes::release };
    QString reason;
    if (!library->load()) {
        reason = library->errorString();
    } else if (auto fill =
                   reinterpret_cast<ZVisionModuleFill>(library->resolve(ZEKRA_VISION_MODULE_FILL));
               !fill) {
        reason = library->errorString();
    } else if (!fill(&m.api, sizeof(ZVisionApi), &host, sizeof(ZVisionHost))) {
        reason = QStringLiteral("%1 belongs to another build of the core").arg(file);
    } else {
        m.loaded = true;
    }
    if (!m.loaded) {
        m.error = QStringLiteral("图像分析模块无法加载: %1").arg(reason);
        qWarning().noquote() << m.error;
        fillVisionStandIns(m.api);
    }
    m.filled.store(true, std::memory_order_release);
}

} // namespace

const ZVisionApi &zekraVision()
{
    VisionModule &m = visionModule();
    if (m.filled.load(std::memory_order_acquire))
        return m.api;
    QMutexLocker lock(&m.mutex);
    if (!m.filled.load(std::memory_order_relaxed))
        openVisionModule(m);
    return m.api;
}

bool zekraVisionLoaded()
{
    VisionModule &m = visionModule();
    QMutexLocker lock(&m.mutex);
    return m.loaded;
}

QString zekraVisionError()
{
    VisionModule &m = visionModule();
    QMutexLocker lock(&m.mutex);
    return m.error;
}

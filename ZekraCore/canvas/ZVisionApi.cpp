#include "canvas/ZVisionApi.h"

#include "canvas/ZLargeBytes.h"
#include "runtime/Globals.h"
#include "runtime/ZLogger.h"
#include "runtime/ZModuleLoading.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <atomic>

namespace {

struct VisionModule : ZModuleState
{
    ZVisionApi api;
    // The table is filled, from the module or with the stand-ins: it is read without the lock.
    std::atomic<bool> filled { false };
};

VisionModule &visionModule()
{
    static VisionModule instance;
    return instance;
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
    // ZEKRA_VISION_MODULE, else libZekraVision.so beside the core library.
    const QString file = zekraModuleFile("ZEKRA_VISION_MODULE", QStringLiteral("ZekraVision"),
                                         reinterpret_cast<void *>(&zekraVision));
    static const ZVisionHost host { &ZLargeBytes::allocate, &ZLargeBytes::release };
    QString reason;
    m.loaded = zekraOpenModule<ZVisionModuleFill>(
        file, ZEKRA_VISION_MODULE_FILL,
        [&m](ZVisionModuleFill fill) {
            return fill(&m.api, sizeof(ZVisionApi), &host, sizeof(ZVisionHost));
        },
        reason);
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
    return visionModule().isLoaded();
}

QString zekraVisionError()
{
    return visionModule().loadError();
}

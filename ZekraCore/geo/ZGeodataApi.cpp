#include "geo/ZGeodataApi.h"

#include "runtime/ZModuleLoading.h"

#include <QByteArray>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <type_traits>

namespace {

// What a stand-in returns: what GDAL returns for an input it cannot read.
template <typename R> R standInResult()
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_same_v<R, CPLErr>)
        return CE_Failure;
    else if constexpr (std::is_same_v<R, const char *>)
        return "";
    else
        return R {};
}

template <typename F> struct StandIn;

template <typename R, typename... A> struct StandIn<R (*)(A...)>
{
    static R call(A...) { return standInResult<R>(); }
};

template <typename R, typename... A> struct StandIn<R (*)(A...) noexcept>
{
    static R call(A...) noexcept { return standInResult<R>(); }
};

struct GeodataModule : ZModuleState
{
    ZGeodataApi api;
    // The table is filled, from the module or with the stand-ins.
    bool filled = false;
    // GDAL's drivers are registered: the table is read without the lock.
    std::atomic<bool> registered { false };
    QByteArray errorUtf8;
};

GeodataModule &geodataModule()
{
    static GeodataModule instance;
    return instance;
}

void fillStandIns(GeodataModule &m)
{
// A few of GDAL's declarations carry attributes (a warning on an unused result) that a
// template argument drops; the stand-ins need none of them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
#define ZEKRA_GEODATA_STAND_IN(name) m.api.name = &StandIn<decltype(&::name)>::call;
    ZEKRA_GEODATA_FUNCTIONS(ZEKRA_GEODATA_STAND_IN)
#undef ZEKRA_GEODATA_STAND_IN
#pragma GCC diagnostic pop
    // OGRErr is an int whose zero means success: these say failure explicitly.
    m.api.OSRImportFromEPSG = [](OGRSpatialReferenceH, int) -> OGRErr { return OGRERR_FAILURE; };
    m.api.OSRExportToPrettyWkt = [](OGRSpatialReferenceH, char **, int) -> OGRErr {
        return OGRERR_FAILURE;
    };
    m.api.OGR_L_GetExtent = [](OGRLayerH, OGREnvelope *, int) -> OGRErr { return OGRERR_FAILURE; };
    m.api.OGR_L_GetExtentEx = [](OGRLayerH, int, OGREnvelope *, int) -> OGRErr {
        return OGRERR_FAILURE;
    };
    m.api.OGR_G_Transform = [](OGRGeometryH, OGRCoordinateTransformationH) -> OGRErr {
        return OGRERR_FAILURE;
    };
    m.api.zekraSetReferenceFromUserInput = [](OGRSpatialReferenceH, const char *) -> OGRErr {
        return OGRERR_FAILURE;
    };
    m.api.CPLGetLastErrorType = []() -> CPLErr { return CE_Failure; };
    // The message an import shows for a file it could not read names the missing module.
    m.api.CPLGetLastErrorMsg = []() -> const char * {
        return geodataModule().errorUtf8.constData();
    };
}

// Opens the module and fills the table; the stand-ins when that fails. Under the lock.
void open(GeodataModule &m)
{
    // ZEKRA_GEODATA_MODULE, else libZekraGeodata.so beside the core library. GDAL keeps
    // threads and handlers of its own until the process ends: the module stays loaded.
    const QString file = zekraModuleFile("ZEKRA_GEODATA_MODULE", QStringLiteral("ZekraGeodata"),
                                         reinterpret_cast<void *>(&zekraGeodata));
    QString reason;
    m.loaded = zekraOpenModule<ZGeodataModuleFill>(
        file, ZEKRA_GEODATA_MODULE_FILL,
        [&m](ZGeodataModuleFill fill) { return fill(&m.api, sizeof(ZGeodataApi)); }, reason);
    if (!m.loaded) {
        m.error = QStringLiteral("地理数据模块无法加载: %1").arg(reason);
        m.errorUtf8 = m.error.toUtf8();
        qWarning().noquote() << m.error;
        fillStandIns(m);
    }
    m.filled = true;
}

} // namespace

const ZGeodataApi &zekraGeodata()
{
    GeodataModule &m = geodataModule();
    if (m.registered.load(std::memory_order_acquire))
        return m.api;
    QMutexLocker lock(&m.mutex);
    if (!m.filled)
        open(m);
    if (!m.registered.load(std::memory_order_relaxed)) {
        m.api.GDALAllRegister();
        m.registered.store(true, std::memory_order_release);
    }
    return m.api;
}

bool zekraGeodataLoaded()
{
    return geodataModule().isLoaded();
}

QString zekraGeodataError()
{
    return geodataModule().loadError();
}

void zekraGeodataRelease()
{
    GeodataModule &m = geodataModule();
    QMutexLocker lock(&m.mutex);
    if (!m.registered.load(std::memory_order_relaxed))
        return;
    m.registered.store(false, std::memory_order_release);
    m.api.GDALDestroyDriverManager();
    m.api.OGRCleanupAll();
}

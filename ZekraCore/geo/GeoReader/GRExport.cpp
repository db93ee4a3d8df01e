#include "geo/GeoReader/GRExport.h"

#include "geo/GeoReader/ZGeoUtil.h"
#include "geo/GeoReader/ZGeoWarp.h"
#include "geo/ZGeodataApi.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

namespace {
QPointer<ZGeoUtil> s_geoUtil;
bool s_started = false;
} // namespace

bool geoReaderInitialize(QQmlEngine *engine)
{
    // GDAL's drivers are registered when the geodata module is opened, on the first geodata
    // call: starting the core loads no GDAL.
    s_started = true;
    s_geoUtil = new ZGeoUtil(engine);
    QQmlEngine::setObjectOwnership(s_geoUtil, QQmlEngine::CppOwnership);
    // A warp still running when the event loop quits stops, so that shutdown, which waits for
    // the workers, does not wait for it.
    requestGeoWarpStop(false);
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, s_geoUtil,
                         [] { requestGeoWarpStop(true); });
    qmlRegisterSingletonType<ZGeoUtil>(
        "Zekra", 1, 0, "GeoUtil",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return s_geoUtil.data(); });
    return true;
}

void geoReaderUninitialize()
{
    if (!s_started)
        return;
    s_started = false;
    zekraGeodataRelease();
}

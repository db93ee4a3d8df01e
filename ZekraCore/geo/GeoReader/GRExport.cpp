#include "geo/GeoReader/GRExport.h"

#include "geo/GeoReader/ZGeoUtil.h"

#include <QPointer>
#include <QQmlEngine>

#include <gdal.h>
#include <ogr_api.h>

namespace {
QPointer<ZGeoUtil> s_geoUtil;
bool s_started = false;
} // namespace

bool geoReaderInitialize(QQmlEngine *engine)
{
    GDALAllRegister();
    s_started = true;
    s_geoUtil = new ZGeoUtil(engine);
    QQmlEngine::setObjectOwnership(s_geoUtil, QQmlEngine::CppOwnership);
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
    GDALDestroyDriverManager();
    OGRCleanupAll();
}

#include "ZTestGeo.h"

#include <QByteArray>

#include <cpl_conv.h>
#include <ogr_srs_api.h>

namespace ZTestGeo {

QString epsgWkt(int code)
{
    OGRSpatialReferenceH reference = OSRNewSpatialReference(nullptr);
    QString text;
    char *wkt = nullptr;
    if (OSRImportFromEPSG(reference, code) == OGRERR_NONE &&
        OSRExportToWkt(reference, &wkt) == OGRERR_NONE)
        text = QString::fromUtf8(wkt);
    CPLFree(wkt);
    OSRDestroySpatialReference(reference);
    return text;
}

bool sameReference(const QString &a, const QString &b)
{
    OGRSpatialReferenceH first = OSRNewSpatialReference(nullptr);
    OGRSpatialReferenceH second = OSRNewSpatialReference(nullptr);
    const QByteArray textA = a.toUtf8();
    const QByteArray textB = b.toUtf8();
    const bool same = OSRSetFromUserInput(first, textA.constData()) == OGRERR_NONE &&
        OSRSetFromUserInput(second, textB.constData()) == OGRERR_NONE && OSRIsSame(first, second);
    OSRDestroySpatialReference(first);
    OSRDestroySpatialReference(second);
    return same;
}

} // namespace ZTestGeo

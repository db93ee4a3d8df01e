#include "geo/ZSpatialReference.h"

#include <QByteArray>

#include "geo/ZGeodataCalls.h"

OGRSpatialReferenceH zekraNewSpatialReference(const QString &text)
{
    const QByteArray utf8 = text.trimmed().toUtf8();
    if (utf8.isEmpty())
        return nullptr;
    OGRSpatialReferenceH reference = OSRNewSpatialReference(nullptr);
    if (!reference)
        return nullptr;
    // The text comes from users and documents: an unreadable one is an ordinary outcome, so
    // GDAL's messages stay quiet, and the reader neither opens files nor reaches the network.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    const OGRErr error = zekraSetReferenceFromUserInput(reference, utf8.constData());
    CPLPopErrorHandler();
    if (error != OGRERR_NONE) {
        OSRDestroySpatialReference(reference);
        return nullptr;
    }
    OSRSetAxisMappingStrategy(reference, OAMS_TRADITIONAL_GIS_ORDER);
    return reference;
}

OGRSpatialReferenceH zekraNewGeographicReference(OGRSpatialReferenceH reference)
{
    if (!reference)
        return nullptr;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    OGRSpatialReferenceH geographic = OSRCloneGeogCS(reference);
    CPLPopErrorHandler();
    if (geographic)
        OSRSetAxisMappingStrategy(geographic, OAMS_TRADITIONAL_GIS_ORDER);
    return geographic;
}

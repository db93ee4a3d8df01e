#include "geo/GeoReader/ZGeoUtil.h"

ZGeoUtil::ZGeoUtil(QObject *parent) : QObject(parent) { }
ZGeoUtil::~ZGeoUtil() = default;

#pragma once

// Geographic bounds in degrees: western and eastern longitude, southern and northern latitude.
struct ZGeoExtent
{
    double west = -180.0;
    double east = 180.0;
    double south = -90.0;
    double north = 90.0;
};

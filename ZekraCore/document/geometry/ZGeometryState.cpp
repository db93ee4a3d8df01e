/*
 * Reads and restores a geometry's state through its own serialiser, comparing whole JSON objects.
 */
#include "document/geometry/ZGeometryState.h"

#include "document/geometry/ZGeometry.h"

namespace ZGeometryState {

QJsonObject read(ZGeometry *geometry)
{
    QJsonObject state;
    if (geometry)
        geometry->onSerialize(state, false);
    return state;
}

bool restore(ZGeometry *geometry, const QJsonObject &state)
{
    if (!geometry || state.isEmpty())
        return false;
    if (read(geometry) == state)
        return true;
    QJsonObject copy = state;
    geometry->onSerialize(copy, true);
    // onSerialize returns true even when it skipped values, so reading the state back decides
    // success.
    return read(geometry) == state;
}

} // namespace ZGeometryState

#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>

class ZGeometry;

// The saved state of a geometry (what ZGeometry::onSerialize writes), read whole and put back
// whole. A handle rule may change more than the point it moves (a factor that stops at a cap,
// the opposite handle of a curve), so an edit that must give a geometry back exactly keeps its
// state instead of its points.
namespace ZGeometryState {

// The geometry's state; empty without a geometry.
ZEKRACORE_EXPORT QJsonObject read(ZGeometry *geometry);
// Reads a state of read() back into the geometry, unless it holds that state already or the
// state is empty. Whether the geometry holds the state afterwards.
ZEKRACORE_EXPORT bool restore(ZGeometry *geometry, const QJsonObject &state);

} // namespace ZGeometryState

/*
 * Passes fill off and stroke on to the script geometry base.
 */
#include "document/geometry/ZStrokeGeometry.h"

ZStrokeGeometry::ZStrokeGeometry(QObject *parent) : ZGeometry(false, true, parent) { }

ZStrokeGeometry::~ZStrokeGeometry() = default;

/*
 * Passes ZGeometry its two switches: filling on, stroking off.
 */
#include "document/geometry/ZFillGeometry.h"

ZFillGeometry::ZFillGeometry(QObject *parent) : ZGeometry(true, false, parent) { }

ZFillGeometry::~ZFillGeometry() = default;

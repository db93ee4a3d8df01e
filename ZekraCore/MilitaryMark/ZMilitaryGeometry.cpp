#include "MilitaryMark/ZMilitaryGeometry.h"

ZMilitaryGeometry::ZMilitaryGeometry(QObject *parent) : ZGeometry(true, true, parent) { }
ZMilitaryGeometry::~ZMilitaryGeometry() = default;

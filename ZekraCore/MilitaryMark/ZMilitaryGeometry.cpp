#include "MilitaryMark/ZMilitaryGeometry.h"

ZMilitaryGeometry::ZMilitaryGeometry(QObject *parent) : ZGeometry(parent) { }
ZMilitaryGeometry::~ZMilitaryGeometry() = default;

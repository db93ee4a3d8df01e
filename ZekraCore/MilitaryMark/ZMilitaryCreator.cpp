#include "MilitaryMark/ZMilitaryCreator.h"

ZMilitaryCreator::ZMilitaryCreator(QQuickItem *parent) : ZCreator(parent) { }
ZMilitaryCreator::~ZMilitaryCreator() = default;

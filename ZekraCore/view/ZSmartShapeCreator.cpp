#include "view/ZSmartShapeCreator.h"

ZSmartShapeCreator::ZSmartShapeCreator(QQuickItem *parent) : ZCreator(parent) { }
ZSmartShapeCreator::~ZSmartShapeCreator() = default;

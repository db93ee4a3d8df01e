#include "view/ZCreator.h"

ZCreator::ZCreator(QQuickItem *parent) : ZTool(parent) { }
ZCreator::~ZCreator() = default;

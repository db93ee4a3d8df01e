#include "view/ZSelector.h"

ZSelector::ZSelector(QQuickItem *parent) : ZTool(parent) { }
ZSelector::~ZSelector() = default;

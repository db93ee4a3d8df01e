#include "view/ZMobileSelector.h"

ZMobileSelector::ZMobileSelector(QQuickItem *parent) : ZTool(parent) { }
ZMobileSelector::~ZMobileSelector() = default;

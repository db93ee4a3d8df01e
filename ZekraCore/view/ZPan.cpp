#include "view/ZPan.h"

ZPan::ZPan(QQuickItem *parent) : ZTool(parent) { }
ZPan::~ZPan() = default;

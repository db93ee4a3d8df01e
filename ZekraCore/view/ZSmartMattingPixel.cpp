#include "view/ZSmartMattingPixel.h"

ZSmartMattingPixel::ZSmartMattingPixel(QQuickItem *parent) : ZTool(parent) { }
ZSmartMattingPixel::~ZSmartMattingPixel() = default;

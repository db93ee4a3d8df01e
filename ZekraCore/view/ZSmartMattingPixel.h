#pragma once

#include "view/ZTool.h"

// Marks foreground and background pixels for matting. QML singleton "SmartMattingPixel".
class ZEKRACORE_EXPORT ZSmartMattingPixel : public ZTool
{
    Q_OBJECT
public:
    explicit ZSmartMattingPixel(QQuickItem *parent = nullptr);
    ~ZSmartMattingPixel() override;
};

#pragma once

#include "view/ZTool.h"

// The hand tool that pans the page view. QML singleton "Pan".
class ZEKRACORE_EXPORT ZPan : public ZTool
{
    Q_OBJECT
public:
    explicit ZPan(QQuickItem *parent = nullptr);
    ~ZPan() override;
};

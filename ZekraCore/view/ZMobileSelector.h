#pragma once

#include "view/ZTool.h"

// The touch selection tool of the mobile build. QML singleton "Selector" in mobile mode.
class ZEKRACORE_EXPORT ZMobileSelector : public ZTool
{
    Q_OBJECT
public:
    explicit ZMobileSelector(QQuickItem *parent = nullptr);
    ~ZMobileSelector() override;
};

#pragma once

#include "view/ZTool.h"

// The selection tool: hit-tests, moves, resizes and rotates symbols. QML singleton "Selector".
class ZEKRACORE_EXPORT ZSelector : public ZTool
{
    Q_OBJECT
public:
    explicit ZSelector(QQuickItem *parent = nullptr);
    ~ZSelector() override;
};

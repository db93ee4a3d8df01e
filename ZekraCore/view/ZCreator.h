#pragma once

#include "view/ZTool.h"

// Base of the tools that create new symbols by dragging on the page.
class ZEKRACORE_EXPORT ZCreator : public ZTool
{
    Q_OBJECT
public:
    explicit ZCreator(QQuickItem *parent = nullptr);
    ~ZCreator() override;
};

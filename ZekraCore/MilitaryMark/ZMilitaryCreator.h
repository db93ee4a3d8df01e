#pragma once

#include "view/ZCreator.h"

// Creates military plotting marks by placing their axis points.
class ZEKRACORE_EXPORT ZMilitaryCreator : public ZCreator
{
    Q_OBJECT
public:
    explicit ZMilitaryCreator(QQuickItem *parent = nullptr);
    ~ZMilitaryCreator() override;
};

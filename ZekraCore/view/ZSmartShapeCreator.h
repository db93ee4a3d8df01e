#pragma once

#include "view/ZCreator.h"

// Creates shapes from free-hand strokes. QML singleton "SmartShapeCreator".
class ZEKRACORE_EXPORT ZSmartShapeCreator : public ZCreator
{
    Q_OBJECT
public:
    explicit ZSmartShapeCreator(QQuickItem *parent = nullptr);
    ~ZSmartShapeCreator() override;
};

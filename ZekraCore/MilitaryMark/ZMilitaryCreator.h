#pragma once

#include "view/ZCreator.h"

// The creator of military plotting marks, QML type "ZMilitaryCreator": a creator that adds
// nothing to ZCreator.
class ZEKRACORE_EXPORT ZMilitaryCreator : public ZCreator
{
    Q_OBJECT
public:
    explicit ZMilitaryCreator(QQuickItem *parent = nullptr);
    ~ZMilitaryCreator() override;
};

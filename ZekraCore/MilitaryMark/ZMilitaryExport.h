#pragma once

#include "runtime/ZekraCoreExport.h"

class QQmlEngine;

// Publishes the military plotting types to QML.
class ZEKRACORE_EXPORT ZMilitaryExport
{
public:
    // Registers "ZMilitaryGeometry" and "ZMilitaryCreator" in module "Zekra" 1.0.
    bool initialize(QQmlEngine *engine);
};

// The process-wide military export module.
ZEKRACORE_EXPORT ZMilitaryExport &militaryExport();

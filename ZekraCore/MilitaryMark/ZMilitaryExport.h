#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

class QQmlEngine;

// Publishes the military plotting types to QML; one process-wide instance.
class ZEKRACORE_EXPORT ZMilitaryExport : public QObject
{
    Q_OBJECT
public:
    explicit ZMilitaryExport(QObject *parent = nullptr);
    ~ZMilitaryExport() override;

    // Registers "ZMilitaryGeometry" and "ZMilitaryCreator" in module "Zekra" 1.0; always true.
    // The engine is unused.
    bool initialize(QQmlEngine *engine);
    // Nothing to undo: QML type registrations last for the process.
    void uninitialize();
};

// The process-wide military export module.
ZEKRACORE_EXPORT ZMilitaryExport &militaryExport();

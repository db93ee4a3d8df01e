#pragma once

// Registration of QML module "Zekra" 1.0. Start-up calls each function once, in its fixed
// order, a singleton only after the object it hands to QML exists.

#include "runtime/ZekraCoreExport.h"

class QObject;
class QQmlEngine;

// Registers the creatable types of module "Zekra" 1.0; start-up calls it once.
ZEKRACORE_EXPORT void registerQmlTypes();

// Registers the singletons that start-up publishes late, in their fixed order.
void registerQmlSingletons();
// The singletons published right after their objects exist.
void registerLoggerSingleton();
void registerTerminalSingleton(bool mobile);
void registerMobileUtilSingleton();

// Hands an object to QML, which must never delete it: C++ owns every published object.
QObject *handToQml(QObject *object);

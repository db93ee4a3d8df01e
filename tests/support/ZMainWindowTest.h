#pragma once

#include <QString>
#include <QVariant>

class QQmlEngine;
class QQuickWindow;

// Helpers for tests that run the program's real main window on a started core.

// Pulls the program's resources (its QML and translations) into the test executable: they live
// in a static library, where nothing references them by itself. Call before createMainWindow().
inline void initProgramResources()
{
    Q_INIT_RESOURCE(app);
    Q_INIT_RESOURCE(translate);
}

// Creates the main window (qrc:/qml/main.qml) in the engine's root context and waits until it
// is exposed. Returns the window, owned by the caller, or null with the reason printed.
QQuickWindow *createMainWindow(QQmlEngine *engine);

// Evaluates JavaScript in the window's own context, where its ids are known; a script error is
// printed and gives an invalid value.
QVariant evaluateInWindow(QQuickWindow *window, const QString &expression);

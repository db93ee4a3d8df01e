#pragma once

#include <QString>
#include <QVariant>

class QQmlEngine;
class QQuickWindow;
class QWindow;

// Helpers for tests that run the program's real main window on a started core.

// Pulls the program's resources (its QML and translations) into the test executable: they live
// in a static library, where nothing references them by itself. Call before createMainWindow().
inline void initProgramResources()
{
    Q_INIT_RESOURCE(app);
    Q_INIT_RESOURCE(translate);
}

// Creates the main window (qrc:/qml/main.qml) in the engine's root context and waits until it
// is exposed. The program's shell (ZAppShell) is attached to the engine and installed first, as
// ZekraApp does, so the window answers the core's requests (wait indicator, font warning,
// context menu). Returns the window, owned by the caller, or null with the reason printed.
QQuickWindow *createMainWindow(QQmlEngine *engine);

// Evaluates JavaScript in the window's own context, where its ids are known; a script error is
// printed and gives an invalid value.
QVariant evaluateInWindow(QQuickWindow *window, const QString &expression);

// Waits until the main window takes presses: it lays a mask over itself for its first moments.
// False, with the reason printed, when the mask is missing or stays.
bool waitForStartupMask(QQuickWindow *window);

// Closes the welcome dialog when the main window shows it and waits until it is gone. False,
// with the reason printed, when it stays.
bool closeWelcomeDialog(QQuickWindow *window);

// Opens the welcome dialog from the main window and waits until it is shown and exposed.
// Returns its window, or null when it does not get there within the usual wait.
QQuickWindow *openWelcomeDialog(QQuickWindow *window);

// Gives the core a new document: closes the open one, if any, waits until it is gone, and
// creates the new one. False, with the reason printed, when a step fails.
bool openNewDocument();

// A map sheet of 160 x 120 in WGS 84 showing 10 degrees west to 10 east and 10 north to 5 south,
// made with engine, put on the document's main stage and selected alone. False when the sheet
// cannot be made.
bool addSelectedMapSheet(QQmlEngine *engine);

// The dialog window that the expression item names in the window's context (such as
// "zDialogSet.documentLoader.item") once it is shown and has faded in; null when it does not
// get there within the usual wait.
QWindow *waitForDialogWindow(QQuickWindow *window, const QString &item);

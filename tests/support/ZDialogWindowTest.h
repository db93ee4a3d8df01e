#pragma once

#include <QString>

class QQuickItem;
class QQuickWindow;
class QWindow;

// Helpers for tests that drive the main window's separate dialog windows (account dialogs,
// the publish dialog and the like) with the mouse and the keyboard, as a user would.
namespace ZDialogWindowTest {

// Waits until the dialog that the expression names in the main window's context (such as
// "zDialogSet.accountLoader.item") exists, is shown, exposed and faded in; null otherwise.
QQuickWindow *waitForDialog(QQuickWindow *mainWindow, const QString &expression,
                            int timeout = 10000);

// The visible item named name in the dialog (delegates included), else the first of that
// name; null when there is none.
QQuickItem *child(QQuickWindow *dialog, const QString &name);

// A left click at the centre of the visible item named name; false when there is none.
bool click(QQuickWindow *dialog, const QString &name);

// Clicks into the field named name and types text (any characters) into it; false when
// there is no such visible field.
bool type(QQuickWindow *dialog, const QString &name, const QString &text);

// Types text (any characters) into whatever has the dialog's keyboard focus.
void typeText(QQuickWindow *dialog, const QString &text);

} // namespace ZDialogWindowTest

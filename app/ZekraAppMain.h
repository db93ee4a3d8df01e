#pragma once

#include <QStringList>
#include <QUrl>

class QIcon;
class QObject;
class QQmlApplicationEngine;

// The whole life of the program: start-up, the event loop and shut-down. main() installs
// the crash handler and calls this. Returns the process exit code: the event loop's result;
// -1 when the core fails to start; 0 when the instance marker can't be held (no window is
// shown); 1 when the main window can't be loaded.
int zekraAppMain(int &argc, char **argv);

// Installs the program's translators, owned by owner, in the application: Qt's Chinese
// catalogues for Qt's own texts (file dialogs, edit menus), then the program's Chinese
// translation, which is asked first. Missing catalogues are skipped without a message.
void zekraInstallTranslators(QObject *owner);

// The program's icon for its windows, read from the program's resources; a null icon when the
// picture can't be read.
QIcon zekraWindowIcon();

// The document to open, from the application's argument list: the first argument after the
// program path, when its file suffix is exactly "zis". Every other argument is ignored.
// Returns the absolute file URL, or an empty URL.
QUrl zekraDocumentFromArguments(const QStringList &arguments);

// The program's QML engine: created by zekraAppMain, never deleted. Null before start-up.
QQmlApplicationEngine *zekraAppEngine();

// Removes the malloc tuning that the launcher (ZekraApp, which starts this program) set, when
// it set it: GLIBC_TUNABLES and its marker ZEKRA_LAUNCHER_TUNABLES. glibc has read the tunables
// by the time main() runs; without them the processes the program starts get the user's own
// environment. A GLIBC_TUNABLES the user set (no marker) is kept. main() calls this first.
void zekraForgetLauncherSettings();

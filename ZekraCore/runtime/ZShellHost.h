#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QStringList>

// What the core asks of the program's shell, the window around the pages: to show and hide
// the wait indicator while a long task runs, to warn of the fonts a document uses that the
// system lacks, to open the context menu of the selection, to show a short message, and the
// scale of the interface that the mobile editors' handles follow. Each program installs its
// shell at start-up (ZekraApp its main window's, the companion its own); with none installed
// nothing shows and the scale is 1.
class ZEKRACORE_EXPORT ZShellHost
{
public:
    // The installed host, or null.
    static ZShellHost *installed();
    // Installs host (null removes the installed one).
    static void install(ZShellHost *host);

    // Shows the wait indicator over the window.
    virtual void showProgress() = 0;
    // Hides the wait indicator.
    virtual void hideProgress() = 0;
    // Warns that the open document uses the fonts named, which the system lacks.
    virtual void showFontWarning(const QStringList &fonts) = 0;
    // Opens the context menu of the selection (or of the page without one) at the pointer.
    virtual void openContextMenu() = 0;
    // Shows text for about durationMs milliseconds.
    virtual void showMessage(const QString &text, int durationMs) = 0;
    // The scale of the interface: a positive finite number.
    virtual double uiScale() const = 0;

protected:
    ZShellHost() = default;
    // Never deleted through the interface.
    ~ZShellHost() = default;
};

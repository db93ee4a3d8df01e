#pragma once

// Start-up work that can wait until the main window has shown its first frame (the usage
// report, for one): the program holds it while it starts and releases it once the window has
// drawn, so the window shows sooner. Unless the program holds it, such work runs at once, as a
// core started without a window (a test, a command-line export) expects. GUI thread only.

#include "runtime/ZekraCoreExport.h"

#include <QObject>

#include <functional>

namespace ZDeferredStartup {

// From now on, work handed to runAfterFirstFrame waits for release().
ZEKRACORE_EXPORT void hold();
// Runs the waiting work, oldest first, and ends the hold: work handed over afterwards runs at
// once. Without a hold it does nothing.
ZEKRACORE_EXPORT void release();
// Drops the waiting work and stops holding: the core shuts down before the window has shown.
ZEKRACORE_EXPORT void cancel();
// Runs work now, or, while the program holds start-up work, when it releases it.
ZEKRACORE_EXPORT void runAfterFirstFrame(std::function<void()> work);
// Whether work is held now.
ZEKRACORE_EXPORT bool isHeld();

} // namespace ZDeferredStartup

// Whether start-up work is held, for the interface: QML holds back the parts of the window that
// its first frames do not show until the program releases the work (published as
// "DeferredStartup"). One object for the program.
class ZEKRACORE_EXPORT ZDeferredStartupState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool held READ held NOTIFY heldChanged)

public:
    static ZDeferredStartupState *instance();
    bool held() const;

signals:
    void heldChanged();

private:
    ZDeferredStartupState() = default;
};

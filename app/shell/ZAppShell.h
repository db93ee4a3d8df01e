#pragma once

#include "runtime/ZShellHost.h"

#include <QObject>
#include <QVariant>

class QQmlEngine;

// The main window's side of what the core asks of the shell: each request becomes a signal
// that the main window (qml/main.qml) answers, through the context property "appShell". The
// shell is installed as the core's ZShellHost while it lives. ZekraApp attaches it before its
// window loads; the tests that load the main window attach it the same way.
class ZAppShell : public QObject, public ZShellHost
{
    Q_OBJECT

public:
    // The shell of engine's windows, owned by engine: made and set on the root context as
    // "appShell" the first time, the same shell on every later call. Installs it either way,
    // so it is the core's shell after the call.
    static ZAppShell *attach(QQmlEngine *engine);
    // Removes the installed host when it is this shell.
    ~ZAppShell() override;

    void showProgress() override;
    void hideProgress() override;
    void showFontWarning(const QStringList &fonts) override;
    void openContextMenu() override;
    void showMessage(const QString &text, int durationMs) override;
    // 1: the desktop window is not scaled.
    double uiScale() const override;

signals:
    void progressShown();
    void progressHidden();
    // fonts is a list of the fonts' names.
    void fontWarningRequested(const QVariant &fonts);
    void contextMenuRequested();
    void messageRequested(const QString &text, int durationMs);

private:
    explicit ZAppShell(QQmlEngine *engine);
};

#pragma once

#include "runtime/ZShellHost.h"

#include <QObject>
#include <QVariant>

class QQmlEngine;

// The main window's side of what the core asks of the shell: each request becomes a signal
// that the main window (qml/main.qml) answers, through the context property "appShell". The
// shell is installed as the core's ZShellHost while it lives.
class ZAppShell : public QObject, public ZShellHost
{
    Q_OBJECT

public:
    // Makes the shell of engine's windows, owned by engine: sets it on the root context as
    // "appShell" and installs it.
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

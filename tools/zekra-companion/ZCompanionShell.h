#pragma once

#include "runtime/ZShellHost.h"

#include <QObject>
#include <QString>

// The companion window's side of what the core asks of the shell: a message (a favourite that
// arrived) becomes messageRequested, which the window shows as a toast. The window has no wait
// indicator, font warning or context menu, and is not scaled. Installed as the core's
// ZShellHost while it lives.
class ZCompanionShell : public QObject, public ZShellHost
{
    Q_OBJECT

public:
    explicit ZCompanionShell(QObject *parent = nullptr);
    ~ZCompanionShell() override;

    void showProgress() override { }
    void hideProgress() override { }
    void showFontWarning(const QStringList &) override { }
    void openContextMenu() override { }
    void showMessage(const QString &text, int durationMs) override;
    double uiScale() const override { return 1.0; }

signals:
    void messageRequested(const QString &text, int durationMs);
};

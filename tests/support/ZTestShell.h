#pragma once

#include "runtime/ZShellHost.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

// A shell for tests that stands for the program's window: it counts what the core asks of it
// (also as the properties "shown", "hidden" and "menus", which a test may reset) and answers
// the scale it is given. Installed as the core's shell while it lives; when it goes no shell is
// installed.
class ZTestShell : public QObject, public ZShellHost
{
    Q_OBJECT
    Q_PROPERTY(int shown MEMBER progressShown)
    Q_PROPERTY(int hidden MEMBER progressHidden)
    Q_PROPERTY(int menus MEMBER menus)

public:
    explicit ZTestShell(double scale = 1.0);
    ~ZTestShell() override;

    void showProgress() override { ++progressShown; }
    void hideProgress() override { ++progressHidden; }
    void showFontWarning(const QStringList &fonts) override { fontWarnings.append(fonts); }
    void openContextMenu() override { ++menus; }
    void showMessage(const QString &text, int durationMs) override
    {
        messages.append(qMakePair(text, durationMs));
    }
    double uiScale() const override { return scale; }

    int progressShown = 0;
    int progressHidden = 0;
    QList<QStringList> fontWarnings;
    int menus = 0;
    QList<QPair<QString, int>> messages;
    double scale;
};

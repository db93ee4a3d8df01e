#pragma once

#include "ZStoreServerFixture.h"
#include "ZekraCoreFixture.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QQuickItem;
class QQuickWindow;

// The program's main window on a started core, with the store client pointed at a store
// server of the test's own, for the tests of the store window and its pages. The interface's
// URL opener records addresses instead of starting a browser.
class ZStoreWindowTest
{
public:
    ZStoreWindowTest();
    ~ZStoreWindowTest();
    ZStoreWindowTest(const ZStoreWindowTest &) = delete;
    ZStoreWindowTest &operator=(const ZStoreWindowTest &) = delete;

    // Starts the store server (filled with the demo catalogue when seed is true), then the core
    // and the main window, and closes the welcome dialog. False, with the reason printed, when
    // a step fails. From here on the warnings of the interface's QML are collected.
    bool start(bool seed = true);
    // Closes the store, the window and the core, stops the server, and gives the messages back
    // to the handler that had them before start().
    void stop();

    // The warnings (and worse) of the interface's QML, those naming a "qrc:/" file, that came
    // since start() or the last call; they are forgotten.
    QStringList takeQmlWarnings();

    ZStoreServerFixture &server() { return m_server; }
    ZekraCoreFixture &core() { return m_core; }
    QQuickWindow *window() const { return m_window; }

    // Evaluates JavaScript in the main window's context (uiManager, zDialogSet, Store, User...).
    QVariant evaluate(const QString &expression) const;
    // The same in the store window's own context (storeUIManager, zStoreWindow); invalid while
    // the store is closed.
    QVariant evaluateInStore(const QString &expression) const;

    // Points the store client at url; the test server's address when url is empty.
    void setStoreUrl(const QString &url = QString());

    // Opens the store from the main window with the given start tab and waits until its window
    // item exists; null when it does not come.
    QQuickItem *openStore(const QString &tab = QStringLiteral("精品推荐"));
    // Leaves the store for the design view and waits until its pages are gone.
    bool closeStore();
    // The store window item while the store is open, else null.
    QQuickItem *store() const;

    // The first visible item named name in the store (or the whole main window when the store is
    // closed); null when there is none.
    QQuickItem *find(const QString &name) const;
    // The visible package tile of the open store that shows the package with that id; null
    // when none does.
    QQuickItem *packageTile(qint64 id) const;
    // Waits until find(name) gives an item; null after timeout ms.
    QQuickItem *waitFor(const QString &name, int timeout = 10000) const;
    // Waits for the item named name and clicks it as clickPlaced() does.
    bool clickOn(const QString &name, int timeout = 10000);
    // Clicks item's centre, as a user would, once its place in the scene has settled: an item
    // that has just shown, or that something above it pushed down, is laid out only when the
    // next frame is prepared. Clicks anyway after timeout ms of moving; false, with no click,
    // when item is null or the window shows no frames.
    bool clickPlaced(QQuickItem *item, int timeout = 10000);
    // Clicks the field named name, selects and deletes its text with Ctrl+A and Delete, and
    // types text key by key, as a user would; false when the field could not be clicked.
    bool typeKeys(const QString &name, const QString &text);
    // typeKeys(), then true only when the field shows exactly text.
    bool typeInto(const QString &name, const QString &text);

    // The number of requests in the server's log so far, to pass to requestsSince().
    int mark() const;
    // The requests logged since the mark, those with the given path only when path is not
    // empty (each with "method", "path", "query" and "cookies").
    QList<QJsonObject> requestsSince(int mark, const QString &path = QString()) const;

    // Registers the account name on the server (once) and logs the client in with it; false
    // when the login does not succeed. A name with "@" is an e-mail address: the account is
    // registered by e-mail only, without a user name, and logs in by that address.
    bool login(const QString &name, const QString &password = QStringLiteral("secret1"));
    // Logs in as login() does with the login remembered, then again with the remembered token
    // as a later start of the program does, so the account knows no password digest; false
    // when a step does not succeed.
    bool loginRemembered(const QString &name, const QString &password = QStringLiteral("secret1"));
    // Logs the client out and waits for it.
    bool logout();
    // The account id of name on the server, -1 when there is none.
    qint64 accountId(const QString &name) const;

    // The status code last on the account's reply channel, empty when it holds none.
    QString replyCode() const;

    // The message of the open tip or warning dialog, empty while none is open.
    QString tipText() const;
    // Closes the open tip or warning dialog, if any, and waits until it is gone.
    bool closeTip();

    // Saves a picture of window as name + ".png" in ZEKRA_SCREENSHOT_DIR, else in the test's
    // working folder, to be looked at; the path is printed.
    static void saveScreenshot(QQuickWindow *window, const QString &name);

    // The last address the interface opened in the (recording) browser; empty before the first.
    QString lastOpenedUrl() const;

private:
    ZStoreServerFixture m_server;
    ZekraCoreFixture m_core;
    QQuickWindow *m_window = nullptr;
    bool m_collecting = false;
};

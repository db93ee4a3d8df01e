/*
 * Runs the real main window against a local store server so that tests can click, type, log in and
 * read back what the interface shows. start() brings up the server, the core and the window in
 * that order, and stop() takes them down in reverse. Interface state is read and changed by
 * evaluating JavaScript in the QML context, while items are looked up afresh in the live item
 * tree. Work that the interface finishes later is followed by a wait that keeps the event loop
 * running.
 */
#include "ZStoreWindowTest.h"

#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZTestWaits.h"

#include "Store/ZNetHelper.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// The QML warnings collected while a fixture is started, and the handler that had the messages
// before; the messages still reach it.
QMutex g_warningsMutex;
// Guarded by g_warningsMutex, because Qt calls the message handler on whichever thread logs.
QStringList g_qmlWarnings;
QtMessageHandler g_previousHandler = nullptr;

void collectQmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A warning such as "qrc:/Main.qml:12: TypeError" is kept; the same text logged as debug or
    // info is only passed on.
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/"))) {
        QMutexLocker locker(&g_warningsMutex);
        g_qmlWarnings.append(message);
    }
    // Called after the lock is released, so the previous handler never runs while the mutex is
    // held.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

ZStoreWindowTest::ZStoreWindowTest() = default;

// Each step of stop() checks its own state, so a test may already have called it.
ZStoreWindowTest::~ZStoreWindowTest()
{
    stop();
}

// A failed step returns at once and leaves the earlier ones running; stop() or the destructor
// takes them down.
bool ZStoreWindowTest::start(bool seed)
{
    // A second start() without a stop() must not install the collector again: it would be saved as
    // its own previous handler and call itself without end.
    if (!m_collecting) {
        g_previousHandler = qInstallMessageHandler(collectQmlWarnings);
        m_collecting = true;
    }
    initProgramResources();
    m_server.setSeed(seed);
    if (!m_server.start()) {
        qWarning() << "the store server did not start";
        return false;
    }
    if (!m_core.start()) {
        qWarning() << "the core did not start";
        return false;
    }
    // Stored before the checks below, so stop() can delete the window even when one of them fails.
    m_window = createMainWindow(m_core.engine());
    // The window takes no mouse input for its first half second: a click before that would be
    // lost.
    if (!m_window || !closeWelcomeDialog(m_window) || !waitForStartupMask(m_window))
        return false;
    // The browser is never started from a test: the opener only records.
    evaluate(QStringLiteral("zUrlOpener.opener = function(url) {}"));
    return true;
}

// The window goes before the core whose engine it was created with. The collector is removed last,
// so warnings from the teardown are still caught, and takeQmlWarnings() can fetch them afterwards.
void ZStoreWindowTest::stop()
{
    if (m_window) {
        closeStore();
        delete m_window;
        m_window = nullptr;
    }
    if (m_core.isStarted())
        m_core.stop();
    if (m_server.isRunning())
        m_server.stop();
    // The variable belongs to the whole process and would otherwise outlast this fixture.
    qunsetenv("ZEKRA_STORE_URL");
    if (m_collecting) {
        qInstallMessageHandler(g_previousHandler);
        g_previousHandler = nullptr;
        m_collecting = false;
    }
}

QStringList ZStoreWindowTest::takeQmlWarnings()
{
    QMutexLocker locker(&g_warningsMutex);
    QStringList warnings;
    // Swapping under the lock empties the shared list in one step, so a message logged meanwhile
    // lands in this result or in the next one, never in both.
    warnings.swap(g_qmlWarnings);
    return warnings;
}

// Without a window the result is an invalid QVariant, which callers read as false or as an empty
// string.
QVariant ZStoreWindowTest::evaluate(const QString &expression) const
{
    return m_window ? evaluateInWindow(m_window, expression) : QVariant();
}

QVariant ZStoreWindowTest::evaluateInStore(const QString &expression) const
{
    QQuickItem *item = store();
    if (!item)
        return QVariant();
    // The item is also the scope object, so the expression can use its properties by bare name.
    QQmlExpression script(qmlContext(item), item, expression);
    const QVariant value = script.evaluate();
    if (script.hasError())
        qWarning() << script.error().toString();
    return value;
}

void ZStoreWindowTest::setStoreUrl(const QString &url)
{
    qputenv("ZEKRA_STORE_URL", (url.isEmpty() ? m_server.url() : url).toUtf8());
}

QQuickItem *ZStoreWindowTest::openStore(const QString &tab)
{
    // The start tab is set first, so that it is in place when the change of panel loads the store.
    // The tab goes into a quoted JavaScript literal as it stands and must hold no double quote or
    // backslash.
    evaluate(QStringLiteral("uiManager.storeInitTab = \"%1\"; uiManager.topPanelName = \"Store\"")
                 .arg(tab));
    if (!QTest::qWaitFor([this] { return store() != nullptr; })) {
        qWarning() << "the store window did not open";
        return nullptr;
    }
    return store();
}

// A store that is already closed counts as success, so stop() can call this in either state.
bool ZStoreWindowTest::closeStore()
{
    if (!store())
        return true;
    evaluate(QStringLiteral("uiManager.topPanelName = \"\""));
    if (!QTest::qWaitFor([this] { return store() == nullptr; })) {
        qWarning() << "the store window did not close";
        return false;
    }
    return true;
}

// The item exists just while the loader has the store loaded, which is what openStore() and
// closeStore() wait on. The loader owns it, so the pointer must not be kept across closeStore().
QQuickItem *ZStoreWindowTest::store() const
{
    if (!m_window)
        return nullptr;
    QQuickItem *loader = findItem(m_window->contentItem(), QStringLiteral("storeLoader"));
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

QQuickItem *ZStoreWindowTest::find(const QString &name) const
{
    if (!m_window)
        return nullptr;
    // While the store is open only its own subtree is searched; items of the main window outside
    // it are not found.
    QQuickItem *root = store();
    return findVisible(root ? root : m_window->contentItem(), name);
}

QQuickItem *ZStoreWindowTest::packageTile(qint64 id) const
{
    for (QQuickItem *tile : visibleItems(store(), QStringLiteral("storeViewItem"))) {
        const QVariant package = tile->property("zisPackage");
        // The tile's package may be a QObject or a plain map, and the id is read from whichever it
        // is.
        QObject *object = package.value<QObject *>();
        const QVariant tileId =
            object ? object->property("id") : package.toMap().value(QStringLiteral("id"));
        // An invalid variant converts to 0, so without the first test a tile lacking an id would
        // match id 0.
        if (tileId.isValid() && tileId.toLongLong() == id)
            return tile;
    }
    return nullptr;
}

QQuickItem *ZStoreWindowTest::waitFor(const QString &name, int timeout) const
{
    QQuickItem *item = nullptr;
    // The lambda stores each lookup, so after the wait item holds the last result, null on a
    // timeout.
    QTest::qWaitFor([&] { return (item = find(name)) != nullptr; }, timeout);
    return item;
}

// The timeout applies to the appearing and to the settling separately, so a call can last well
// beyond it.
bool ZStoreWindowTest::clickOn(const QString &name, int timeout)
{
    QQuickItem *item = waitFor(name, timeout);
    if (!item) {
        qWarning() << "no visible item" << name;
        return false;
    }
    return clickPlaced(item, timeout);
}

bool ZStoreWindowTest::clickPlaced(QQuickItem *item, int timeout)
{
    if (!item || !m_window)
        return false;
    // A positioner places an item that has just shown, or moves it when something before it
    // grows (a picture that has loaded), when the next frame is prepared; a place read before
    // that frame is stale and a click there misses the item. So the place is read after whole
    // frames, until two readings agree. The centre is read, not the corner, so an item that
    // turns about its centre counts as placed.
    QPointer<QQuickItem> target(item);
    // No real item has this place and size, so at least two readings are taken before a click.
    QRectF last(QPointF(-1e9, -1e9), QSizeF(-1, -1));
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The item can be destroyed while frames are processed; target is then null and no click
        // is made.
        if (!waitForFrame(m_window, timeout) || !target)
            return false;
        const QRectF now(target->mapToScene(QPointF(target->width() / 2, target->height() / 2)),
                         QSizeF(target->width(), target->height()));
        // Centres at y 100, 140 and 140 lead to a click after the third reading. The size is
        // compared too, so an item still growing about a fixed centre counts as moving.
        if (now == last || clock.elapsed() > timeout)
            break;
        last = now;
    }
    return click(m_window, target);
}

bool ZStoreWindowTest::typeKeys(const QString &name, const QString &text)
{
    if (!clickOn(name))
        return false;
    QQuickWindow *target = window();
    // Keys are sent to the window, which hands them to the item with focus; the click above has to
    // give the field that focus.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
    // Each character travels as the event's text with no key code, so characters without a key of
    // their own can be typed too.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    return true;
}

bool ZStoreWindowTest::typeInto(const QString &name, const QString &text)
{
    if (!typeKeys(name, text))
        return false;
    // Compared exactly, so a field that cuts "abcdef" to "abcde" gives false.
    QQuickItem *field = find(name);
    return field && field->property("text").toString() == text;
}

int ZStoreWindowTest::mark() const
{
    return m_server.requestLog().size();
}

QList<QJsonObject> ZStoreWindowTest::requestsSince(int mark, const QString &path) const
{
    QList<QJsonObject> found;
    const QList<QJsonObject> log = m_server.requestLog();
    // A mark of 3 with five requests logged looks at entries 3 and 4. A negative mark reads from
    // the start, and one past the end finds nothing.
    for (int i = qMax(0, mark); i < log.size(); ++i) {
        if (path.isEmpty() || log.at(i).value(QStringLiteral("path")).toString() == path)
            found.append(log.at(i));
    }
    return found;
}

qint64 ZStoreWindowTest::accountId(const QString &name) const
{
    return m_server.accountId(name);
}

bool ZStoreWindowTest::login(const QString &name, const QString &password)
{
    // Registration and login both send the hex MD5 digest, never the plain password.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
    // An address registers as an e-mail account without a user name, as the registration
    // dialog does.
    const bool byMail = name.contains(QLatin1Char('@'));
    // An existing account is not registered again, so the password given here sets the account's
    // password on the first call only.
    if (accountId(name) < 0) {
        const ZStoreServerFixture::Reply reply = m_server.request(
            "POST", "/api/v1//user",
            ZNetHelper::formText({ { QStringLiteral("name"), byMail ? QString() : name },
                                   { QStringLiteral("email"),
                                     byMail ? name : name + QStringLiteral("@example.org") },
                                   { QStringLiteral("password"), digest },
                                   { QStringLiteral("passwordLevel"), QStringLiteral("2") } })
                .toUtf8());
        if (reply.statusCode != QLatin1String("s000001")) {
            qWarning() << "registration refused:" << reply.body;
            return false;
        }
    }
    // The third argument is the length of the plain password, 7 for "secret1", which the digest no
    // longer shows.
    evaluate(
        QStringLiteral("User.login(\"%1\", \"%2\", %3)").arg(name, digest).arg(password.size()));
    // The flag is tested before any waiting, so a client that is already logged in passes at once;
    // loginRemembered() clears it beforehand.
    if (!QTest::qWaitFor([this] { return evaluate(QStringLiteral("User.logined")).toBool(); },
                         20000)) {
        qWarning() << "the login did not succeed";
        return false;
    }
    return true;
}

bool ZStoreWindowTest::loginRemembered(const QString &name, const QString &password)
{
    evaluate(QStringLiteral("User.logined = false; User.rememberPassword = true; "
                            "User.autoLogin = false"));
    if (!login(name, password))
        return false;
    // Logged out locally only: a logout would tell the server and forget the token.
    evaluate(QStringLiteral("User.logined = false; User.password = \"\""));
    const QString token =
        evaluate(QStringLiteral("User.passwordOfNEP(\"%1\")").arg(name)).toString();
    // Checked separately, so that a token that was not stored is not reported as a refused login.
    if (token.isEmpty()) {
        qWarning() << "no remembered login for" << name;
        return false;
    }
    // arg() fills both places marked %1 with the name; the token itself stays inside the
    // JavaScript.
    evaluate(QStringLiteral("User.login(\"%1\", User.passwordOfNEP(\"%1\"), User.passwordLength)")
                 .arg(name));
    if (!QTest::qWaitFor([this] { return evaluate(QStringLiteral("User.logined")).toBool(); },
                         20000)) {
        qWarning() << "the remembered login did not succeed";
        return false;
    }
    // The password was emptied before the second login, so text here means that the token login
    // filled it again.
    return evaluate(QStringLiteral("User.password")).toString().isEmpty();
}

bool ZStoreWindowTest::logout()
{
    evaluate(QStringLiteral("User.logout()"));
    return QTest::qWaitFor([this] { return !evaluate(QStringLiteral("User.logined")).toBool(); });
}

QString ZStoreWindowTest::lastOpenedUrl() const
{
    return evaluate(QStringLiteral("zUrlOpener.lastOpened")).toString();
}

QString ZStoreWindowTest::tipText() const
{
    // The message is read only when a dialog item exists, and String() turns a message of another
    // type into text.
    return evaluate(QStringLiteral("zDialogSet.messageLoader.item ?"
                                   " String(zDialogSet.messageLoader.item.msg) : \"\""))
        .toString();
}

bool ZStoreWindowTest::closeTip()
{
    if (evaluate(QStringLiteral("zDialogSet.messageLoader.item !== null")).toBool())
        evaluate(QStringLiteral("zDialogSet.messageLoader.item.close()"));
    return QTest::qWaitFor([this] {
        return evaluate(QStringLiteral("zDialogSet.messageLoader.item === null")).toBool();
    });
}

void ZStoreWindowTest::saveScreenshot(QQuickWindow *window, const QString &name)
{
    QString folder = qEnvironmentVariable("ZEKRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = QDir::currentPath();
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
    // The path is printed only when the file was really written.
    if (window && window->grabWindow().save(path, "PNG"))
        qInfo().noquote() << "screenshot:" << path;
}

QString ZStoreWindowTest::replyCode() const
{
    // Text that is not a JSON object falls through the chain as an empty object, so the result is
    // an empty string and not an error.
    return QJsonDocument::fromJson(evaluate(QStringLiteral("User.replyInfo")).toString().toUtf8())
        .object()
        .value(QStringLiteral("statusCode"))
        .toString();
}

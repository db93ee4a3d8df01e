// The account against the store server, read back from its request log: the request of each
// operation (method, path, fields), the silence of logged-in operations while logged out, one
// running request at a time, how replies change the account, no password digest or token in
// any log line, and the remembered login replayed as a token.
#include "ZCannedReplyServer.h"
#include "ZStoreServerFixture.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "Store/StoreExport.h"
#include "Store/ZNetHelper.h"
#include "Store/ZUser.h"
#include "Store/ZUserHistory.h"
#include "Store/ZUserRecord.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJSEngine>
#include <QMutex>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Qt may call a message handler from whichever thread logs, so the list is shared between threads.
// Appending in captureMessage and filtering in messagesContaining both take this lock.
QMutex s_messagesLock;
QStringList s_messages;
// Filled by initTestCase with the handler that was active before, so that captured messages still
// reach the normal output, and put back by cleanupTestCase.
QtMessageHandler s_previousHandler = nullptr;

// Keeps every message of the run, so the test can look for secrets in the log.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        // The inner block releases the lock before the previous handler is called. QMutex is not
        // recursive here, so a handler that logged something itself would otherwise come back in
        // and block on its own lock.
        QMutexLocker locker(&s_messagesLock);
        s_messages.append(message);
    }
    // The new handler is active before qInstallMessageHandler has returned the old one, so a
    // message logged in between finds a null pointer here. It is still kept in the list, just not
    // passed on.
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// Returns the messages that hold the text as a case-sensitive substring. A null string is
// contained in every message, so messagesContaining(QString()) gives the whole log, which
// requests() uses to count messages.
QStringList messagesContaining(const QString &secret)
{
    QMutexLocker locker(&s_messagesLock);
    return s_messages.filter(secret);
}

// Lower-case hex MD5 of the UTF-8 bytes: 16 bytes give 32 characters. It is computed here
// independently of ZUser, so cryptoPassword() can compare the account's own result with it.
QString digestOf(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Two different digests, so a password change can be checked for both the old and the new one. The
// tests also search request lines and messages for these exact texts, which is why they stay fixed
// for the whole run.
const QString kDigest = digestOf(QStringLiteral("typed secret"));
const QString kNewDigest = digestOf(QStringLiteral("another secret"));

// Waits until the spy has seen at least count signals since it was created, not since this call. A
// second reply on the same spy therefore needs count 2; with 1 the call would return at once on
// the first reply. Gives false after 25 seconds.
bool waitReply(QSignalSpy &spy, int count = 1)
{
    return QTest::qWaitFor([&] { return spy.count() >= count; }, 25000);
}

// Runs a call on the account from script, as the pages do.
void callFromScript(ZUser *account, const QString &call)
{
    QJSEngine js;
    // newQObject hands an object without a parent to the script engine unless its ownership was
    // set before. The accounts here often live on the stack, and the engine, which goes at the end
    // of this function, must not delete them.
    QQmlEngine::setObjectOwnership(account, QQmlEngine::CppOwnership);
    js.globalObject().setProperty(QStringLiteral("user"), js.newQObject(account));
    // A script error, such as an unknown method or wrong arguments, comes back as an error value
    // and not as a C++ exception. Without the check below, a misspelt call would look like an
    // operation that sends nothing.
    const QJSValue result = js.evaluate(call);
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
}

// Brings the expected values into the form of the parsed log line, so objects compare without
// regard to the order of keys. Types still count: the number 32 matches a logged length, the text
// "32" does not.
QJsonObject fieldsOf(const QVariantMap &fields)
{
    return QJsonObject::fromVariantMap(fields);
}
} // namespace

// The tests share one store server, one core and one canned peer, and steer the accounts by the
// environment variable ZEKRA_STORE_URL: it names the real store by default, and the peer where a
// test needs a fixed or missing answer. Most tests make their own ZUser; what they leave in the
// environment, the peer or the saved users file is undone in cleanup().
class TestZUser : public QObject
{
    Q_OBJECT

public:
    // Members are constructed before this body runs, so the scratch folder already has a path.
    // Setting it here also comes before initTestCase, where the store and the core are started.
    TestZUser()
    {
        // The saved users file lives in the documents folder: a scratch home keeps the test
        // away from a real one, also when it runs outside its isolated environment.
        qputenv("HOME", m_home.path().toUtf8());
    }

private slots:
    void initTestCase()
    {
        // Installed before anything is started, so messages logged while the servers and the core
        // come up are searched for secrets as well.
        s_previousHandler = qInstallMessageHandler(captureMessage);
        QVERIFY(m_store.start());
        QVERIFY(m_core.start());
        QVERIFY(m_peer.start());
        // Makes sure the core talks to the server of this test. With another host, the request log
        // would stay empty and the checks on it would say nothing about the account.
        QCOMPARE(netHelper().packageServiceHost(), m_store.url());
        m_storeUrl = m_store.url();
    }

    void cleanupTestCase()
    {
        // The core stops while its server still runs, and the capture ends last, so messages
        // logged during the shutdown still pass through it. The store has to end with exit code 0.
        m_core.stop();
        QCOMPARE(m_store.stop(), 0);
        qInstallMessageHandler(s_previousHandler);
    }

    // Qt Test calls this after each test function and after each data row. Tests can thus redirect
    // the store address or set up the peer without undoing it themselves, also when a check fails
    // halfway and the function returns early.
    void cleanup()
    {
        qputenv("ZEKRA_STORE_URL", m_storeUrl.toUtf8());
        // A remembered login left in this file would be replayed by the next account that reads
        // it, so each test begins without one.
        QFile::remove(ZUser::userConfigPath());
        // Tests compare m_peer.requests.size() with fixed numbers, so the count has to begin at
        // zero for each of them.
        m_peer.requests.clear();
        m_peer.silent = false;
        m_peer.status = "200 OK";
        m_peer.headers.clear();
        m_peer.body.clear();
    }

    // The interface's view: writes report once per change; a logout leaves the logged-in
    // state at once and keeps the login name, the name, the id and the login choices (never
    // ticked on their own), and resets the profile.
    void fromQml()
    {
        QScopedPointer<QObject> probe(m_core.createQml(R"(
            import QtQuick 2.5
            import Zekra 1.0
            QtObject {
                property int changes: 0
                property var start: [User.logined, User.name, User.uid]
                property var userConnection: Connections {
                    target: User
                    function onUserInfoChanged() { changes++ }
                }
                function logIn() {
                    User.logined = true; User.logined = true
                    User.name = "anna"; User.uid = 4294967297
                    User.email = "anna@example.com"; User.credits = 12
                    return [User.logined, User.name, User.uid]
                }
                function logOut() {
                    User.logout(); User.logout()
                    return [User.logined, User.name, User.uid, User.email, User.credits,
                            User.birthday, User.regTime, User.rememberPassword, User.autoLogin]
                }
            })"));
        QVERIFY(probe);
        // The state before any login: logged out, no name, and -1 as the id of an account that has
        // none.
        QCOMPARE(probe->property("start").toList(),
                 (QVariantList { false, QString(), double(-1) }));
        QVariant state;
        QMetaObject::invokeMethod(probe.data(), "logIn", Q_RETURN_ARG(QVariant, state));
        // The id 4294967297 is 2^32 + 1. Kept in 32 bits anywhere on the way from script to
        // account and back, it would return as 1, so this shows that large ids survive.
        QCOMPARE(state.toList(), (QVariantList { true, QStringLiteral("anna"), 4294967297.0 }));
        // Six writes give five signals: logined, name, uid, email and credits each change once,
        // and the second write of true to logined changes nothing.
        QCOMPARE(probe->property("changes").toInt(), 5);
        // Created before logOut is called, so the answer to the logout request cannot slip past
        // it.
        QSignalSpy replies(&user(), &ZUser::replyInfoChanged);
        QMetaObject::invokeMethod(probe.data(), "logOut", Q_RETURN_ARG(QVariant, state));
        QCOMPARE(state.toList(),
                 (QVariantList { false, QStringLiteral("anna"), 4294967297.0, QString(), 0.0,
                                 QString(), QStringLiteral("2014-08-01"), false, false }));
        // The first logout clears logined, email and credits with a single signal, 5 + 1 = 6. The
        // second finds the account already logged out and reports nothing.
        QCOMPARE(probe->property("changes").toInt(), 6);
        // The server is told; its answer still reaches the channel and changes nothing.
        QVERIFY(waitReply(replies));
        QVERIFY(!user().logined());
    }

    // The reply channel reports every write, also a repeated text; the store server answers
    // a feedback from the event loop.
    void replyChannelAndFeedback()
    {
        // The handler appends the channel's text on every signal, so the length of the list counts
        // the signals and its last entry is the latest reply.
        QScopedPointer<QObject> probe(m_core.createQml(R"(
            import QtQuick 2.5
            import Zekra 1.0
            QtObject {
                property var replies: []
                property var replyConnection: Connections {
                    target: User
                    function onReplyInfoChanged() { replies.push(User.replyInfo) }
                }
                function write() { User.replyInfo = "a"; User.replyInfo = "a" }
                function post() { User.postFeedback("标题", "内容 a&b=c", "anna@example.com") }
            })"));
        QVERIFY(probe);
        QMetaObject::invokeMethod(probe.data(), "write");
        QCOMPARE(probe->property("replies").toStringList(), (QStringList { "a", "a" }));
        QMetaObject::invokeMethod(probe.data(), "post");
        // Still the two texts written by hand: postFeedback returns before any answer is reported.
        // The third entry can appear only once the event loop runs, in the wait that follows.
        QCOMPARE(probe->property("replies").toStringList().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(probe->property("replies").toStringList().size(), 3, 25000);
        const QJsonObject reply =
            QJsonDocument::fromJson(probe->property("replies").toStringList().last().toUtf8())
                .object();
        QCOMPARE(reply.value("statusCode").toString(), QStringLiteral("s000028"));
        const QJsonObject line = m_store.requestLog().last();
        // The text holds "&" and "=", which also separate form fields. Sent unescaped, "内容 a&b=c"
        // would end at "内容 a" and produce an extra field b, so the comparison of the whole form
        // catches it.
        QCOMPARE(line.value("form").toObject(),
                 fieldsOf({ { "title", "标题" },
                            { "content", "内容 a&b=c" },
                            { "contact", "anna@example.com" } }));
    }

    // Each operation's request as the server logged it; nothing for an operation that needs
    // a login while logged out, nor for calls without their needed values. Values holding
    // "&", "=", "/" and Chinese arrive whole; the digests travel only in bodies.
    void requests_data()
    {
        // Each row gives the login state set before the call, the script to run and the one log
        // line expected from it. An empty method means that the call must send nothing; path,
        // query and form are then not looked at.
        QTest::addColumn<bool>("logined");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("query");
        QTest::addColumn<QVariantMap>("form");

        // The digests are wrapped in single quotes because they are pasted into JavaScript source
        // as string literals.
        const QString d = QStringLiteral("'%1'").arg(kDigest);
        const QString n = QStringLiteral("'%1'").arg(kNewDigest);
        const QVariantMap none;
        // The server logs a secret field by its length.
        const int digestLength = 32;

        // The third argument, 12, is the length of the typed password. It is missing from the
        // expected form, so it stays with the account and is not sent to the server.
        QTest::newRow("login") << false << "user.login('anna&b=c', " + d + ", 12)"
                               << "PUT"
                               << "/api/v1/user/login" << none
                               << QVariantMap { { "nep", "anna&b=c" },
                                                { "password", digestLength } };
        QTest::newRow("login without nep")
            << false << "user.login('', " + d + ", 12)" << QString() << QString() << none << none;
        // The phone is sent as an empty field and not left out. The call passes no verification
        // token, and since the server logs that field by its length, 0 is expected.
        QTest::newRow("register by e-mail")
            << false << "user.registerUser('张三', " + d + ", 'z@example.org', '', 2, 12)"
            << "POST"
            << "/api/v1/user" << none
            << QVariantMap { { "phone", "" },          { "email", "z@example.org" },
                             { "name", "张三" },       { "password", digestLength },
                             { "passwordLevel", "2" }, { "verificationToken", 0 } };
        // A verification token is given here, but with neither an e-mail address nor a phone the
        // account refuses the call on its own side. requests() also looks for the message it logs
        // then.
        QTest::newRow("register without e-mail and phone")
            << false << "user.registerUser('张三', " + d + ", '', '', 2, 12, 'x')" << QString()
            << QString() << none << none;
        // The name becomes one path segment, so its own slash has to be escaped: "/" gives %2F,
        // the space %20 and 张 its three UTF-8 bytes %E5%BC%A0. Unescaped, "a/b" would address a
        // different path.
        QTest::newRow("name check") << false << "user.checkedUser('a/b 张')"
                                    << "GET"
                                    << "/api/v1/user/checked/a%2Fb%20%E5%BC%A0" << none << none;
        // The plus sign is escaped as %2B because servers may read a bare "+" as a space, which
        // would check another address.
        QTest::newRow("e-mail check")
            << false << "user.checkedEMail('a+b@example.org')"
            << "GET"
            << "/api/v1/user/email/checked/a%2Bb%40example.org" << none << none;
        QTest::newRow("phone check") << false << "user.checkedPhone('13800000000')"
                                     << "GET"
                                     << "/api/v1/user/phone/checked/13800000000" << none << none;
        // Unlike the password change, the values travel in the query, and the log shows them
        // decoded. The unused phone is sent empty, and the path keeps its closing slash.
        QTest::newRow("retrieval")
            << false << "user.retrievePassword('', 'a&b@example.org')"
            << "PUT"
            << "/api/v1/user/password/"
            << QVariantMap { { "phone", "" }, { "email", "a&b@example.org" } } << none;
        QTest::newRow("retrieval without address")
            << false << "user.retrievePassword('', '')" << QString() << QString() << none << none;
        QTest::newRow("password change") << true << "user.modifyPassword(" + d + ", " + n + ", 3)"
                                         << "PUT"
                                         << "/api/v1/user/password/change" << none
                                         << QVariantMap { { "oldPassword", digestLength },
                                                          { "newPassword", digestLength },
                                                          { "passwordLevel", "3" } };
        // The code '123456' is logged by its length, 6, like the digests, while the new address is
        // part of the path with "@" escaped as %40.
        QTest::newRow("e-mail change")
            << true << "user.modifyMail('123456', 'new@example.org')"
            << "PUT"
            << "/api/v1/user/email/new%40example.org" << QVariantMap { { "token", 6 } } << none;
        QTest::newRow("e-mail change logged out")
            << false << "user.modifyMail('123456', 'new@example.org')" << QString() << QString()
            << none << none;
        QTest::newRow("e-mail code")
            << true << "user.requestModifyMailVerification('n@x.org', " + d + ")"
            << "PUT"
            << "/api/v1/user/email/n%40x.org/emailVerificationToken" << none
            << QVariantMap { { "password", digestLength } };
        QTest::newRow("phone change")
            << true << "user.modifyPhone('654321', '13900000000')"
            << "PUT"
            << "/api/v1/user/phone/13900000000" << QVariantMap { { "token", 6 } } << none;
        QTest::newRow("phone code")
            << true << "user.requestPhoneVerification('139')"
            << "PUT"
            << "/api/v1/user/phone/139/phoneVerificationToken" << none << none;
        QTest::newRow("phone code logged out") << false << "user.requestPhoneVerification('139')"
                                               << QString() << QString() << none << none;
        QTest::newRow("binding code")
            << true << "user.requestBindingPhoneVerification('139', " + d + ")"
            << "PUT"
            << "/api/v1/user/phone/139/bindingPhoneVerification" << none
            << QVariantMap { { "password", digestLength } };
        // With "1&3" as the phone, an unescaped query would be cut to phone=1 plus a stray field
        // 3.
        QTest::newRow("sign-up code") << false << "user.requestSignUpPhoneVerification('1&3')"
                                      << "PUT"
                                      << "/api/v1/user/phone/signup-verification"
                                      << QVariantMap { { "phone", "1&3" } } << none;
        QTest::newRow("activation link")
            << true << "user.requestSignUpEMailActiveLink()"
            << "PUT"
            << "/api/v1/user/email/signUpEmailActiveLink" << none << none;
        QTest::newRow("activation link logged out")
            << false << "user.requestSignUpEMailActiveLink()" << QString() << QString() << none
            << none;
        // The log shows the code '998877' as its length, 6. The payee name carries Chinese, a
        // space, "&" and "=" at once, so it checks the escaping of the form as a whole.
        QTest::newRow("payout account")
            << true << "user.modifyAlipay('pay@example.org', '张 三&x=1', '998877', " + d + ")"
            << "POST"
            << "/api/v1/user/credits/pay/account" << none
            << QVariantMap { { "alipayId", "pay@example.org" },
                             { "alipayName", "张 三&x=1" },
                             { "validMa", 6 },
                             { "password", digestLength } };
        QTest::newRow("payout account logged out")
            << false << "user.modifyAlipay('p', 'n', '1', " + d + ")" << QString() << QString()
            << none << none;
        // The script passes true for the sex, which arrives as "1". The changed values travel in
        // the query and the form stays empty.
        QTest::newRow("profile change")
            << true << "user.updateBaseUserInfo('1990-02-03', true, 'a&b=c')"
            << "PUT"
            << "/api/v1/user"
            << QVariantMap { { "birthday", "1990-02-03" }, { "sex", "1" }, { "name", "a&b=c" } }
            << none;
        // A sex the user did not choose is left out, so the server keeps it unset.
        QTest::newRow("profile change without a sex")
            << true << "user.updateBaseUserInfo('', -1, 'ann')"
            << "PUT"
            << "/api/v1/user" << QVariantMap { { "birthday", "" }, { "name", "ann" } } << none;
        QTest::newRow("profile") << true << "user.requestBaseUserInfo()"
                                 << "GET"
                                 << "/api/v1/user/" << none << none;
        QTest::newRow("profile logged out")
            << false << "user.requestBaseUserInfo()" << QString() << QString() << none << none;
        // Braces and the slash inside the id are escaped, "{a/b}" to %7Ba%2Fb%7D, so the id
        // remains one path segment.
        QTest::newRow("purchase") << true << "user.purchasePackage('{a/b}')"
                                  << "PUT"
                                  << "/api/v1/user/credits/packageCredits/%7Ba%2Fb%7D" << none
                                  << none;
        QTest::newRow("recharge 10000")
            << true << "user.recharge('alipay', 10000)"
            << "POST"
            << "/api/v1/user/credits/pay" << none
            << QVariantMap { { "payWay", "alipay" }, { "count", "10000" } };
        // The count is written as a floating-point number in general format with six significant
        // digits: 10000 stays "10000", while 10000000 needs eight digits and turns into "1e+07".
        // This row and the one before pin the text that goes out on each side of that switch.
        QTest::newRow("recharge 10,000,000")
            << true << "user.recharge('alipay', 10000000)"
            << "POST"
            << "/api/v1/user/credits/pay" << none
            << QVariantMap { { "payWay", "alipay" }, { "count", "1e+07" } };
        QTest::newRow("recharge logged out")
            << false << "user.recharge('alipay', 10)" << QString() << QString() << none << none;
        // Asking for the state of a payment is sent even while logged out, unlike the recharge
        // itself.
        QTest::newRow("payment status") << false << "user.requestPayStatus('B-1')"
                                        << "GET"
                                        << "/api/v1/user/credits/pay/B-1" << none << none;
        QTest::newRow("withdrawal")
            << true << "user.withdraw(100, '112233', " + d + ")"
            << "POST"
            << "/api/v1/user/credits/withdraw" << none
            << QVariantMap { { "amount", "100" }, { "validMa", 6 }, { "password", digestLength } };
        QTest::newRow("withdrawal logged out") << false << "user.withdraw(100, '1', " + d + ")"
                                               << QString() << QString() << none << none;
        // The caller supplies the path complete with its query. The part after "?" has to arrive
        // as query fields and not as an escaped piece of the path.
        QTest::newRow("page path")
            << false << "user.requestLE('/api/v1/user/credits/list?page=2')"
            << "GET"
            << "/api/v1/user/credits/list" << QVariantMap { { "page", "2" } } << none;
        QTest::newRow("logout") << true << "user.logout()"
                                << "PUT"
                                << "/api/v1/user/logout" << none << none;
        QTest::newRow("logout logged out")
            << false << "user.logout()" << QString() << QString() << none << none;
    }

    void requests()
    {
        QFETCH(bool, logined);
        QFETCH(QString, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QVariantMap, query);
        QFETCH(QVariantMap, form);

        ZUser account;
        // Sets the login state directly, without a login request, so the log gains no line other
        // than that of the tested call.
        account.setLogined(logined);
        // The log grows over the whole run. Its size before the call lets mid(logged) pick out
        // just the lines this row caused.
        const int logged = m_store.requestLog().size();
        const int messages = messagesContaining(QString()).size();
        QSignalSpy replies(&account, &ZUser::replyInfoChanged);
        callFromScript(&account, call);
        // Silence cannot be waited for directly, so a harmless check of the name "marker" is sent
        // afterwards. If its line is the first new one in the log, the tested call sent nothing.
        if (method.isEmpty()) {
            // Nothing goes out: a later request is the next line of the log.
            QCoreApplication::processEvents();
            // The events above are processed first because a new request replaces one that still
            // waits. Without that step, the marker could push out a request wrongly queued by the
            // tested call and hide it.
            account.checkedUser(QStringLiteral("marker"));
            QVERIFY(waitReply(replies));
            const QList<QJsonObject> log = m_store.requestLog().mid(logged);
            QCOMPARE(log.size(), 1);
            QCOMPARE(log.first().value("path").toString(),
                     QStringLiteral("/api/v1/user/checked/marker"));
            // The count covers the messages of the whole run, not just of this row. It is 1
            // because a single row has a registerUser call that must send nothing; a second such
            // row would need a different check.
            if (call.startsWith(QLatin1String("user.registerUser")))
                QCOMPARE(messagesContaining(QStringLiteral("Need more fields")).size(), 1);
            return;
        }
        QVERIFY(waitReply(replies));
        const QList<QJsonObject> log = m_store.requestLog().mid(logged);
        QCOMPARE(log.size(), 1);
        const QJsonObject line = log.first();
        QCOMPARE(line.value("method").toString(), method);
        QCOMPARE(line.value("path").toString(), path);
        QCOMPARE(line.value("query").toObject(), fieldsOf(query));
        QCOMPARE(line.value("form").toObject(), fieldsOf(form));
        // The digest is in no path, query or log line.
        const QByteArray raw = QJsonDocument(line).toJson();
        // The whole line is searched as text, so the digest is found in whatever member of the log
        // entry it might appear.
        QVERIFY(!raw.contains(kDigest.toUtf8()));
        QVERIFY(!raw.contains(kNewDigest.toUtf8()));
        // Compared with an empty list and not by size, so a failure prints the messages concerned.
        QCOMPARE(messagesContaining(kDigest), QStringList());
        QCOMPARE(messagesContaining(kNewDigest), QStringList());
        // Shows that messages were captured during this row. If the capture did not work, the
        // searches for digests above would pass without proving anything.
        QVERIFY(messagesContaining(QString()).size() > messages);
    }

    // One request runs at a time: requests made while one runs replace each other, the
    // running one is aborted and reports nothing, and only the last is sent and answered.
    void lastRequestWins_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("two back to back") << QStringList { "first", "second" };
        QTest::newRow("three while one runs") << QStringList { "r0", "r1", "r2", "r3" };
    }

    void lastRequestWins()
    {
        QFETCH(QStringList, names);
        // The peer records requests as raw bytes and gives one fixed answer, so the test sees
        // which requests really left the account.
        qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
        m_peer.body = R"({"statusCode":"s110115","message":""})";
        ZUser account;
        QSignalSpy replies(&account, &ZUser::replyInfoChanged);
        // The calls follow each other without the event loop running in between, so no reply can
        // arrive before the last name is asked for.
        for (const QString &name : qAsConst(names))
            account.checkedUser(name);
        QVERIFY(waitReply(replies));
        // One signal for all the names: the aborted request and the replaced ones must not report,
        // neither as an answer nor as a failure.
        QCOMPARE(replies.count(), 1);
        QCOMPARE(account.replyInfo(), QString::fromUtf8(m_peer.body));
        // A later request's answer is the next one: nothing else was pending.
        account.checkedUser(QStringLiteral("marker"));
        QVERIFY(waitReply(replies, 2));
        QCOMPARE(replies.count(), 2);
        QStringList sent;
        // The name is cut from the request line: "GET /api/v1/user/checked/r3 HTTP/1.1" split at
        // spaces gives the path as its second part, and the last section after "/" is "r3".
        for (const QByteArray &request : qAsConst(m_peer.requests))
            sent.append(QString::fromLatin1(request.split(' ').value(1)).section('/', -1));
        // The first may have left before it was aborted; those between never left.
        QCOMPARE(sent.mid(sent.size() - 2), (QStringList { names.last(), "marker" }));
        // Covers the names between the first and the last. For r0 to r3 these are r1 and r2; with
        // two names the loop does not run, as none lies between.
        for (int i = 1; i < names.size() - 1; ++i)
            QVERIFY2(!sent.contains(names.at(i)), qPrintable(sent.join(',')));
    }

    // A page that answers a reply with the next request gets that request's reply too.
    void requestFromReplyHandler()
    {
        qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
        m_peer.body = R"({"statusCode":"s110115","message":""})";
        ZUser account;
        QSignalSpy replies(&account, &ZUser::replyInfoChanged);
        // The handler disconnects itself before it sends, otherwise the second reply would start a
        // third request, and so on. The connection is captured by reference, which works because
        // the reply comes later from the event loop, when the variable has been assigned.
        QMetaObject::Connection chained = connect(&account, &ZUser::replyInfoChanged, this, [&] {
            disconnect(chained);
            account.checkedUser(QStringLiteral("second"));
        });
        account.checkedUser(QStringLiteral("first"));
        QVERIFY(waitReply(replies, 2));
        QCOMPARE(m_peer.requests.size(), 2);
        // The space after the name is the one before the HTTP version, so the match covers the
        // complete name and not just its beginning.
        QVERIFY(m_peer.requests.last().contains("/checked/second "));
    }

    // The account may go while a request runs and another waits; neither reaches it then.
    void destroyedWhileRequesting()
    {
        qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
        // The peer takes the request but leaves it without an answer, so it is still running when
        // the account is deleted.
        m_peer.silent = true;
        QScopedPointer<ZUser> account(new ZUser);
        account->checkedUser(QStringLiteral("running"));
        // The first request has to reach the peer before the others are made. Made at once, they
        // would replace it, and the account would be deleted with nothing running.
        QTRY_COMPARE_WITH_TIMEOUT(m_peer.requests.size(), 1, 20000);
        account->checkedUser(QStringLiteral("waiting"));
        account->postFeedback(QStringLiteral("t"), QStringLiteral("waiting too"), QString());
        account.reset();
        // The wait proves that the deleted account's queued requests are dropped: the event
        // loop runs its queued calls, and a request they made would reach the peer well within
        // 200 ms; nothing marks one that is not sent.
        QTest::qWait(200);
        QCOMPARE(m_peer.requests.size(), 1);
    }

    // A failed request answers exactly {"statusCode":"s100001"}, from the event loop also when
    // the server's address is unknown.
    void failures_data()
    {
        QTest::addColumn<QString>("url");
        // "closed" and "peer" are keywords that failures() replaces with an address, since the
        // ports are known only at run time. The third row is used as the address itself.
        QTest::newRow("nobody listens") << QStringLiteral("closed");
        QTest::newRow("server error") << QStringLiteral("peer");
        QTest::newRow("refused address") << QStringLiteral("http://store.example.org");
    }

    void failures()
    {
        QFETCH(QString, url);
        if (url == QLatin1String("closed")) {
            // Listening for a moment yields a port that is free on this machine. The server is
            // closed at the end of this block, so the later connection finds nobody there.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            url = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        } else if (url == QLatin1String("peer")) {
            m_peer.status = "500 Internal Server Error";
            // The body carries the code that the store gives for a stored feedback, as
            // replyChannelAndFeedback() shows. The account must go by the HTTP status 500 and
            // report a failure all the same.
            m_peer.body = R"({"statusCode":"s000028"})";
            url = m_peer.url();
        }
        qputenv("ZEKRA_STORE_URL", url.toUtf8());
        ZUser account;
        QSignalSpy replies(&account, &ZUser::replyInfoChanged);
        account.postFeedback(QStringLiteral("t"), QStringLiteral("content"), QString());
        // Even when the request is bound to fail, nothing is reported inside the call. A page can
        // therefore finish its own step after postFeedback before its reply handler runs.
        QCOMPARE(replies.count(), 0);
        QVERIFY(waitReply(replies));
        QCOMPARE(account.replyInfo(), QStringLiteral(R"({"statusCode":"s100001"})"));
    }

    // What a reply changes: "login needed" logs out and resets the profile, leaving the login
    // choices as they were; a profile reply sets only profile members; a login reply takes
    // name, id and verification.
    void replies_data()
    {
        // The body is what the peer answers; the map names the account's properties with their
        // values afterwards. Properties not in the map are not checked in that row.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariantMap>("after");

        // The login name, the name and the id stay, so the dialog can be filled again, while
        // birthday, sex, e-mail address and credits fall back to their unset values.
        QTest::newRow("login needed") << QByteArray(R"({"statusCode":"s110001","message":"login"})")
                                      << QVariantMap { { "logined", false },
                                                       { "loginNEP", "anna" },
                                                       { "name", "Anna" },
                                                       { "uid", 42 },
                                                       { "birthday", "" },
                                                       { "sex", -1 },
                                                       { "regTime", "2014-08-01" },
                                                       { "rememberPassword", false },
                                                       { "autoLogin", false },
                                                       { "credits", 0 },
                                                       { "email", "" } };
        // The reply also carries members that are not part of the profile, such as uid 7, logined
        // false and a password; the account keeps its own values for these. The interest holds the
        // text of the "login needed" code, which must not log out since it is not the status code.
        QTest::newRow("profile with foreign members")
            << QByteArray(R"({"statusCode":"s000004","message":{"name":"Bea","credits":12.5,)"
                          R"("interest":"s110001","birthday":"1991-01-02","logined":false,)"
                          R"("password":"x","uid":7,"replyInfo":"y","autoLogin":true,)"
                          R"("rememberPassword":true,"loginNEP":"eve","emailVerified":1}})")
            << QVariantMap { { "logined", true },       { "loginNEP", "anna" },
                             { "name", "Bea" },         { "uid", 42 },
                             { "password", "" },        { "credits", 12.5 },
                             { "interest", "s110001" }, { "birthday", "1991-01-02" },
                             { "autoLogin", false },    { "rememberPassword", false },
                             { "emailVerified", 1 } };
        // Values the user never set come as null (or not at all) and read as not set.
        QTest::newRow("profile with unset values")
            << QByteArray(R"({"statusCode":"s000004","message":{"sex":null,"birthday":null}})")
            << QVariantMap { { "sex", -1 }, { "birthday", "" }, { "name", "Anna" } };
        // The values 0 and 1 are accepted for the sex. The account starts with 1, so the expected
        // -1 shows that 2 resets it to unset and does not leave the old value.
        QTest::newRow("profile with a sex out of range")
            << QByteArray(R"({"statusCode":"s000004","message":{"sex":2,"birthday":""}})")
            << QVariantMap { { "sex", -1 }, { "birthday", "" } };
        // Zero is a real choice and has to stay distinct from "not set", which is -1.
        QTest::newRow("profile with values")
            << QByteArray(R"({"statusCode":"s000004","message":{"sex":0,"birthday":"1991-01-02"}})")
            << QVariantMap { { "sex", 0 }, { "birthday", "1991-01-02" } };
        // The reply has a name but no id, so the id reads -1 and not 0, which could pass for a
        // real one.
        QTest::newRow("login without id")
            << QByteArray(R"({"statusCode":"s000002","message":{"name":"Cid"}})")
            << QVariantMap { { "logined", true }, { "name", "Cid" }, { "uid", -1 } };
        // Only the statusCode member decides. Looking for the code anywhere in the reply would log
        // the user out here because of the message text.
        QTest::newRow("text mentioning the code")
            << QByteArray(R"({"statusCode":"s000019","message":"not s110001"})")
            << QVariantMap { { "logined", true }, { "name", "Anna" } };
    }

    void replies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QVariantMap, after);
        qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
        m_peer.body = body;
        ZUser account;
        // A login reply is tested on a fresh account that calls login(). The other replies go to a
        // filled, logged-in account, since a profile request made while logged out would not be
        // sent at all.
        const bool loginReply = body.contains("s000002");
        if (!loginReply) {
            // The values differ from those of an empty account, so a member that was reset, one
            // that was kept and one taken from the reply can be told apart.
            account.setLoginNEP(QStringLiteral("anna"));
            account.setName(QStringLiteral("Anna"));
            account.setUid(42);
            account.setEmail(QStringLiteral("anna@example.org"));
            account.setCredits(3);
            account.setBirthday(QStringLiteral("1980-05-06"));
            account.setSex(1);
            account.setLogined(true);
        }
        QSignalSpy replies(&account, &ZUser::replyInfoChanged);
        if (loginReply)
            account.login(QStringLiteral("cid"), kDigest, 12);
        else
            account.requestBaseUserInfo();
        QVERIFY(waitReply(replies));
        QCOMPARE(account.replyInfo(), QString::fromUtf8(body));
        // Values are compared as text, since the map holds plain ints and strings while the
        // properties have their own types: 42 and 42.0 both read "42", and 12.5 reads "12.5".
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const QVariant value = account.property(it.key().toLatin1());
            QVERIFY2(value.toString() == it.value().toString(),
                     qPrintable(it.key() + QLatin1String(": ") + value.toString()));
        }
    }

    void cryptoPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("digest");
        // A password of fewer than two characters gives an empty digest; "ab" is the shortest that
        // gives one.
        QTest::newRow("one character") << "a" << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("two characters") << "ab" << digestOf("ab");
        QTest::newRow("Chinese") << "密码12" << digestOf("密码12");
    }

    void cryptoPassword()
    {
        QFETCH(QString, password);
        QFETCH(QString, digest);
        ZUser account;
        QCOMPARE(account.cryptoPassword(password), digest);
        // The same password must give the same digest each time, as the server can only compare
        // what it receives with what it got at registration.
        QCOMPARE(account.cryptoPassword(password), account.cryptoPassword(password));
        if (!digest.isEmpty())
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(digest).hasMatch());
    }

    // The two choices of the login dialog pull each other along.
    void loginChoices()
    {
        ZUser account;
        account.setRememberPassword(false);
        QVERIFY(!account.autoLogin());
        // Logging in automatically needs a remembered login, so this choice also ticks the other.
        // In return, unticking "remember" below has to clear it.
        account.setAutoLogin(true);
        QVERIFY(account.rememberPassword());
        account.setRememberPassword(false);
        QVERIFY(!account.autoLogin());
    }

    // The agreement shipped beside the program.
    void userProtocol()
    {
        ZUser account;
        const QString text = account.userProtocol();
        QVERIFY(text.contains(QStringLiteral("用户协议")));
        // A second call gives the same text, so reading the agreement once does not use it up.
        QCOMPARE(account.userProtocol(), text);
    }

    // A remembered login keeps the server's token, never the digest, and the next start
    // replays it; a logout, turning "remember" off or a refusal forgets it, and deleting
    // another user keeps it.
    void rememberedLogin()
    {
        const QString nep = QStringLiteral("remembered");
        // Registers the user straight at the store, past the account, so the logins below are real
        // ones that return a token.
        QCOMPARE(m_store
                     .request("POST", "/api/v1/user",
                              ZNetHelper::formText({ { "name", nep },
                                                     { "email", "remembered@example.org" },
                                                     { "password", kDigest },
                                                     { "passwordLevel", "2" } })
                                  .toUtf8())
                     .statusCode,
                 QStringLiteral("s000001"));
        const QString path = ZUser::userConfigPath();
        QString firstToken;
        {
            // Each block stands for one run of the program: the account goes at its end, and the
            // next block knows only what was written to the users file.
            ZUser account;
            // Also turns "remember" on, as loginChoices() shows, which makes the account save the
            // token of the login that follows.
            account.setAutoLogin(true);
            QSignalSpy replies(&account, &ZUser::replyInfoChanged);
            account.login(nep, kDigest, 12);
            QVERIFY(waitReply(replies));
            QVERIFY(account.logined());
            QCOMPARE(account.password(), kDigest);
            // Despite its name, passwordOfNEP gives the stored token, while password() still holds
            // the digest of this session.
            firstToken = account.passwordOfNEP(nep);
            QVERIFY(!firstToken.isEmpty());
            // In Qt's permission flags the two lowest hex digits stand for group and others, so
            // 0x0077 selects their read, write and execute bits. None may be set, because the file
            // holds a token that logs in.
            QCOMPARE(int(QFile(path).permissions() & 0x0077), 0);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(!file.readAll().contains(kDigest.toUtf8()));
            // The session cookie goes with the requests of the logged-in account.
            account.requestBaseUserInfo();
            QVERIFY(waitReply(replies, 2));
            QVERIFY2(account.replyInfo().contains(QLatin1String("s000004")),
                     qPrintable(account.replyInfo()));
            QCOMPARE(account.email(), QStringLiteral("remembered@example.org"));
            QVERIFY(account.logined());
        }

        // The next start logs in with the token alone and keeps the new one.
        QString secondToken;
        {
            const int logged = m_store.requestLog().size();
            ZUser account;
            QSignalSpy replies(&account, &ZUser::replyInfoChanged);
            account.initialize();
            // The name comes from the users file and is there before the server answers, so the
            // dialog can show it meanwhile.
            QCOMPARE(account.loginNEP(), nep);
            QVERIFY(waitReply(replies));
            QVERIFY2(account.logined(), qPrintable(account.replyInfo()));
            // With a token login no password was typed and no digest exists. The length 12 comes
            // from the file, enough to show a field of the right size.
            QCOMPARE(account.password(), QString());
            QCOMPARE(account.passwordLength(), 12);
            const QJsonObject form =
                m_store.requestLog().mid(logged).first().value("form").toObject();
            // Exactly these two fields: no password goes along, not even an empty one. QJsonObject
            // returns its keys sorted, so the order is fixed.
            QCOMPARE(form.keys(), (QStringList { "nep", "token" }));
            secondToken = account.passwordOfNEP(nep);
            QVERIFY(!secondToken.isEmpty());
            // The store gives a new token for each login. The account must save the new one in
            // place of the old, which the reading of the file below confirms.
            QVERIFY(secondToken != firstToken);
            ZUserHistory history(nullptr);
            QVERIFY(history.read(path, netHelper().hardId()));
            QCOMPARE(history.find(nep)->token(), secondToken);
            QCOMPARE(messagesContaining(firstToken), QStringList());
            QCOMPARE(messagesContaining(secondToken), QStringList());

            // A logout forgets the token and the remembered password with it.
            account.logout();
            // Checked before the reply is awaited: the token goes at once, so a logout that does
            // not reach the server still forgets it.
            QCOMPARE(account.passwordOfNEP(nep), QString());
            QVERIFY(waitReply(replies, 2));
            const QJsonObject logoutLine = m_store.requestLog().last();
            QCOMPARE(logoutLine.value("path").toString(), QStringLiteral("/api/v1/user/logout"));
            // The account is already logged out when the request leaves, yet the session cookie
            // must go with it so that the server can tell which session to end.
            QCOMPARE(logoutLine.value("cookies").toVariant().toStringList(),
                     QStringList { "zekra_session" });
            QVERIFY(history.read(path, netHelper().hardId()));
            QCOMPARE(history.find(nep)->token(), QString());
            QVERIFY(!history.find(nep)->rememberPassword());
        }

        // Deleting another user while logged out keeps the current user's remembered login,
        // and a remembered user without auto-login waits for the dialog.
        {
            ZUserHistory history(nullptr);
            QVERIFY(history.read(path, netHelper().hardId()));
            // The file is prepared by hand, with a token that no server has to accept and without
            // auto-login, so the account reads it and sends nothing.
            history.find(nep)->setToken(QStringLiteral("kept"));
            history.find(nep)->setAutoLogin(false);
            ZUserHistory::Account other;
            other.logined = true;
            other.loginNEP = QStringLiteral("other");
            // Dated a day back, so this user is older than the remembered one. readConfig()
            // therefore takes the latter as the current user.
            history.update(other, QDateTime::currentDateTime().addDays(-1));
            QVERIFY(history.write(path, netHelper().hardId()));
            const int logged = m_store.requestLog().size();
            ZUser reader;
            QSignalSpy historyChanges(&reader, &ZUser::historyUsersChanged);
            reader.readConfig();
            QCOMPARE(reader.loginNEP(), nep);
            QVERIFY(!reader.logined());
            QCOMPARE(reader.historyUsers().size(), 2);
            // Reading the file may have reported changes already; clearing the spy leaves just the
            // signal of the deletion to count.
            historyChanges.clear();
            reader.deleteHistoryUser(QStringLiteral("other"));
            QCOMPARE(historyChanges.count(), 1);
            QCOMPARE(reader.historyUsers().size(), 1);
            QCOMPARE(reader.loginNEP(), nep);
            QCOMPARE(reader.passwordOfNEP(nep), QStringLiteral("kept"));
            QVERIFY(history.read(path, netHelper().hardId()));
            QCOMPARE(history.records().size(), 1);
            QCOMPARE(history.find(nep)->token(), QStringLiteral("kept"));
            // Deleting the current user empties the login field.
            reader.deleteHistoryUser(nep);
            QCOMPARE(reader.loginNEP(), QString());
            // Neither reading the file nor deleting a user may contact the store, the current user
            // included.
            QCOMPARE(m_store.requestLog().size(), logged);
        }

        // A refused token leaves the user logged out with the name filled, the token gone.
        {
            // Starts from an empty history, so the write below replaces the file and this user is
            // the only one in it.
            ZUserHistory history(nullptr);
            ZUserHistory::Account remembered;
            remembered.logined = true;
            remembered.loginNEP = nep;
            remembered.rememberPassword = true;
            remembered.autoLogin = true;
            remembered.passwordLength = 12;
            // A token that the store did not give out, so it refuses the automatic login.
            remembered.token = QStringLiteral("00ff");
            history.update(remembered, QDateTime::currentDateTime());
            QVERIFY(history.write(path, netHelper().hardId()));
            ZUser account;
            QSignalSpy replies(&account, &ZUser::replyInfoChanged);
            account.initialize();
            QVERIFY(waitReply(replies));
            QCOMPARE(QJsonDocument::fromJson(account.replyInfo().toUtf8())
                         .object()
                         .value("statusCode")
                         .toString(),
                     QStringLiteral("s110204"));
            QVERIFY(!account.logined());
            QCOMPARE(account.loginNEP(), nep);
            QCOMPARE(account.passwordOfNEP(nep), QString());
            // Read again from the file: if the refused token were cleared only in memory, the next
            // start would send it once more.
            ZUserHistory reread(nullptr);
            QVERIFY(reread.read(path, netHelper().hardId()));
            QCOMPARE(reread.find(nep)->token(), QString());
        }

        // Turning "remember" off forgets the token at once.
        {
            // The token is forgotten while the account is still logged in, both in memory and in
            // the file, without waiting for a logout.
            ZUser account;
            QSignalSpy replies(&account, &ZUser::replyInfoChanged);
            account.setAutoLogin(true);
            account.login(nep, kDigest, 12);
            QVERIFY(waitReply(replies));
            QVERIFY(!account.passwordOfNEP(nep).isEmpty());
            account.setRememberPassword(false);
            QCOMPARE(account.passwordOfNEP(nep), QString());
            ZUserHistory reread(nullptr);
            QVERIFY(reread.read(path, netHelper().hardId()));
            QCOMPARE(reread.find(nep)->token(), QString());
        }
    }

    // A server that cannot answer (its database away: 503, or the server-error code of an
    // older server in a 200 reply) fails the remembered login as a failure to reach the
    // store, and the token stays for the next try.
    void rememberedLoginOutlastsServerFailure_data()
    {
        // Both rows get the same body; only the HTTP status differs. With 200 the account has to
        // recognise the failure by the code in the body alone.
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("503 while the database is away") << QByteArray("503 Service Unavailable");
        QTest::newRow("server error in a 200 reply") << QByteArray("200 OK");
    }
    void rememberedLoginOutlastsServerFailure()
    {
        QFETCH(QByteArray, status);
        const QString nep = QStringLiteral("outlasting");
        const QString path = ZUser::userConfigPath();
        ZUserHistory history(nullptr);
        ZUserHistory::Account remembered;
        remembered.logined = true;
        remembered.loginNEP = nep;
        remembered.rememberPassword = true;
        remembered.autoLogin = true;
        remembered.passwordLength = 12;
        remembered.token = QStringLiteral("00ff");
        history.update(remembered, QDateTime::currentDateTime());
        QVERIFY(history.write(path, netHelper().hardId()));
        // Set before initialize(), which starts the login, so the request goes to the peer and not
        // to the store, which would refuse this token.
        qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
        m_peer.status = status;
        m_peer.headers = "Retry-After: 2\r\n";
        m_peer.body = R"({"message":"","statusCode":"s121000"})";

        ZUser account;
        QSignalSpy replies(&account, &ZUser::replyInfoChanged);
        QSignalSpy expired(&account, &ZUser::sessionExpired);
        account.initialize();
        QVERIFY(waitReply(replies));
        // Proves that the remembered login was really tried. Otherwise an account that sent
        // nothing would also keep its token.
        QVERIFY(m_peer.requests.last().contains("token=00ff"));
        // The peer's own code, s121000, is not passed on. Pages see s100001, the same as when the
        // server cannot be reached.
        QCOMPARE(QJsonDocument::fromJson(account.replyInfo().toUtf8())
                     .object()
                     .value("statusCode")
                     .toString(),
                 QStringLiteral("s100001"));
        QVERIFY(!account.logined());
        // No session existed that could have expired, so the user must not be told so.
        QCOMPARE(expired.count(), 0);
        ZUserHistory reread(nullptr);
        QVERIFY(reread.read(path, netHelper().hardId()));
        // The counterpart of the refusal in rememberedLogin(): there the same token is removed,
        // here it must survive because the server has not judged it.
        QCOMPARE(reread.find(nep)->token(), QStringLiteral("00ff"));
    }

    // At start-up the server named by host name is still being looked up: the remembered
    // login waits for the look-up's answer and logs in, instead of failing for want of an
    // address.
    void rememberedLoginWaitsForLookUp()
    {
        const QString nep = QStringLiteral("slowlookup");
        QCOMPARE(m_store
                     .request("POST", "/api/v1/user",
                              ZNetHelper::formText({ { "name", nep },
                                                     { "email", "slowlookup@example.org" },
                                                     { "password", kDigest },
                                                     { "passwordLevel", "2" } })
                                  .toUtf8())
                     .statusCode,
                 QStringLiteral("s000001"));
        {
            // A first login at the store's numeric address leaves a valid token in the users file
            // for the account that starts during the look-up.
            ZUser account;
            account.setAutoLogin(true);
            QSignalSpy replies(&account, &ZUser::replyInfoChanged);
            account.login(nep, kDigest, 12);
            QVERIFY(waitReply(replies));
            QVERIFY(account.logined());
        }

        QStringList asked;
        // Replaces the system's resolver, so the answer comes at a known delay and without a
        // network. The function refers to the local list, so it is removed again below before the
        // list goes.
        zekra_test::setHostLookup([&asked](const QString &host, QObject *context,
                                           std::function<void(const QStringList &)> done) {
            asked.append(host);
            // A resolver that answers after 100 ms.
            QTimer::singleShot(100, context, [done] { done({ QStringLiteral("127.0.0.1") }); });
        });
        const QString byName =
            QString(m_storeUrl).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        // The replacement does nothing if the store's address is not written as 127.0.0.1. The
        // test would then run without any look-up, so this is checked first.
        QVERIFY(byName != m_storeUrl);
        qputenv("ZEKRA_STORE_URL", byName.toUtf8());
        // Makes the helper take up the changed address and begin the look-up. It has to be still
        // running when the account starts, or the waiting would not be tested.
        netHelper().initialize();
        QVERIFY(netHelper().lookupRunning());
        const int logged = m_store.requestLog().size();
        ZUser account;
        QSignalSpy replies(&account, &ZUser::replyInfoChanged);
        account.initialize();
        QVERIFY(waitReply(replies));
        zekra_test::setHostLookup({});
        QVERIFY2(account.logined(), qPrintable(account.replyInfo()));
        // One reply in all: the account did not first report a failure for the missing address and
        // then succeed at a second try.
        QCOMPARE(replies.count(), 1);
        QCOMPARE(asked, QStringList { QStringLiteral("localhost") });
        const QJsonObject form = m_store.requestLog().mid(logged).first().value("form").toObject();
        QCOMPARE(form.keys(), (QStringList { "nep", "token" }));
        account.logout();
    }

private:
    // Declared first and so destroyed last: the folder is removed only after the servers and the
    // core, which may still use files in it, are gone.
    QTemporaryDir m_home;
    ZStoreServerFixture m_store;
    ZekraCoreFixture m_core;
    ZCannedReplyServer m_peer;
    // The store's address as it was at the start. cleanup() writes it back to the environment
    // after tests that pointed the accounts elsewhere.
    QString m_storeUrl;
};

ZEKRA_TEST_MAIN(TestZUser)
#include "tst_zuser.moc"

// The account as the interface reads it: logged out with no id at start, and each change of
// login state, name or id reported once; a logout drops the account.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include <QQmlEngine>
#include <QScopedPointer>
#include <QSignalSpy>

class TestZUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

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
                    return [User.logined, User.name, User.uid]
                }
                function logOut() {
                    User.logout(); User.logout()
                    return [User.logined, User.name, User.uid]
                }
            })"));
        QVERIFY(probe);
        QCOMPARE(probe->property("start").toList(),
                 (QVariantList { false, QString(), double(-1) }));
        QVariant state;
        QMetaObject::invokeMethod(probe.data(), "logIn", Q_RETURN_ARG(QVariant, state));
        QCOMPARE(state.toList(), (QVariantList { true, QStringLiteral("anna"), 4294967297.0 }));
        QCOMPARE(probe->property("changes").toInt(), 3);
        // Logging out drops the account at once; a second logout changes nothing.
        QMetaObject::invokeMethod(probe.data(), "logOut", Q_RETURN_ARG(QVariant, state));
        QCOMPARE(state.toList(), (QVariantList { false, QString(), double(-1) }));
        QCOMPARE(probe->property("changes").toInt(), 4);
    }

    // The reply channel reports every write, also a repeated text; a feedback is answered
    // from the event loop with the reply of a failed request, never inside the call. The
    // e-mail address is part of the account and goes with a logout.
    void replyChannelAndFeedback()
    {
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
                function post() { User.postFeedback("", "content", "anna@example.com") }
                function account() {
                    User.logined = true; User.email = "anna@example.com"
                    var before = User.email
                    User.logout()
                    return [before, User.email]
                }
            })"));
        QVERIFY(probe);
        QMetaObject::invokeMethod(probe.data(), "write");
        QCOMPARE(probe->property("replies").toStringList(), (QStringList { "a", "a" }));
        QMetaObject::invokeMethod(probe.data(), "post");
        QCOMPARE(probe->property("replies").toStringList().size(), 2);
        QTRY_COMPARE(probe->property("replies").toStringList(),
                     (QStringList { "a", "a", R"({"statusCode":"s100001"})" }));
        QVariant account;
        QMetaObject::invokeMethod(probe.data(), "account", Q_RETURN_ARG(QVariant, account));
        QCOMPARE(account.toStringList(), (QStringList { "anna@example.com", QString() }));
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZUser)
#include "tst_zuser.moc"

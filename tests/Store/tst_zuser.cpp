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

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZUser)
#include "tst_zuser.moc"

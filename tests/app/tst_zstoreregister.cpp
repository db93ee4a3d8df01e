// The registration, password retrieval and agreement dialogs on the real main window against a
// store server of the test, driven with the mouse and the keyboard: the ordered checks of a
// registration and what each sends, a registration that goes through, an address the server
// reports as taken, a retrieval and its mailbox link, and the two agreements.
#include "ZCannedReplyServer.h"
#include "ZDialogWindowTest.h"
#include "ZMainWindowTest.h"
#include "ZStoreWindowTest.h"
#include "ZekraTestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

using namespace ZDialogWindowTest;

namespace {

const QString kAccountDialog = QStringLiteral("zDialogSet.accountLoader.item");
const QString kRegisterPath = QStringLiteral("/api/v1/user");

// How a registration row fills the picture code.
enum class Code { Right, Wrong };

QString configText(const QString &file)
{
    QFile text(QCoreApplication::applicationDirPath() + QStringLiteral("/config/") + file);
    return text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QString();
}

QString textOf(QQuickWindow *dialog, const QString &name)
{
    QQuickItem *item = child(dialog, name);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

} // namespace

class TestZStoreRegister : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_store.start(false)); }

    void cleanupTestCase()
    {
        m_store.stop();
        const QStringList warnings = m_store.takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void cleanup()
    {
        m_store.evaluate(kAccountDialog + QStringLiteral(" && ") + kAccountDialog +
                         QStringLiteral(".close()"));
        QTRY_VERIFY(m_store.evaluate(kAccountDialog + QStringLiteral(" === null")).toBool());
        QVERIFY(m_store.closeTip());
    }

    // The checks of "注  册" in their order. Every row also leaves the picture code wrong and
    // the agreement unticked where it can, so a row shows its own message only when its check
    // comes before those; the code is drawn anew only when its check is reached. Nothing at all
    // goes to the server.
    void orderedChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        const QString fresh = QStringLiteral("fresh@example.com");
        const int wrong = int(Code::Wrong);
        QTest::newRow("taken e-mail")
            << QStringLiteral("taken@example.com") << QStringLiteral("abc") << QStringLiteral("xyz")
            << wrong << QStringLiteral("该邮箱已注册");
        QTest::newRow("length") << QString() << QStringLiteral("abc12") << QStringLiteral("abc12")
                                << wrong << QStringLiteral("密码长度范围: 6~30");
        QTest::newRow("repeat differs")
            << QString() << QStringLiteral("abc123") << QStringLiteral("abc124") << wrong
            << QStringLiteral("两次密码不一致");
        // The fields' validator keeps such characters out of the keys; the check guards text
        // that reaches the field otherwise (an input method), so this row sets it.
        QTest::newRow("invalid password")
            << QString() << QStringLiteral("abc123\u4e2d") << QStringLiteral("abc123\u4e2d")
            << wrong << QStringLiteral("密码格式不正确");
        QTest::newRow("empty e-mail")
            << QString() << QStringLiteral("abc123") << QStringLiteral("abc123") << wrong
            << QStringLiteral("邮箱不能为空");
        QTest::newRow("invalid e-mail")
            << QStringLiteral("fresh.example.com") << QStringLiteral("abc123")
            << QStringLiteral("abc123") << wrong << QStringLiteral("邮箱格式不正确");
        QTest::newRow("wrong picture code")
            << fresh << QStringLiteral("abc123") << QStringLiteral("abc123") << wrong
            << QStringLiteral("验证码不正确");
        QTest::newRow("agreement not ticked")
            << fresh << QStringLiteral("abc123") << QStringLiteral("abc123") << int(Code::Right)
            << QStringLiteral("请先阅读协议");
    }

    void orderedChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(int, code);
        QFETCH(QString, message);

        QVERIFY(registerAccount(QStringLiteral("taken@example.com")));
        QQuickWindow *dialog = openRegisterDialog();
        QVERIFY(dialog);
        const bool typedPassword = !password.contains(QChar(0x4e2d));
        QVERIFY(fillRegistration(dialog, email, password, repeat, typedPassword));
        if (email == QLatin1String("taken@example.com"))
            QTRY_VERIFY(dialogValue("emailTaken").toBool());
        const QString drawn = dialogValue("code").toString();
        QCOMPARE(drawn.size(), 4);
        QVERIFY(type(dialog, QStringLiteral("codeField"),
                     code == int(Code::Right) ? drawn.toLower() : QStringLiteral("zz")));
        QVERIFY(!dialogValue("agreed").toBool());

        const int mark = m_store.mark();
        QVERIFY(click(dialog, QStringLiteral("registerButton")));
        QCOMPARE(dialogValue("tipText").toString(), message);
        QCOMPARE(textOf(dialog, QStringLiteral("tipText")), message);
        const bool codeChecked = message == QStringLiteral("验证码不正确");
        QCOMPARE(dialogValue("code").toString() != drawn, codeChecked);
        QCOMPARE(dialogValue("code").toString().size(), 4);
        // A registration, which must not be sent, would reach the server within this time.
        QTest::qWait(300);
        QCOMPARE(m_store.requestsSince(mark).size(), 0);
        // The form stays open for a correction.
        QVERIFY(dialog->isVisible());
        QVERIFY(child(dialog, QStringLiteral("registerButton"))->isVisible());
    }

    // A registration that passes every check sends the e-mail address with the password's
    // digest (never the password), and the server's reply closes the dialog; the account exists
    // and its activation mail is in the outbox. A click on the picture draws a new code.
    void validRegistrationCloses()
    {
        const QString email = QStringLiteral("newcomer@example.com");
        QQuickWindow *dialog = openRegisterDialog();
        QVERIFY(dialog);
        QVERIFY(fillRegistration(dialog, email, QStringLiteral("Secret12"),
                                 QStringLiteral("Secret12"), true));
        QTRY_COMPARE(
            m_store.evaluate(QStringLiteral("JSON.parse(User.replyInfo).statusCode")).toString(),
            QStringLiteral("s110113"));
        QCOMPARE(dialogValue("tipText").toString(), QString());

        const QString first = dialogValue("code").toString();
        QVERIFY(click(dialog, QStringLiteral("codePicture")));
        const QString drawn = dialogValue("code").toString();
        QVERIFY(drawn != first);
        QVERIFY(type(dialog, QStringLiteral("codeField"), drawn.toUpper()));
        QVERIFY(click(dialog, QStringLiteral("agreeCheckBox")));
        QVERIFY(dialogValue("agreed").toBool());

        const int mails = m_store.server().outbox().size();
        const int mark = m_store.mark();
        QVERIFY(click(dialog, QStringLiteral("registerButton")));
        QTRY_VERIFY(m_store.evaluate(kAccountDialog + QStringLiteral(" === null")).toBool());

        const QList<QJsonObject> sent = m_store.requestsSince(mark, kRegisterPath);
        QCOMPARE(sent.size(), 1);
        const QJsonObject form = sent.first().value(QStringLiteral("form")).toObject();
        QCOMPARE(sent.first().value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(form.value(QStringLiteral("email")).toString(), email);
        QCOMPARE(form.value(QStringLiteral("name")).toString(), QString());
        QCOMPARE(form.value(QStringLiteral("phone")).toString(), QString());
        // The log gives the length of the password field: that of an MD5 digest in hex.
        QCOMPARE(form.value(QStringLiteral("password")).toInt(), 32);
        // Lower case, digits and upper case.
        QCOMPARE(form.value(QStringLiteral("passwordLevel")).toString(), QStringLiteral("2"));
        QCOMPARE(m_store.server()
                     .rows(QStringLiteral("SELECT id FROM accounts WHERE email = ?"), { email })
                     .size(),
                 1);
        const QList<QVariantMap> outbox = m_store.server().outbox();
        QCOMPARE(outbox.size(), mails + 1);
        QCOMPARE(outbox.last().value(QStringLiteral("recipient")).toString(), email);
        QVERIFY(!m_store.evaluate(QStringLiteral("User.logined")).toBool());
    }

    // "注  册" clicked while the e-mail field still has the focus: the field checks that the
    // disabled form would bring about send nothing, so no e-mail check takes the place of the
    // registration, and it goes through.
    void registerFromTheEMailField()
    {
        const QString email = QStringLiteral("hasty@example.com");
        QQuickWindow *dialog = openRegisterDialog();
        QVERIFY(dialog);
        QVERIFY(type(dialog, QStringLiteral("passwordField"), QStringLiteral("abc123")));
        QVERIFY(type(dialog, QStringLiteral("repeatPasswordField"), QStringLiteral("abc123")));
        QVERIFY(type(dialog, QStringLiteral("codeField"), dialogValue("code").toString()));
        QVERIFY(click(dialog, QStringLiteral("agreeCheckBox")));
        QVERIFY(type(dialog, QStringLiteral("emailField"), email));

        const int mark = m_store.mark();
        QVERIFY(click(dialog, QStringLiteral("registerButton")));
        QTRY_VERIFY(m_store.evaluate(kAccountDialog + QStringLiteral(" === null")).toBool());
        const QList<QJsonObject> sent = m_store.requestsSince(mark);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value(QStringLiteral("path")).toString(), kRegisterPath);
        // The user learns that the activation mail went to the address.
        QTRY_VERIFY(m_store.tipText().contains(QStringLiteral("激活邮件已发送至 ") + email));
        QVERIFY(m_store.closeTip());
        QCOMPARE(m_store.server()
                     .rows(QStringLiteral("SELECT id FROM accounts WHERE email = ?"), { email })
                     .size(),
                 1);
    }

    // The server's "repeatEMail" for a registration marks the address taken: the next click
    // sends nothing and says so, until the e-mail field is edited; then the registration with a
    // new address goes through.
    void takenUntilEdited()
    {
        const QString late = QStringLiteral("late@example.com");
        QQuickWindow *dialog = openRegisterDialog();
        QVERIFY(dialog);
        QVERIFY(fillRegistration(dialog, late, QStringLiteral("abc123"), QStringLiteral("abc123"),
                                 true));
        QTRY_COMPARE(
            m_store.evaluate(QStringLiteral("JSON.parse(User.replyInfo).statusCode")).toString(),
            QStringLiteral("s110113"));
        // Someone else takes the address meanwhile.
        QVERIFY(registerAccount(late));
        QVERIFY(type(dialog, QStringLiteral("codeField"), dialogValue("code").toString()));
        QVERIFY(click(dialog, QStringLiteral("agreeCheckBox")));

        int mark = m_store.mark();
        QVERIFY(click(dialog, QStringLiteral("registerButton")));
        QTRY_COMPARE(dialogValue("tipText").toString(), QStringLiteral("该邮箱已被注册"));
        QVERIFY(dialogValue("emailTaken").toBool());
        QCOMPARE(m_store.requestsSince(mark, kRegisterPath).size(), 1);
        QTRY_VERIFY(child(dialog, QStringLiteral("registerButton"))->isVisible());

        mark = m_store.mark();
        QVERIFY(click(dialog, QStringLiteral("registerButton")));
        QCOMPARE(dialogValue("tipText").toString(), QStringLiteral("该邮箱已注册"));
        // A registration, which must not be sent, would reach the server within this time.
        QTest::qWait(300);
        QCOMPARE(m_store.requestsSince(mark).size(), 0);

        // Editing the address forgets the mark and the tip.
        QVERIFY(click(dialog, QStringLiteral("emailField")));
        QTest::keyClick(dialog, Qt::Key_A, Qt::ControlModifier);
        typeText(dialog, QStringLiteral("later@example.com"));
        QVERIFY(!dialogValue("emailTaken").toBool());
        QCOMPARE(dialogValue("tipText").toString(), QString());

        // The code was drawn anew when the registration went out.
        QVERIFY(click(dialog, QStringLiteral("codeField")));
        QTest::keyClick(dialog, Qt::Key_A, Qt::ControlModifier);
        typeText(dialog, dialogValue("code").toString());
        QTRY_COMPARE(
            m_store.evaluate(QStringLiteral("JSON.parse(User.replyInfo).statusCode")).toString(),
            QStringLiteral("s110113"));
        mark = m_store.mark();
        QVERIFY(click(dialog, QStringLiteral("registerButton")));
        QTRY_VERIFY(m_store.evaluate(kAccountDialog + QStringLiteral(" === null")).toBool());
        const QList<QJsonObject> sent = m_store.requestsSince(mark, kRegisterPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first()
                     .value(QStringLiteral("form"))
                     .toObject()
                     .value(QStringLiteral("email"))
                     .toString(),
                 QStringLiteral("later@example.com"));
    }

    // Retrieval: an address that fails the check sends nothing; one the server does not know
    // shows its message and mails nothing; a registered one gets one mail, and the sent state
    // links to the mailbox's web site through the interface's URL opener.
    void retrieval_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("sent");

        QTest::newRow("no at") << QStringLiteral("reader.example.com") << false
                               << QStringLiteral("请输入正确的邮箱地址") << false;
        QTest::newRow("unregistered") << QStringLiteral("nobody@example.com") << true
                                      << QStringLiteral("该邮箱未注册") << false;
        QTest::newRow("registered")
            << QStringLiteral("reader@example.com") << true << QString() << true;
    }

    void retrieval()
    {
        QFETCH(QString, email);
        QFETCH(bool, requested);
        QFETCH(QString, tip);
        QFETCH(bool, sent);

        QVERIFY(registerAccount(QStringLiteral("reader@example.com")));
        m_store.evaluate(QStringLiteral("zUrlOpener.lastOpened = ''"));
        m_store.evaluate(QStringLiteral("zDialogSet.openRetrievePasswordDlg()"));
        QQuickWindow *dialog = waitForDialog(m_store.window(), kAccountDialog);
        QVERIFY(dialog);
        QVERIFY(!child(dialog, QStringLiteral("registerButton"))->isVisible());
        QVERIFY(!child(dialog, QStringLiteral("loginButton"))->isVisible());
        QCOMPARE(textOf(dialog, QStringLiteral("retrieveButton")), QStringLiteral("找回密码"));

        QVERIFY(type(dialog, QStringLiteral("emailField"), email));
        const int mails = m_store.server().outbox().size();
        const int mark = m_store.mark();
        QVERIFY(click(dialog, QStringLiteral("retrieveButton")));
        if (requested) {
            QTRY_VERIFY(dialogValue("formEnabled").toBool());
            QTRY_COMPARE(m_store.requestsSince(mark).size(), 1);
            QCOMPARE(m_store.requestsSince(mark).first().value(QStringLiteral("method")),
                     QStringLiteral("PUT"));
        } else {
            // A request, which must not be sent, would reach the server within this time.
            QTest::qWait(300);
            QCOMPARE(m_store.requestsSince(mark).size(), 0);
        }
        QTRY_COMPARE(dialogValue("tipText").toString(), tip);
        QCOMPARE(dialogValue("sent").toBool(), sent);
        QCOMPARE(child(dialog, QStringLiteral("sentNote"))->isVisible(), sent);
        QCOMPARE(m_store.server().outbox().size(), mails + (sent ? 1 : 0));
        if (!sent) {
            QVERIFY(child(dialog, QStringLiteral("emailField"))->isEnabled());
            QCOMPARE(m_store.lastOpenedUrl(), QString());
            return;
        }
        QCOMPARE(m_store.server().outbox().last().value(QStringLiteral("recipient")).toString(),
                 email);
        QVERIFY(!child(dialog, QStringLiteral("retrieveButton"))->isVisible());
        QVERIFY(click(dialog, QStringLiteral("mailboxLink")));
        QCOMPARE(m_store.lastOpenedUrl(), QStringLiteral("https://mail.example.com"));
    }

    // While the retrieval runs the button reads "取消" and gives the form back; the reply that
    // comes later is still taken.
    void retrievalCancel()
    {
        ZCannedReplyServer peer;
        QVERIFY(peer.start());
        const QByteArray path = "/api/v1/user/password/";
        peer.setRoute(path, "200 OK", QByteArray(), R"({"statusCode":"s000018"})");
        peer.hold(path);
        m_store.setStoreUrl(peer.url());
        m_store.evaluate(QStringLiteral("zDialogSet.openRetrievePasswordDlg()"));
        QQuickWindow *dialog = waitForDialog(m_store.window(), kAccountDialog);
        QVERIFY(dialog);
        QVERIFY(type(dialog, QStringLiteral("emailField"), QStringLiteral("held@example.com")));
        QVERIFY(click(dialog, QStringLiteral("retrieveButton")));
        QTRY_COMPARE(peer.waiting(path), 1);
        QCOMPARE(textOf(dialog, QStringLiteral("retrieveButton")), QStringLiteral("取消"));
        QVERIFY(!child(dialog, QStringLiteral("emailField"))->isEnabled());

        QVERIFY(click(dialog, QStringLiteral("retrieveButton")));
        QVERIFY(dialogValue("formEnabled").toBool());
        QVERIFY(child(dialog, QStringLiteral("emailField"))->isEnabled());
        QCOMPARE(textOf(dialog, QStringLiteral("retrieveButton")), QStringLiteral("找回密码"));
        QCOMPARE(peer.targets.size(), 1);

        peer.release(path);
        QTRY_VERIFY(dialogValue("sent").toBool());
        m_store.setStoreUrl();
        QCOMPARE(textOf(dialog, QStringLiteral("mailboxLink")), QStringLiteral("held@example.com"));
    }

    // The register dialog's link opens the user agreement; "同意协议" closes it and ticks the
    // dialog's box.
    void userAgreementTicksTheBox()
    {
        const QString agreement = configText(QStringLiteral("userProtocol.txt"));
        QVERIFY(!agreement.isEmpty());
        QQuickWindow *dialog = openRegisterDialog();
        QVERIFY(dialog);
        QVERIFY(!child(dialog, QStringLiteral("agreeCheckBox"))->property("checked").toBool());
        QVERIFY(click(dialog, QStringLiteral("protocolLink")));
        QQuickWindow *protocol =
            waitForDialog(m_store.window(), kAccountDialog + QStringLiteral(".protocolDialog"));
        QVERIFY(protocol);
        QCOMPARE(protocol->width(), 790);
        QCOMPARE(protocol->height(), 530);
        QCOMPARE(protocol->property("title").toString(), QStringLiteral("用户协议"));
        QCOMPARE(textOf(protocol, QStringLiteral("protocolText")), agreement);

        QVERIFY(click(protocol, QStringLiteral("agreeProtocolButton")));
        QTRY_VERIFY(!protocol->isVisible());
        QVERIFY(dialog->isVisible());
        QVERIFY(child(dialog, QStringLiteral("agreeCheckBox"))->property("checked").toBool());
        QVERIFY(dialogValue("agreed").toBool());
    }

    // For "post" the dialog shows the upload agreement, and its answer reaches the opener's
    // callback.
    void uploadAgreement()
    {
        const QString agreement = configText(QStringLiteral("postProtocol.txt"));
        QVERIFY(!agreement.isEmpty());
        QObject *object =
            m_store
                .evaluate(QStringLiteral(
                    "(function() {"
                    "  var component = Qt.createComponent('qrc:/Store/qml/ZStoreProtocol.qml');"
                    "  var protocol = component.createObject(zDialogSet, { protocol: 'post' });"
                    "  protocol.open(function(agree) {"
                    "      protocol.objectName = 'answered ' + agree });"
                    "  return protocol })()"))
                .value<QObject *>();
        auto *protocol = qobject_cast<QQuickWindow *>(object);
        QVERIFY(protocol);
        QTRY_VERIFY(protocol->isExposed());
        QCOMPARE(textOf(protocol, QStringLiteral("protocolText")), agreement);
        QVERIFY(click(protocol, QStringLiteral("agreeProtocolButton")));
        QTRY_VERIFY(!protocol->isVisible());
        QCOMPARE(protocol->objectName(), QStringLiteral("answered true"));
        protocol->deleteLater();
    }

private:
    ZStoreWindowTest m_store;

    QVariant dialogValue(const char *property) const
    {
        return m_store.evaluate(kAccountDialog + QLatin1Char('.') + QLatin1String(property));
    }

    // Registers the address on the server (once) with the password "secret1".
    bool registerAccount(const QString &email)
    {
        if (!m_store.server()
                 .rows(QStringLiteral("SELECT id FROM accounts WHERE email = ?"), { email })
                 .isEmpty())
            return true;
        const QByteArray body = "email=" + QUrl::toPercentEncoding(email) +
            "&password=" + ZStoreServerFixture::digestOf("secret1") + "&passwordLevel=1";
        return m_store.server().request("POST", "/api/v1/user", body).statusCode ==
            QLatin1String("s000001");
    }

    // Opens the registration dialog with the reply channel emptied first.
    QQuickWindow *openRegisterDialog()
    {
        m_store.evaluate(QStringLiteral("User.replyInfo = ''"));
        m_store.evaluate(QStringLiteral("zDialogSet.openRegisterDlg()"));
        return waitForDialog(m_store.window(), kAccountDialog);
    }

    // Types the e-mail address and the passwords into a dialog just opened as a user does,
    // field after field (setting the passwords instead when typed is false); leaving an address
    // with "@" asks the server about it, and this waits for the answer.
    bool fillRegistration(QQuickWindow *dialog, const QString &email, const QString &password,
                          const QString &repeat, bool typed)
    {
        if (!type(dialog, QStringLiteral("emailField"), email))
            return false;
        if (typed) {
            if (!type(dialog, QStringLiteral("passwordField"), password) ||
                !type(dialog, QStringLiteral("repeatPasswordField"), repeat))
                return false;
        } else {
            if (!click(dialog, QStringLiteral("passwordField")))
                return false;
            child(dialog, QStringLiteral("passwordField"))->setProperty("text", password);
            child(dialog, QStringLiteral("repeatPasswordField"))->setProperty("text", repeat);
        }
        if (email.contains(QLatin1Char('@'))) {
            return QTest::qWaitFor([this] {
                return !m_store.evaluate(QStringLiteral("User.replyInfo")).toString().isEmpty();
            });
        }
        return true;
    }
};

ZEKRA_TEST_MAIN(TestZStoreRegister)
#include "tst_zstoreregister.moc"

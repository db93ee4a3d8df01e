// The e-mail and phone change pages of the personal centre on the real main window against a
// store server of the test, driven with the mouse and the keyboard. Each case runs for both
// pages: the input that keeps the send and save buttons greyed, a code that goes to the new
// address without reaching the page, a wrong code and then the right one from the outbox, the
// end of the login of a user who logs in by the changed address, the resend lock, an address
// bound elsewhere, and the changes after a remembered login, where the server judges the
// password. Pictures of the pages are saved (in ZEKRA_SCREENSHOT_DIR, else the test's working
// folder).
#include "ZStoreWindowTest.h"
#include "ZekraTestMain.h"

#include <QDir>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

namespace {

// What tells the two pages apart.
struct Variant
{
    QString tab;
    QString page;
    QString codeRoute; // the code request's last path segment
    QString column; // the account's column of the value
    QString formatMessage;
    QString takenMessage;
    QString resendMessage;
    QString deliveredCode;
};

Variant variantOf(const QString &kind)
{
    if (kind == QLatin1String("mail"))
        return { QStringLiteral("ModifyMail"),
                 QStringLiteral("storeProfileModifyMail"),
                 QStringLiteral("emailVerificationToken"),
                 QStringLiteral("email"),
                 QStringLiteral("邮箱格式不正确"),
                 QStringLiteral("该邮箱已经被绑定"),
                 QStringLiteral("5分钟后可重新发送"),
                 QStringLiteral("s000027") };
    return { QStringLiteral("ModifyPhone"),
             QStringLiteral("storeProfileModifyPhone"),
             QStringLiteral("bindingPhoneVerification"),
             QStringLiteral("phone"),
             QStringLiteral("手机格式不正确"),
             QStringLiteral("该手机已经被绑定"),
             QStringLiteral("1分钟后可重新发送"),
             QStringLiteral("s000025") };
}

// The path of a code request for value, as the server decodes it.
QString codeSuffix(const QString &kind, const QString &value)
{
    return QLatin1Char('/') + value + QLatin1Char('/') + variantOf(kind).codeRoute;
}

// Adds the kind column and one row per page, the row's name prefixed with the kind.
void addKindRows(const char *name)
{
    QTest::newRow(qPrintable(QStringLiteral("mail %1").arg(QLatin1String(name))))
        << QStringLiteral("mail");
    QTest::newRow(qPrintable(QStringLiteral("phone %1").arg(QLatin1String(name))))
        << QStringLiteral("phone");
}

} // namespace

class TestZStoreBinding : public QObject
{
    Q_OBJECT

private:
    ZStoreWindowTest m_store;

    QVariant evaluate(const QString &expression) const { return m_store.evaluate(expression); }

    // Logs in as name and opens the page of kind with a short blink; null when a step fails.
    QQuickItem *openPage(const QString &kind, const QString &name, bool remembered = false)
    {
        const bool loggedIn = remembered ? m_store.loginRemembered(name) : m_store.login(name);
        if (!loggedIn || !m_store.openStore(QStringLiteral("个人中心")))
            return nullptr;
        m_store.evaluateInStore(
            QStringLiteral("storeUIManager.currentProfileTab = \"%1\"").arg(variantOf(kind).tab));
        QQuickItem *page = m_store.waitFor(variantOf(kind).page);
        if (page)
            page->setProperty("blinkInterval", 40);
        return page;
    }

    QObject *tipOf(QQuickItem *page) const { return page->property("tip").value<QObject *>(); }

    // The requests since mark whose decoded path ends with suffix.
    QList<QJsonObject> requestsTo(int mark, const QString &suffix) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &request : m_store.requestsSince(mark)) {
            const QString path = QUrl::fromPercentEncoding(
                request.value(QStringLiteral("path")).toString().toUtf8());
            if (path.endsWith(suffix))
                found.append(request);
        }
        return found;
    }

    bool greyed(const QString &name) const
    {
        QQuickItem *button = m_store.find(name);
        return button && button->property("grayDisable").toBool();
    }

    QString status() const
    {
        QQuickItem *text = m_store.find(QStringLiteral("storeBindStatus"));
        return text ? text->property("text").toString() : QString();
    }

    // The account's value of the page's kind on the server.
    QString storedValue(const QString &kind, const QString &loginName)
    {
        const QList<QVariantMap> rows = m_store.server().rows(
            QStringLiteral("SELECT %1 FROM accounts WHERE id = ?").arg(variantOf(kind).column),
            { m_store.accountId(loginName) });
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first().first().toString();
    }

    // Types the password and the value, sends and waits until the page knows the code went out.
    bool requestCode(QQuickItem *page, const QString &password, const QString &value)
    {
        if (!m_store.typeInto(QStringLiteral("storeBindPassword"), password) ||
            !m_store.typeInto(QStringLiteral("storeBindValue"), value) ||
            !m_store.clickOn(QStringLiteral("storeBindSend")))
            return false;
        return QTest::qWaitFor(
            [page, value] { return page->property("codeSentFor").toString() == value; });
    }

    // A phone number that no account has yet.
    QString freshPhone()
    {
        return QStringLiteral("1390000%1").arg(++m_phones, 4, 10, QLatin1Char('0'));
    }

    QString freshValue(const QString &kind, const QString &tag)
    {
        return kind == QLatin1String("mail") ? tag + QStringLiteral("@new.example.org")
                                             : freshPhone();
    }

    int m_phones = 0;

private slots:
    void initTestCase() { QVERIFY(m_store.start()); }

    void cleanupTestCase()
    {
        m_store.stop();
        const QStringList warnings = m_store.takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void cleanup()
    {
        if (evaluate(QStringLiteral("User.logined")).toBool())
            QVERIFY(m_store.logout());
        QVERIFY(m_store.closeStore());
    }

    // Send is greyed while a password typed in this run is wrong or the value is invalid, and
    // then sends nothing; save stays greyed before any code went out, whatever the code input.
    void greyedButtons_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("sendable");
        QTest::addColumn<QString>("statusText");

        const QStringList kinds = { QStringLiteral("mail"), QStringLiteral("phone") };
        for (const QString &kind : kinds) {
            const QString valid = kind == QLatin1String("mail")
                ? QStringLiteral("valid@new.example.org")
                : QStringLiteral("13912345678");
            const QString invalid = kind == QLatin1String("mail")
                ? QStringLiteral("valid.new.example.org")
                : QStringLiteral("1391234567");
            QTest::newRow(qPrintable(kind + QStringLiteral(" wrong password")))
                << kind << QStringLiteral("wrong12") << valid << false << QString();
            QTest::newRow(qPrintable(kind + QStringLiteral(" invalid value")))
                << kind << QStringLiteral("secret1") << invalid << false
                << variantOf(kind).formatMessage;
            QTest::newRow(qPrintable(kind + QStringLiteral(" ready to send")))
                << kind << QStringLiteral("secret1") << valid << true << QString();
        }
    }

    void greyedButtons()
    {
        QFETCH(QString, kind);
        QFETCH(QString, password);
        QFETCH(QString, value);
        QFETCH(bool, sendable);
        QFETCH(QString, statusText);

        QVERIFY(openPage(kind, QStringLiteral("bindgrey")));
        QVERIFY(m_store.typeInto(QStringLiteral("storeBindPassword"), password));
        QVERIFY(m_store.typeInto(QStringLiteral("storeBindValue"), value));
        // The code a page once expected before any request; it opens nothing.
        QVERIFY(m_store.typeInto(QStringLiteral("storeBindCode"), QStringLiteral("hzkv")));
        QCOMPARE(m_store.find(QStringLiteral("storeBindPasswordHint")) != nullptr,
                 password != QLatin1String("secret1"));
        QCOMPARE(status(), statusText);
        QCOMPARE(greyed(QStringLiteral("storeBindSend")), !sendable);
        QVERIFY(greyed(QStringLiteral("storeBindSave")));
        if (sendable)
            ZStoreWindowTest::saveScreenshot(m_store.window(),
                                             QStringLiteral("store-modify-") + kind);

        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeBindSave")));
        // Enter in the code field saves as the button does.
        QTest::keyClick(m_store.window(), Qt::Key_Return);
        if (!sendable) {
            QVERIFY(m_store.clickOn(QStringLiteral("storeBindSend")));
            QVERIFY(m_store.clickOn(QStringLiteral("storeBindValue")));
            QTest::keyClick(m_store.window(), Qt::Key_Return);
        }
        // The wait proves that nothing is sent without a code: a request would reach the local
        // server well within 300 ms, and nothing marks one that is not sent.
        QTest::qWait(300);
        QCOMPARE(m_store.requestsSince(mark).size(), 0);
    }

    // The code goes to the new value with the typed password's digest, and the reply that says
    // so carries no code. A wrong code is refused by the server: the failure blinks, the hint
    // shows until the code is edited, and the account keeps its value. The code from the
    // outbox then changes it; a user who logs in by name stays logged in and sees the new value
    // in the profile.
    void wrongThenRightCode_data()
    {
        QTest::addColumn<QString>("kind");
        addKindRows("change");
    }

    void wrongThenRightCode()
    {
        QFETCH(QString, kind);
        const QString name = QStringLiteral("bindcode") + kind;
        QQuickItem *page = openPage(kind, name);
        QVERIFY(page);
        const QString before = storedValue(kind, name);
        const QString value = freshValue(kind, name);
        const int mark = m_store.mark();
        QVERIFY(requestCode(page, QStringLiteral("secret1"), value));

        const QList<QJsonObject> sent = requestsTo(mark, codeSuffix(kind, value));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value(QStringLiteral("statusCode")).toString(),
                 variantOf(kind).deliveredCode);
        // The log gives the length of the digest.
        QCOMPARE(sent.first()
                     .value(QStringLiteral("form"))
                     .toObject()
                     .value(QStringLiteral("password"))
                     .toInt(),
                 32);
        const QString code = m_store.server().latestCode(value);
        QCOMPARE(code.size(), 6);
        QVERIFY(!evaluate(QStringLiteral("User.replyInfo")).toString().contains(code));
        QCOMPARE(status(), variantOf(kind).resendMessage);
        QVERIFY(greyed(QStringLiteral("storeBindSend")));

        const QString wrong =
            code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        QVERIFY(m_store.typeInto(QStringLiteral("storeBindCode"), wrong));
        QVERIFY(!greyed(QStringLiteral("storeBindSave")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeBindSave")));
        QObject *tip = tipOf(page);
        QTRY_COMPARE(tip->property("status").toString(), QStringLiteral("failure"));
        QCOMPARE(tip->property("tipText").toString(), QStringLiteral("验证码不正确"));
        QVERIFY(m_store.find(QStringLiteral("storeBindCodeHint")));
        QTRY_VERIFY(!tip->property("running").toBool());
        QVERIFY(m_store.find(QStringLiteral("storeBindCodeHint")));
        QCOMPARE(storedValue(kind, name), before);

        QVERIFY(m_store.typeInto(QStringLiteral("storeBindCode"), code));
        QVERIFY(!m_store.find(QStringLiteral("storeBindCodeHint")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeBindSave")));
        QTRY_COMPARE(tip->property("status").toString(), QStringLiteral("success"));
        QTRY_COMPARE(
            m_store.evaluateInStore(QStringLiteral("storeUIManager.currentProfileTab")).toString(),
            QStringLiteral("SaveSetting"));
        QCOMPARE(storedValue(kind, name), value);
        QTRY_COMPARE(evaluate(kind == QLatin1String("mail") ? QStringLiteral("User.email")
                                                            : QStringLiteral("User.phone"))
                         .toString(),
                     value);
        QVERIFY(evaluate(QStringLiteral("User.logined")).toBool());
    }

    // A user who logs in by the address being changed is logged out after the success blink.
    void loginByChangedAddressLogsOut_data()
    {
        QTest::addColumn<QString>("kind");
        addKindRows("login");
    }

    void loginByChangedAddressLogsOut()
    {
        QFETCH(QString, kind);
        QString loginName = QStringLiteral("a@example.org");
        if (kind == QLatin1String("phone")) {
            loginName = freshPhone();
            QVERIFY(m_store.server().addAccount("byphone"));
            QVERIFY(m_store.server().execute(
                QStringLiteral("UPDATE accounts SET phone = ? WHERE name = ?"),
                { loginName, QStringLiteral("byphone") }));
        }
        QQuickItem *page = openPage(kind, loginName);
        QVERIFY(page);
        const QString value = freshValue(kind, QStringLiteral("a2"));
        QVERIFY(requestCode(page, QStringLiteral("secret1"), value));
        QVERIFY(
            m_store.typeInto(QStringLiteral("storeBindCode"), m_store.server().latestCode(value)));
        QVERIFY(m_store.clickOn(QStringLiteral("storeBindSave")));
        QTRY_COMPARE(tipOf(page)->property("status").toString(), QStringLiteral("success"));
        QVERIFY(evaluate(QStringLiteral("User.logined")).toBool());
        QTRY_VERIFY(!evaluate(QStringLiteral("User.logined")).toBool());
        QCOMPARE(storedValue(kind, value), value);
        QVERIFY(m_store.evaluateInStore(QStringLiteral("storeUIManager.currentTab")).toString() !=
                QStringLiteral("个人中心"));
    }

    // While the resend lock runs no second code can be asked for, also not for another value;
    // when it ends the button takes a request again.
    void resendLock_data()
    {
        QTest::addColumn<QString>("kind");
        addKindRows("lock");
    }

    void resendLock()
    {
        QFETCH(QString, kind);
        QQuickItem *page = openPage(kind, QStringLiteral("bindlock"));
        QVERIFY(page);
        // The lock holds for the page's full interval while the checks below run, however long
        // a loaded machine takes for them; it is shortened only when they are done.
        const QString value = freshValue(kind, QStringLiteral("lock"));
        const int mark = m_store.mark();
        QVERIFY(requestCode(page, QStringLiteral("secret1"), value));
        QVERIFY(m_store.clickOn(QStringLiteral("storeBindSend")));
        QVERIFY(m_store.typeInto(QStringLiteral("storeBindValue"),
                                 freshValue(kind, QStringLiteral("l2"))));
        QTest::keyClick(m_store.window(), Qt::Key_Return);
        QVERIFY(greyed(QStringLiteral("storeBindSend")));
        QCOMPARE(status(), variantOf(kind).resendMessage);
        // The wait proves that the resend lock holds back a second code request: it would reach
        // the local server well within 200 ms, and nothing marks one that is not sent.
        QTest::qWait(200);
        QCOMPARE(requestsTo(mark, QLatin1Char('/') + variantOf(kind).codeRoute).size(), 1);
        // The code went out for the first value only: the second cannot be saved.
        QVERIFY(
            m_store.typeInto(QStringLiteral("storeBindCode"), m_store.server().latestCode(value)));
        QVERIFY(greyed(QStringLiteral("storeBindSave")));
        QVERIFY(greyed(QStringLiteral("storeBindSend")));

        // The lock ends when its time is up.
        page->setProperty("resendInterval", 200);
        QTRY_VERIFY_WITH_TIMEOUT(!greyed(QStringLiteral("storeBindSend")), 20000);
        QCOMPARE(status(), QString());
    }

    // A value bound to another account comes back as taken: the status says so, sending ends,
    // and the send button stays greyed for that value only.
    void takenValue_data()
    {
        QTest::addColumn<QString>("kind");
        addKindRows("taken");
    }

    void takenValue()
    {
        QFETCH(QString, kind);
        if (m_store.accountId(QStringLiteral("bindowner")) < 0)
            QVERIFY(m_store.server().addAccount("bindowner"));
        QString taken = QStringLiteral("bindowner@example.org");
        if (kind == QLatin1String("phone")) {
            taken = freshPhone();
            QVERIFY(m_store.server().execute(
                QStringLiteral("UPDATE accounts SET phone = ? WHERE name = ?"),
                { taken, QStringLiteral("bindowner") }));
        }
        QQuickItem *page = openPage(kind, QStringLiteral("bindtaker"));
        QVERIFY(page);
        const int mails = m_store.server().outbox().size();
        QVERIFY(m_store.typeInto(QStringLiteral("storeBindPassword"), QStringLiteral("secret1")));
        QVERIFY(m_store.typeInto(QStringLiteral("storeBindValue"), taken));
        QVERIFY(m_store.clickOn(QStringLiteral("storeBindSend")));
        QTRY_COMPARE(status(), variantOf(kind).takenMessage);
        QVERIFY(!page->property("sending").toBool());
        QVERIFY(greyed(QStringLiteral("storeBindSend")));
        QCOMPARE(m_store.server().outbox().size(), mails);

        QVERIFY(m_store.typeInto(QStringLiteral("storeBindValue"),
                                 freshValue(kind, QStringLiteral("t2"))));
        QCOMPARE(status(), QString());
        QVERIFY(!greyed(QStringLiteral("storeBindSend")));
    }

    // After a remembered login the page knows no password digest: no hint shows and the server
    // judges the typed password. A wrong one is refused with its message and sends no code; the
    // right one leads to a change.
    void afterRememberedLogin_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("password");

        for (const QString &kind : { QStringLiteral("mail"), QStringLiteral("phone") }) {
            QTest::newRow(qPrintable(kind + QStringLiteral(" right password")))
                << kind << QStringLiteral("secret1");
            QTest::newRow(qPrintable(kind + QStringLiteral(" wrong password")))
                << kind << QStringLiteral("wrong12");
        }
    }

    void afterRememberedLogin()
    {
        QFETCH(QString, kind);
        QFETCH(QString, password);
        const bool right = password == QLatin1String("secret1");
        const QString name = QStringLiteral("bindremembered") + kind + (right ? "1" : "2");
        QQuickItem *page = openPage(kind, name, true);
        QVERIFY(page);
        const QString value = freshValue(kind, name);
        QVERIFY(m_store.typeInto(QStringLiteral("storeBindPassword"), password));
        QVERIFY(m_store.typeInto(QStringLiteral("storeBindValue"), value));
        QVERIFY(!m_store.find(QStringLiteral("storeBindPasswordHint")));
        QVERIFY(!greyed(QStringLiteral("storeBindSend")));
        const int mails = m_store.server().outbox().size();
        QVERIFY(m_store.clickOn(QStringLiteral("storeBindSend")));

        if (!right) {
            QObject *tip = tipOf(page);
            QTRY_COMPARE(tip->property("status").toString(), QStringLiteral("failure"));
            QCOMPARE(tip->property("tipText").toString(), QStringLiteral("密码错误"));
            QCOMPARE(m_store.server().outbox().size(), mails);
            QCOMPARE(page->property("codeSentFor").toString(), QString());
            // The blink's end takes the lock off for another try.
            QTRY_VERIFY(!greyed(QStringLiteral("storeBindSend")));
            QVERIFY(evaluate(QStringLiteral("User.logined")).toBool());
            return;
        }
        QTRY_COMPARE(page->property("codeSentFor").toString(), value);
        QCOMPARE(m_store.server().outbox().size(), mails + 1);
        QVERIFY(
            m_store.typeInto(QStringLiteral("storeBindCode"), m_store.server().latestCode(value)));
        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeBindSave")));
        QTRY_COMPARE(tipOf(page)->property("status").toString(), QStringLiteral("success"));
        QCOMPARE(requestsTo(mark, QLatin1Char('/') + value).size(), 1);
        QCOMPARE(storedValue(kind, name), value);
    }
};

ZEKRA_TEST_MAIN(TestZStoreBinding)
#include "tst_zstorebinding.moc"

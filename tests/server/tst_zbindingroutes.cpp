// The store server's routes that bind a new e-mail address or phone number to an account with a
// code sent to it, the phone code of a registration, and the profile change's reply. Codes go
// only to the outbox; a code works once, for its account and exact address, within 30 minutes
// and up to five wrong tries, and a newer one replaces it.
#include "ZStoreServerFixture.h"
#include "ZekraTestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {
// Runs one store server for the whole class and talks to it over HTTP, while the outbox, the mail
// folder, the request log and direct SQL show what the server did besides answering. A typical
// test asks for a code with requestCode(), reads it back with latestCode(), spends it with
// change() and then checks the account's row and a login. Accounts and codes stay in the database
// from test to test, so the tests that change an account each take another one. This password is
// the one sent for all of the accounts unless a row tests a wrong one.
const QByteArray kSecret = "secret1";

QByteArray digestOf(const QByteArray &password)
{
    return ZStoreServerFixture::digestOf(password);
}

// Another six-digit code than the one given.
QByteArray otherCode(const QString &code)
{
    // Adds one and wraps, so the result is a well-formed code that differs from the given one:
    // "004217" gives "004218" and "999999" gives "000000". The padding keeps the leading zeros
    // that the number loses.
    return QByteArray::number((code.toInt() + 1) % 1000000).rightJustified(6, '0');
}

// The e-mail field is sent empty, which makes this a registration by phone alone. Name and phone
// go in without percent-encoding, so pass only characters that need none.
QByteArray phoneRegistration(const QByteArray &name, const QByteArray &phone,
                             const QByteArray &code)
{
    return "phone=" + phone + "&email=&name=" + name + "&password=" + digestOf(kSecret) +
        "&passwordLevel=1&verificationToken=" + code;
}
} // namespace

// Qt Test runs the slots in the order they are declared. The refusals work on amy and ben, the
// successful changes on cara and dave, the life of a code on erin and the profile on gus, so a
// changed address or number does not upset another test. Only ben's number, set in initTestCase(),
// is relied on in two tests.
class TestZBindingRoutes : public QObject
{
    Q_OBJECT

    ZStoreServerFixture m_server;

    // kind: "email" or "phone".
    ZStoreServerFixture::Reply requestCode(const QString &account, const QString &kind,
                                           const QByteArray &value,
                                           const QByteArray &password = kSecret) const
    {
        const QByteArray suffix = kind == QLatin1String("email") ? "/emailVerificationToken"
                                                                 : "/bindingPhoneVerification";
        // An empty password is sent as an empty field and not as the digest of an empty text,
        // which lets a row test a request that gives no password at all.
        return m_server.request(
            "PUT", "/api/v1/user/" + kind.toLatin1() + "/" + value.toPercentEncoding() + suffix,
            "password=" + (password.isEmpty() ? QByteArray() : digestOf(password)),
            m_server.cookie(account));
    }
    // Spends a code: the new value is in the path, the code in the query, and no password is sent.
    // Only the status code is returned, as the effect is read from the database.
    QString change(const QString &account, const QString &kind, const QByteArray &value,
                   const QByteArray &code) const
    {
        return m_server
            .request("PUT",
                     "/api/v1/user/" + kind.toLatin1() + "/" + value.toPercentEncoding() +
                         "?token=" + code,
                     QByteArray(), m_server.cookie(account))
            .statusCode;
    }
    // SQL cannot bind a column name, so the name is put into the text and only the id is bound.
    // Without a matching row, value(0) gives an empty map and the result is a null QVariant.
    QVariant column(const QString &account, const QString &name) const
    {
        // The column is one of this test's names.
        return m_server
            .rows(QStringLiteral("SELECT %1 FROM accounts WHERE id = ?").arg(name),
                  { m_server.accountId(account) })
            .value(0)
            .value(name);
    }
    // Counts the codes of all accounts, so a refusal that stored a code under some other account
    // would show too.
    int codeRows() const
    {
        return m_server.rows(QStringLiteral("SELECT id FROM verification_codes")).size();
    }
    // Logs in with an e-mail address or a phone number in the same field, which proves that a
    // newly bound value really identifies the account.
    QString loginCode(const QByteArray &nep) const
    {
        return m_server
            .request("PUT", "/api/v1/user/login",
                     "nep=" + nep.toPercentEncoding() + "&password=" + digestOf(kSecret))
            .statusCode;
    }
    // A file that cannot be opened reads as empty text.
    QByteArray fileText(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        for (const char *name : { "amy", "ben", "cara", "dave", "erin", "gus" })
            QVERIFY2(m_server.addAccount(name), name);
        QVERIFY(m_server.execute(
            QStringLiteral("UPDATE accounts SET phone = '13900000001' WHERE name = 'ben'")));
    }
    void cleanupTestCase() { QCOMPARE(m_server.stop(), 0); }

    // A refused request sends nothing and keeps no code. The password is checked before the
    // value, and an address or number bound to any account, the asking one included, is taken.
    void codeRequestRefusals_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("statusCode");
        const QString amy = QStringLiteral("amy");
        const QString ben = QStringLiteral("ben");
        const QString email = QStringLiteral("email");
        const QString phone = QStringLiteral("phone");
        const QString signUp = QStringLiteral("signup");
        const QByteArray mail = "new@example.org";
        const QByteArray number = "13800000099";
        const QByteArray wrong = "secret2";
        QTest::newRow("e-mail, no login") << QString() << email << mail << kSecret << "s110001";
        QTest::newRow("e-mail, wrong password") << amy << email << mail << wrong << "s110204";
        QTest::newRow("e-mail, no password") << amy << email << mail << QByteArray() << "s110204";
        // Both the password and the address are wrong here, and the password's answer has to win.
        QTest::newRow("e-mail, wrong password and a bad address")
            << amy << email << QByteArray("new.example.org") << wrong << "s110204";
        QTest::newRow("e-mail, bad address")
            << amy << email << QByteArray("new.example.org") << kSecret << "s110110";
        QTest::newRow("e-mail, another account's")
            << amy << email << QByteArray("ben@example.org") << kSecret << "s110104";
        // The address already belongs to the asking account, and it gets the same answer as
        // another account's address.
        QTest::newRow("e-mail, its own")
            << amy << email << QByteArray("amy@example.org") << kSecret << "s110104";
        QTest::newRow("phone, no login") << QString() << phone << number << kSecret << "s110001";
        QTest::newRow("phone, wrong password") << amy << phone << number << wrong << "s110204";
        QTest::newRow("phone, bad number")
            << amy << phone << QByteArray("138-0000-0099") << kSecret << "s110109";
        QTest::newRow("phone, another account's")
            << amy << phone << QByteArray("13900000001") << kSecret << "s110105";
        QTest::newRow("phone, its own")
            << ben << phone << QByteArray("13900000001") << kSecret << "s110105";
        // The sign-up route takes neither a login nor a password, so both columns are empty in
        // these two rows.
        QTest::newRow("sign-up phone, bad number")
            << QString() << signUp << QByteArray("1380000x") << QByteArray() << "s110109";
        QTest::newRow("sign-up phone, taken")
            << QString() << signUp << QByteArray("13900000001") << QByteArray() << "s110105";
    }
    void codeRequestRefusals()
    {
        QFETCH(QString, account);
        QFETCH(QString, kind);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, password);
        QFETCH(QString, statusCode);
        // Both counts are taken before the request, since other tests may already have left
        // messages and codes behind.
        const int messages = m_server.outbox().size();
        const int codes = codeRows();
        const QString answer = kind == QLatin1String("signup")
            ? m_server
                  .request("PUT",
                           "/api/v1/user/phone/signup-verification?phone=" +
                               value.toPercentEncoding())
                  .statusCode
            : requestCode(account, kind, value, password).statusCode;
        QCOMPARE(answer, statusCode);
        QCOMPARE(m_server.outbox().size(), messages);
        QCOMPARE(codeRows(), codes);
    }

    // The code goes to the new address or number and nowhere else: not into the reply, not
    // into the request log. Only the right code for exactly that address changes it, once.
    void codeDeliveredAndChange_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("otherValue");
        QTest::addColumn<QString>("delivered");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("messageKind");
        QTest::newRow("e-mail") << QStringLiteral("cara") << QStringLiteral("email")
                                << QByteArray("cara.new@example.org")
                                << QByteArray("cara.other@example.org") << QStringLiteral("s000027")
                                << QStringLiteral("s000021") << QStringLiteral("mail");
        QTest::newRow("phone") << QStringLiteral("dave") << QStringLiteral("phone")
                               << QByteArray("13800000002") << QByteArray("13800000003")
                               << QStringLiteral("s000025") << QStringLiteral("s000022")
                               << QStringLiteral("sms");
    }
    void codeDeliveredAndChange()
    {
        QFETCH(QString, account);
        QFETCH(QString, kind);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, otherValue);
        QFETCH(QString, delivered);
        QFETCH(QString, changed);
        QFETCH(QString, messageKind);
        const bool email = kind == QLatin1String("email");
        // Kept to show that the refused tries below leave the old value. The password link asked
        // for next is there only for the check at the end of the test.
        const QVariant before = column(account, kind);
        // A password link mailed to the old address.
        QCOMPARE(m_server
                     .request("PUT",
                              "/api/v1/user/password/?phone=&email=" + account.toLatin1() +
                                  "%40example.org")
                     .statusCode,
                 QStringLiteral("s000018"));

        const auto reply = requestCode(account, kind, value);
        QCOMPARE(reply.statusCode, delivered);
        const QString code = m_server.latestCode(QString::fromLatin1(value));
        QCOMPARE(code.size(), 6);
        QVERIFY(!reply.body.contains(code.toLatin1()));
        QCOMPARE(reply.json.value(QStringLiteral("message")).toString(), QString());
        const QVariantMap message = m_server.outbox().last();
        QCOMPARE(message.value(QStringLiteral("kind")).toString(), messageKind);
        QCOMPARE(message.value(QStringLiteral("recipient")).toByteArray(), value);
        // The newest message is taken to be the last one by name, so the files' names must sort in
        // the order of sending.
        const QStringList files = QDir(m_server.mailDir())
                                      .entryList({ QStringLiteral("*-") + messageKind + ".txt" },
                                                 QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        const QByteArray file = fileText(QDir(m_server.mailDir()).filePath(files.last()));
        QVERIFY(file.startsWith("To: " + value + "\n"));
        QVERIFY(file.contains(code.toLatin1()));

        // A wrong code, the right code for another address and the right code without a login all
        // fail. Even if each counted as a wrong try, three stay below the limit of five, so the
        // right code still works afterwards.
        QCOMPARE(change(account, kind, value, otherCode(code)), QStringLiteral("s110112"));
        QCOMPARE(change(account, kind, otherValue, code.toLatin1()), QStringLiteral("s110112"));
        QCOMPARE(change("", kind, value, code.toLatin1()), QStringLiteral("s110001"));
        QCOMPARE(column(account, kind), before);

        QCOMPARE(change(account, kind, value, code.toLatin1()), changed);
        QCOMPARE(column(account, kind).toByteArray(), value);
        QCOMPARE(loginCode(value), QStringLiteral("s000002"));
        // The same request that has just succeeded now fails on the code, as the first use spent
        // it.
        QCOMPARE(change(account, kind, value, code.toLatin1()), QStringLiteral("s110112"));
        QVERIFY(!fileText(m_server.requestLogPath()).contains(code.toLatin1()));

        // A proven address is activated, and links mailed to the old one end.
        const int links = m_server
                              .rows(QStringLiteral("SELECT 1 FROM password_resets WHERE"
                                                   " account_id = ? AND used = 0"),
                                    { m_server.accountId(account) })
                              .size();
        // The link asked for above is the only one of this account. A new address ends it, leaving
        // 0 unused rows, while a new phone number leaves it alone, so 1 remains.
        QCOMPARE(links, email ? 0 : 1);
        if (email) {
            QCOMPARE(column(account, QStringLiteral("email_verified")).toInt(), 1);
            QVERIFY(column(account, QStringLiteral("activation_hash")).isNull());
        }
    }

    // Expiry, the five wrong tries and replacement, on the phone binding of one account.
    void codeLife()
    {
        const QString erin = QStringLiteral("erin");
        const QString phone = QStringLiteral("phone");

        // Each part below uses a number of its own, so a code left over from one part cannot
        // decide the outcome of another.
        QCOMPARE(requestCode(erin, phone, "13800000010").statusCode, QStringLiteral("s000025"));
        const QString expiring = m_server.latestCode(QStringLiteral("13800000010"));
        // Moves the expiry one second into the past instead of waiting 30 minutes. The statement
        // hits every stored code, so the later parts ask for new ones.
        QVERIFY(m_server.execute(QStringLiteral("UPDATE verification_codes SET expires = ?"),
                                 { QDateTime::currentSecsSinceEpoch() - 1 }));
        QCOMPARE(change(erin, phone, "13800000010", expiring.toLatin1()),
                 QStringLiteral("s110112"));

        // Four wrong tries leave the code working; the fifth voids it.
        QCOMPARE(requestCode(erin, phone, "13800000011").statusCode, QStringLiteral("s000025"));
        QString code = m_server.latestCode(QStringLiteral("13800000011"));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(change(erin, phone, "13800000011", otherCode(code)),
                     QStringLiteral("s110112"));
        QCOMPARE(change(erin, phone, "13800000011", code.toLatin1()), QStringLiteral("s000022"));
        QCOMPARE(requestCode(erin, phone, "13800000012").statusCode, QStringLiteral("s000025"));
        code = m_server.latestCode(QStringLiteral("13800000012"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(change(erin, phone, "13800000012", otherCode(code)),
                     QStringLiteral("s110112"));
        QCOMPARE(change(erin, phone, "13800000012", code.toLatin1()), QStringLiteral("s110112"));
        // The number is still the one bound after four wrong tries; neither the expired code nor
        // the voided one changed it.
        QCOMPARE(column(erin, phone).toString(), QStringLiteral("13800000011"));

        // A newer code replaces the older one.
        QCOMPARE(requestCode(erin, phone, "13800000013").statusCode, QStringLiteral("s000025"));
        const QString older = m_server.latestCode(QStringLiteral("13800000013"));
        QString newer = older;
        // Two codes drawn in a row can be equal by chance, and then old and new could not be told
        // apart. Up to three more requests make that very unlikely.
        for (int i = 0; i < 3 && newer == older; ++i) {
            QCOMPARE(requestCode(erin, phone, "13800000013").statusCode, QStringLiteral("s000025"));
            newer = m_server.latestCode(QStringLiteral("13800000013"));
        }
        QVERIFY(newer != older);
        // Trying the older code first must neither change the number nor stop the newer one from
        // working.
        QCOMPARE(change(erin, phone, "13800000013", older.toLatin1()), QStringLiteral("s110112"));
        QCOMPARE(change(erin, phone, "13800000013", newer.toLatin1()), QStringLiteral("s000022"));
    }

    // The sign-up code route is not read as a phone change (which would need the code), and a
    // registration by phone needs that code; a phone-only account gets no activation mail.
    void registrationByPhone()
    {
        const QByteArray phone = "13700000001";
        // The request carries ben's login on purpose: if the server took "signup-verification" for
        // a phone number to bind, this would be a change of his phone. His stored number must stay
        // as it was.
        const auto sent =
            m_server.request("PUT", "/api/v1/user/phone/signup-verification?phone=" + phone,
                             QByteArray(), m_server.cookie(QStringLiteral("ben")));
        QCOMPARE(sent.statusCode, QStringLiteral("s000025"));
        QCOMPARE(column(QStringLiteral("ben"), QStringLiteral("phone")).toString(),
                 QStringLiteral("13900000001"));
        const QString code = m_server.latestCode(QString::fromLatin1(phone));
        QCOMPARE(code.size(), 6);
        QVERIFY(!sent.body.contains(code.toLatin1()));
        QCOMPARE(m_server.outbox().last().value(QStringLiteral("kind")).toString(),
                 QStringLiteral("sms"));
        // A code for another number.
        QCOMPARE(m_server.request("PUT", "/api/v1/user/phone/signup-verification?phone=13700000002")
                     .statusCode,
                 QStringLiteral("s000025"));
        const QString otherNumber = m_server.latestCode(QStringLiteral("13700000002"));

        // Counted after both codes went out, so the comparison below covers only what the
        // registrations send.
        const int messages = m_server.outbox().size();
        // No code, a wrong code and a code sent to another number are each refused. That is fewer
        // than five tries, so the right code is still good for the registration that follows.
        for (const QByteArray &wrong : { QByteArray(), otherCode(code), otherNumber.toLatin1() })
            QCOMPARE(
                m_server.request("POST", "/api/v1/user", phoneRegistration("fay", phone, wrong))
                    .statusCode,
                QStringLiteral("s110112"));
        // accountId() gives -1 for a name without an account.
        QCOMPARE(m_server.accountId(QStringLiteral("fay")), -1);

        QCOMPARE(
            m_server
                .request("POST", "/api/v1/user", phoneRegistration("fay", phone, code.toLatin1()))
                .statusCode,
            QStringLiteral("s000001"));
        QCOMPARE(m_server.outbox().size(), messages);
        QVERIFY(column(QStringLiteral("fay"), QStringLiteral("email")).isNull());
        QCOMPARE(loginCode(phone), QStringLiteral("s000002"));
        // The code is already spent and the number is now taken; the answer names the taken
        // number, so that check comes before the one on the code.
        QCOMPARE(
            m_server
                .request("POST", "/api/v1/user", phoneRegistration("fay2", phone, code.toLatin1()))
                .statusCode,
            QStringLiteral("s110105"));
    }

    // The profile change answers with the stored values, an empty name keeping the name.
    void profileChangeMessage()
    {
        // The cookie is taken once, before the account is renamed. The second request uses it
        // again, so the login must survive the change of name.
        const QByteArray gus = m_server.cookie(QStringLiteral("gus"));
        auto reply = m_server.request("PUT", "/api/v1/user?birthday=1990-01-02&sex=1&name=gus2",
                                      QByteArray(), gus);
        QCOMPARE(reply.statusCode, QStringLiteral("s000019"));
        QJsonObject expected { { "birthday", "1990-01-02" }, { "sex", 1 }, { "name", "gus2" } };
        QCOMPARE(reply.json.value(QStringLiteral("message")).toObject(), expected);
        // An empty birthday is stored as empty, while an empty name keeps "gus2" from the request
        // before. Both requests depend on this order.
        reply = m_server.request("PUT", "/api/v1/user?birthday=&sex=0&name=", QByteArray(), gus);
        QCOMPARE(reply.statusCode, QStringLiteral("s000019"));
        expected = { { "birthday", "" }, { "sex", 0 }, { "name", "gus2" } };
        QCOMPARE(reply.json.value(QStringLiteral("message")).toObject(), expected);
    }
};

ZEKRA_TEST_MAIN(TestZBindingRoutes)
#include "tst_zbindingroutes.moc"

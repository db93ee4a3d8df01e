// Accounts and login sessions of the store server: registration and its activation mail, the
// stored key material, password and token logins, the profile behind the session cookie, and
// logout.
#include "ZStoreServerFixture.h"
#include "ZekraTestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPasswordDigestor>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {
// The doubled slash is sent as written. The request log test compares the logged path with this
// same constant, so the server has to route this form and log it without collapsing it.
const QByteArray kUser = "/api/v1//user";
const QByteArray kLogin = "/api/v1//user/login";
const QByteArray kLogout = "/api/v1//user/logout";
const QByteArray kProfile = "/api/v1//user/";

// Gives the password as the forms carry it: the MD5 hash in 32 lower-case hex digits. The plain
// password never goes into a form built from this, and the server derives its stored key from the
// hex text, not from the 16 raw bytes.
QByteArray digestOf(const QByteArray &password)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex();
}

// Builds a registration form in which an empty argument still sends its field, as in
// "phone=&email=...". The password goes in unescaped, so callers pass a hex digest, an empty value
// or plain letters. The level is sent with a space before the 2, and the profile test expects the
// number 2 back.
QByteArray registration(const QByteArray &name, const QByteArray &email, const QByteArray &password,
                        const QByteArray &phone = QByteArray())
{
    return "phone=" + phone.toPercentEncoding() + "&email=" + email.toPercentEncoding() +
        "&name=" + name.toPercentEncoding() + "&password=" + password +
        "&passwordLevel= 2&verificationToken=";
}

QByteArray cookie(const QByteArray &token)
{
    return "zekra_session=" + token;
}
} // namespace

// The tests share one server and its database, and Qt Test runs the slots in the order they are
// declared, so that order matters. The account "alice" from initTestCase() is the one the later
// tests log in with. The first test needs a request log of one line, the registration refusals
// need one account and one mail in total, and the restart test comes last because it adds a second
// account.
class TestZStoreAccounts : public QObject
{
    Q_OBJECT

private slots:
    // If a check fails here, Qt Test runs none of the test functions, so they can rely on alice
    // being registered. Calling start() without an argument gives accounts 1,000 key rounds, which
    // the row check and the restart test both expect.
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QCOMPARE(m_server
                     .request("POST", kUser,
                              registration("alice", "alice@example.org", digestOf("secret1")))
                     .statusCode,
                 QStringLiteral("s000001"));
    }
    // The server stopped here is the one that iterationCountKeptAcrossRestart() started again, not
    // the one from initTestCase().
    void cleanupTestCase() { QCOMPARE(m_server.stop(), 0); }

    // The account's activation link goes to the outbox and the mail folder (owner-only), and
    // nowhere else: not in the reply, not in the request log. The password digest is in no log
    // line and no column; the database keeps salt, iteration count and derived key.
    void registrationMailsAndStoresKeyOnly()
    {
        const QList<QVariantMap> outbox = m_server.outbox();
        QCOMPARE(outbox.size(), 1);
        QCOMPARE(outbox.first().value(QStringLiteral("recipient")).toString(),
                 QStringLiteral("alice@example.org"));
        const QString body = outbox.first().value(QStringLiteral("body")).toString();
        // The link must carry a token of 64 lower-case hex digits. The captured text is what the
        // mail file must contain and what the log and the account row must not.
        const QRegularExpressionMatch link =
            QRegularExpression(QStringLiteral("/activate\\?token=([0-9a-f]{64})")).match(body);
        QVERIFY2(link.hasMatch(), qPrintable(body));
        const QByteArray token = link.captured(1).toLatin1();
        QVERIFY(!m_registrationReply.contains(token));

        const QStringList mails = QDir(m_server.mailDir()).entryList(QDir::Files);
        QCOMPARE(mails.size(), 1);
        const QString mailPath = QDir(m_server.mailDir()).filePath(mails.first());
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(mailPath).constData(), &info), 0);
        // The mask drops the file type bits, which st_mode holds as well: a regular file with mode
        // 0100600 compares as 0600.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QFile mail(mailPath);
        QVERIFY(mail.open(QIODevice::ReadOnly));
        QVERIFY(mail.readAll().contains(token));

        QFile log(m_server.requestLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The raw text is searched as a whole, so a secret would be found in whichever field it
        // was logged.
        const QByteArray logText = log.readAll();
        QVERIFY(!logText.contains(token));
        QVERIFY(!logText.contains(digestOf("secret1")));
        // The registration is the only request so far. A test that sends requests and is placed
        // before this one would break this count.
        QCOMPARE(m_server.requestLog().size(), 1);
        const QJsonObject line = m_server.requestLog().first();
        QCOMPARE(line.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(line.value(QStringLiteral("path")).toString(), QString::fromLatin1(kUser));
        const QJsonObject form = line.value(QStringLiteral("form")).toObject();
        // The log holds the password's length in place of its value: 32, the number of hex digits
        // in the digest. The e-mail address is logged as it is.
        QCOMPARE(form.value(QStringLiteral("password")).toInt(), 32);
        QCOMPARE(form.value(QStringLiteral("email")).toString(),
                 QStringLiteral("alice@example.org"));
        QCOMPARE(line.value(QStringLiteral("userAgent")).toString(), QStringLiteral("Kestrow 1.0"));

        const QList<QVariantMap> rows = m_server.rows(QStringLiteral("SELECT * FROM accounts"));
        QCOMPARE(rows.size(), 1);
        const QVariantMap account = rows.first();
        QCOMPARE(account.value(QStringLiteral("salt")).toByteArray().size(), 16);
        QCOMPARE(account.value(QStringLiteral("iterations")).toInt(), 1000);
        // The key is PBKDF2 with HMAC-SHA-256 of the digest, as every stored account's was made:
        // those made before keep logging in.
        QCOMPARE(account.value(QStringLiteral("derived_key")).toByteArray(),
                 QPasswordDigestor::deriveKeyPbkdf2(
                     QCryptographicHash::Sha256, digestOf("secret1"),
                     account.value(QStringLiteral("salt")).toByteArray(), 1000, 32));
        // SELECT * brings in each column of the table, so a column added later is checked too. The
        // digest is looked for both as hex text and as its 16 raw bytes, since either form would
        // be enough to log in with.
        for (const QVariant &value : account) {
            const QByteArray bytes = value.toByteArray();
            QVERIFY(!bytes.contains(digestOf("secret1")));
            QVERIFY(!bytes.contains(QByteArray::fromHex(digestOf("secret1"))));
            QVERIFY(!bytes.contains(token));
        }
    }

    void registrationRefusals_data()
    {
        // Each row spoils one part of the form, so that the status code shows which check refused
        // it. The name "bob" and his address can be used again from row to row because no refused
        // registration may store them.
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QString>("statusCode");
        const QByteArray digest = digestOf("other");
        QTest::newRow("no e-mail and no phone") << registration("bob", "", digest) << "s110108";
        QTest::newRow("no password") << registration("bob", "bob@example.org", "") << "s110108";
        QTest::newRow("a password that is no digest")
            << registration("bob", "bob@example.org", "secret") << "s110102";
        QTest::newRow("a bad e-mail address")
            << registration("bob", "bob.example.org", digest) << "s110110";
        QTest::newRow("a name that is an e-mail address")
            << registration("x@example.org", "bob@example.org", digest) << "s110116";
        QTest::newRow("a name with a slash")
            << registration("a/b", "bob@example.org", digest) << "s110111";
        QTest::newRow("a name taken")
            << registration("alice", "bob@example.org", digest) << "s110103";
        QTest::newRow("an e-mail address taken")
            << registration("bob", "alice@example.org", digest) << "s110104";
        // registration() sends an empty verificationToken, so a phone number given through it
        // comes without a code.
        QTest::newRow("a phone number without its code")
            << registration("bob", "", digest, "13800000000") << "s110112";
        // Written out by hand because registration() has a fixed level.
        QTest::newRow("a password level that is no number")
            << QByteArray("email=bob%40example.org&password=" + digest + "&passwordLevel=x")
            << "s110100";
    }
    // Besides the status code, a refusal must leave no trace: alice's account and her mail stay
    // the only ones. If one row were wrongly accepted, the counts would also fail for the rows
    // after it.
    void registrationRefusals()
    {
        QFETCH(QByteArray, form);
        QFETCH(QString, statusCode);
        QCOMPARE(m_server.request("POST", kUser, form).statusCode, statusCode);
        QCOMPARE(m_server.rows(QStringLiteral("SELECT id FROM accounts")).size(), 1);
        QCOMPARE(m_server.outbox().size(), 1);
    }

    void loginRefusals_data()
    {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QString>("statusCode");
        QTest::newRow("a wrong digest")
            << QByteArray("nep=alice&password=" + digestOf("wrong")) << "s110204";
        QTest::newRow("an unknown user")
            << QByteArray("nep=carol&password=" + digestOf("secret1")) << "s110201";
        QTest::newRow("an unknown phone")
            << QByteArray("nep=13800000000&password=" + digestOf("secret1")) << "s110202";
        QTest::newRow("an unknown e-mail address")
            << QByteArray("nep=carol%40example.org&password=" + digestOf("secret1")) << "s110203";
        QTest::newRow("no login name")
            << QByteArray("password=" + digestOf("secret1")) << "s110200";
        QTest::newRow("no password") << QByteArray("nep=alice") << "s110200";
        // The value has the length and the hex digits of a real token, so it is refused for
        // matching no session and not for its form. The code is the same as for a wrong digest.
        QTest::newRow("a token that names no session")
            << QByteArray("nep=alice&token=" + QByteArray(64, 'a')) << "s110204";
    }
    void loginRefusals()
    {
        QFETCH(QByteArray, form);
        QFETCH(QString, statusCode);
        const auto reply = m_server.request("PUT", kLogin, form);
        QCOMPARE(reply.statusCode, statusCode);
        // A refused login must not hand out a session cookie along with its error.
        QVERIFY(reply.setCookie("zekra_session").isEmpty());
    }

    // A login by name or by e-mail address sets the session cookie; the profile answers with
    // it and asks for a login without it or with another value.
    void profileNeedsTheSession()
    {
        // This first login is kept so that its token can be compared below: two logins to one
        // account must get different tokens.
        const auto byMail = m_server.request(
            "PUT", kLogin, "nep=alice%40example.org&password=" + digestOf("secret1"));
        QCOMPARE(byMail.statusCode, QStringLiteral("s000002"));
        const auto login =
            m_server.request("PUT", kLogin, "nep=alice&password=" + digestOf("secret1"));
        QCOMPARE(login.statusCode, QStringLiteral("s000002"));
        const QJsonObject who = login.json.value(QStringLiteral("message")).toObject();
        QCOMPARE(who.value(QStringLiteral("name")).toString(), QStringLiteral("alice"));
        // A missing id would read as 0, so this also checks that the field is there.
        QVERIFY(who.value(QStringLiteral("id")).toDouble() > 0);
        // No test opens the activation link, so the address is still unverified.
        QCOMPARE(who.value(QStringLiteral("emailVerified")).toInt(), 0);
        const QByteArray setCookie = login.header("Set-Cookie");
        QVERIFY(setCookie.contains("HttpOnly"));
        // 2,592,000 seconds are 30 days of 86,400 seconds.
        QVERIFY(setCookie.contains("Max-Age=2592000"));
        const QByteArray token = login.setCookie("zekra_session");
        QCOMPARE(token.size(), 64);
        QVERIFY(token != byMail.setCookie("zekra_session"));
        // The database keeps the token's HMAC under the server key only.
        QVERIFY(m_server
                    .rows(QStringLiteral("SELECT 1 FROM login_sessions WHERE token_hash = ?"),
                          { m_server.tokenHash(token) })
                    .size() == 1);
        QVERIFY(m_server
                    .rows(QStringLiteral("SELECT 1 FROM login_sessions WHERE token_hash = ?"),
                          { token })
                    .isEmpty());

        const auto profile = m_server.request("GET", kProfile, QByteArray(), cookie(token));
        QCOMPARE(profile.statusCode, QStringLiteral("s000004"));
        const QJsonObject message = profile.json.value(QStringLiteral("message")).toObject();
        QCOMPARE(message.value(QStringLiteral("name")).toString(), QStringLiteral("alice"));
        QCOMPARE(message.value(QStringLiteral("email")).toString(),
                 QStringLiteral("alice@example.org"));
        QCOMPARE(message.value(QStringLiteral("passwordLevel")).toInt(), 2);
        // Only the presence of these fields is checked, because alice registered without giving
        // most of them.
        for (const char *key : { "id", "phone", "avatar", "birthday", "regTime", "sex", "credits",
                                 "emailVerified", "interest" })
            QVERIFY2(message.contains(QLatin1String(key)), key);
        QVERIFY(!profile.body.contains(digestOf("secret1")));

        QCOMPARE(m_server.request("GET", kProfile).statusCode, QStringLiteral("s110001"));
        // A well-formed token without a session gets the same answer as no cookie at all.
        QCOMPARE(
            m_server.request("GET", kProfile, QByteArray(), cookie(QByteArray(64, '0'))).statusCode,
            QStringLiteral("s110001"));
        // The last log entry is the request just above. It lists the cookie by name, without its
        // value, even though the session was refused.
        QCOMPARE(m_server.requestLog().last().value(QStringLiteral("cookies")).toArray(),
                 QJsonArray({ QStringLiteral("zekra_session") }));
    }

    // A remembered login's token logs in once and is replaced; the old token then fails, at
    // the login and at the profile.
    void tokenLoginReplacesTheToken()
    {
        const QByteArray first =
            m_server.request("PUT", kLogin, "nep=alice&password=" + digestOf("secret1"))
                .setCookie("zekra_session");
        const auto byToken = m_server.request("PUT", kLogin, "nep=alice&token=" + first);
        QCOMPARE(byToken.statusCode, QStringLiteral("s000002"));
        const QByteArray second = byToken.setCookie("zekra_session");
        QCOMPARE(second.size(), 64);
        QVERIFY(second != first);
        QCOMPARE(m_server.request("PUT", kLogin, "nep=alice&token=" + first).statusCode,
                 QStringLiteral("s110204"));
        QCOMPARE(m_server.request("GET", kProfile, QByteArray(), cookie(first)).statusCode,
                 QStringLiteral("s110001"));
        // This comes after the old token was tried twice, so it also shows that trying a replaced
        // token does not end the session that took its place.
        QCOMPARE(m_server.request("GET", kProfile, QByteArray(), cookie(second)).statusCode,
                 QStringLiteral("s000004"));
        // A token is good for its own account only.
        QCOMPARE(
            m_server.request("PUT", kLogin, "nep=nobody%40example.org&token=" + second).statusCode,
            QStringLiteral("s110203"));
        // As with the password, the log keeps the token's length, here the number 64.
        QCOMPARE(m_server.requestLog()
                     .last()
                     .value(QStringLiteral("form"))
                     .toObject()
                     .value(QStringLiteral("token")),
                 QJsonValue(64));
    }

    void logoutEndsTheSession()
    {
        const QByteArray token =
            m_server.request("PUT", kLogin, "nep=alice&password=" + digestOf("secret1"))
                .setCookie("zekra_session");
        const auto logout = m_server.request("PUT", kLogout, QByteArray(), cookie(token));
        QCOMPARE(logout.statusCode, QStringLiteral("s000003"));
        // Max-Age=0 makes a browser drop the cookie. The next request sends it all the same, to
        // show that the session has ended on the server too.
        QVERIFY(logout.header("Set-Cookie").contains("Max-Age=0"));
        QCOMPARE(m_server.request("GET", kProfile, QByteArray(), cookie(token)).statusCode,
                 QStringLiteral("s110001"));
        // A second logout with the same cookie is answered like a request without a login, not as
        // another success.
        QCOMPARE(m_server.request("PUT", kLogout, QByteArray(), cookie(token)).statusCode,
                 QStringLiteral("s110001"));
    }

    // An account made with 1,000 rounds still logs in after a restart with the default
    // count; an account made then gets the default.
    void iterationCountKeptAcrossRestart()
    {
        QCOMPARE(m_server.stop(), 0);
        // The argument 0 leaves the round count to the server's default, 100,000 as checked below.
        // Alice's key was derived with 1,000 rounds, so her login works only if the count is read
        // from her row.
        QVERIFY(m_server.start(0));
        QCOMPARE(
            m_server.request("PUT", kLogin, "nep=alice&password=" + digestOf("secret1")).statusCode,
            QStringLiteral("s000002"));
        QCOMPARE(m_server
                     .request("POST", kUser,
                              registration("dave", "dave@example.org", digestOf("secret2")))
                     .statusCode,
                 QStringLiteral("s000001"));
        QCOMPARE(
            m_server.request("PUT", kLogin, "nep=dave&password=" + digestOf("secret2")).statusCode,
            QStringLiteral("s000002"));
        const QList<QVariantMap> rows =
            m_server.rows(QStringLiteral("SELECT name, iterations FROM accounts ORDER BY id"));
        // Ordering by id puts alice first and dave second. The total of two also confirms that the
        // refused registrations stored nothing.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(QStringLiteral("iterations")).toInt(), 1000);
        QCOMPARE(rows.at(1).value(QStringLiteral("iterations")).toInt(), 100000);
    }

private:
    // Accounts, sessions, mails and log lines pile up in this one server from test to test, which
    // is why the counts depend on the order of the slots.
    ZStoreServerFixture m_server;
    QByteArray m_registrationReply;
};

ZEKRA_TEST_MAIN(TestZStoreAccounts)
#include "tst_zstoreaccounts.moc"

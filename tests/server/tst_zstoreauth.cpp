// The store server's accounts against clients that share an address or try to take over: many
// logins at once all get in, failed logins lock a pair of address and account (never the
// address), a proxy's clients count by the address it names, the password-reset mail unlocks a
// locked account, registrations and feedback are limited per address, the reviewer stays with
// its account across a rename and a restart, the database alone gives no code, and names and
// phone numbers are compared in one form.
#include "ZStoreServerFixture.h"
#include "ZTestSockets.h"
#include "ZekraTestMain.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
const QByteArray kLogin = "/api/v1/user/login";

QByteArray loginForm(const QByteArray &name, const QByteArray &password = "secret1")
{
    return "nep=" + name.toPercentEncoding() +
        "&password=" + ZStoreServerFixture::digestOf(password);
}

// A request of the fixture's form with an X-Forwarded-For header after its request line.
QByteArray forwarded(const QByteArray &request, const QByteArray &client)
{
    const int lineEnd = request.indexOf("\r\n") + 2;
    return request.left(lineEnd) + "X-Forwarded-For: 192.0.2.200, " + client + "\r\n" +
        request.mid(lineEnd);
}

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

QByteArray codeMessage(const QByteArray &purpose, const QByteArray &target, const QByteArray &code)
{
    return purpose + '\0' + target + '\0' + code;
}
} // namespace

class TestZStoreAuth : public QObject
{
    Q_OBJECT

    ZStoreServerFixture m_server;

    QString login(const QByteArray &name, const QByteArray &password = "secret1") const
    {
        return m_server.request("PUT", kLogin, loginForm(name, password)).statusCode;
    }

private slots:
    void initTestCase()
    {
        m_server.setReviewer(QStringLiteral("boss"));
        QVERIFY(m_server.start());
    }
    void cleanupTestCase() { QCOMPARE(m_server.stop(), 0); }

    // Two hundred logins at once all get in: they wait for the hashing pool on workers of their
    // own, none is refused.
    void loginsAtOnce()
    {
        constexpr int kUsers = 200;
        QList<QByteArray> logins;
        for (int i = 0; i < kUsers; ++i) {
            const QByteArray name = "many" + QByteArray::number(i);
            QCOMPARE(
                m_server
                    .request("POST", "/api/v1/user", ZStoreServerFixture::registrationForm(name))
                    .statusCode,
                QStringLiteral("s000001"));
            logins.append(ZStoreServerFixture::formRequest("PUT", kLogin, loginForm(name)));
        }
        const QList<ZStoreServerFixture::Reply> replies =
            ZStoreServerFixture::sendAtOnce(m_server.port(), logins, 120000);
        for (const ZStoreServerFixture::Reply &reply : replies)
            QCOMPARE(reply.statusCode, QStringLiteral("s000002"));
    }

    // An account locked by failed logins is opened by the password-reset mail: the new password
    // logs in at once.
    void resetMailUnlocks()
    {
        QVERIFY(m_server.addAccount("locked"));
        QStringList codes;
        for (int i = 0; i < 20 && !codes.contains(QStringLiteral("s110205")); ++i)
            codes.append(login("locked", "guess"));
        QVERIFY2(codes.contains(QStringLiteral("s110205")), qPrintable(codes.join(' ')));
        QCOMPARE(login("locked"), QStringLiteral("s110205"));

        QCOMPARE(m_server.request("PUT", "/api/v1/user/password", "email=locked%40example.org")
                     .statusCode,
                 QStringLiteral("s000018"));
        QString body;
        for (const QVariantMap &message : m_server.outbox()) {
            if (message.value(QStringLiteral("recipient")) == QLatin1String("locked@example.org"))
                body = message.value(QStringLiteral("body")).toString();
        }
        const QRegularExpressionMatch link =
            QRegularExpression(QStringLiteral("token=([0-9a-f]{64})")).match(body);
        QVERIFY2(link.hasMatch(), qPrintable(body));
        const auto reset = m_server.request("POST", "/api/v1/user/password/reset",
                                            "token=" + link.captured(1).toLatin1() +
                                                "&password=renewed1&passwordAgain=renewed1");
        QCOMPARE(reset.httpStatus, 200);
        QCOMPARE(login("locked", "renewed1"), QStringLiteral("s000002"));
    }

    // With a trusted proxy, failures count by the client address the proxy names: one client
    // locks the account for itself only, and a client cannot choose its address by writing the
    // header itself (the proxy's entry is the last). Registrations and feedback are limited per
    // client address too.
    void proxiedClients()
    {
        ZStoreServerFixture proxied;
        proxied.setExtraArguments({ QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1"),
                                    QStringLiteral("--address-hourly-limit"),
                                    QStringLiteral("3") });
        QVERIFY(proxied.start());
        const int port = proxied.port();
        const auto from = [port](const QByteArray &client, const QByteArray &method,
                                 const QByteArray &target, const QByteArray &form) {
            return ZStoreServerFixture::send(
                       port,
                       forwarded(ZStoreServerFixture::formRequest(method, target, form), client))
                .statusCode;
        };
        const auto registration = [](const QByteArray &name) {
            return ZStoreServerFixture::registrationForm(name);
        };
        for (const QByteArray name : { "victim", "second", "third" })
            QCOMPARE(from("10.0.0.1", "POST", "/api/v1/user", registration(name)),
                     QStringLiteral("s000001"));
        QCOMPARE(from("10.0.0.1", "POST", "/api/v1/user", registration("fourth")),
                 QStringLiteral("s110006"));
        QCOMPARE(from("10.0.0.2", "POST", "/api/v1/user", registration("fourth")),
                 QStringLiteral("s000001"));
        // A request from the proxy without a readable client address counts against the
        // proxy's own address, never against none.
        for (const QByteArray name : { "plain1", "plain2", "plain3" })
            QCOMPARE(proxied.request("POST", "/api/v1/user", registration(name)).statusCode,
                     QStringLiteral("s000001"));
        QCOMPARE(proxied.request("POST", "/api/v1/user", registration("plain4")).statusCode,
                 QStringLiteral("s110006"));
        QCOMPARE(from("not an address", "POST", "/api/v1/user", registration("plain5")),
                 QStringLiteral("s110006"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(from("10.0.0.3", "POST", "/api/v1/user/feedback", "content=hello"),
                     QStringLiteral("s000028"));
        QCOMPARE(from("10.0.0.3", "POST", "/api/v1/user/feedback", "content=hello"),
                 QStringLiteral("s110006"));
        QCOMPARE(from("10.0.0.4", "POST", "/api/v1/user/feedback", "content=hello"),
                 QStringLiteral("s000028"));

        QStringList codes;
        for (int i = 0; i < 20 && !codes.contains(QStringLiteral("s110205")); ++i)
            codes.append(from("10.0.0.66", "PUT", kLogin, loginForm("victim", "guess")));
        QVERIFY2(codes.contains(QStringLiteral("s110205")), qPrintable(codes.join(' ')));
        QCOMPARE(from("10.0.0.66", "PUT", kLogin, loginForm("victim")), QStringLiteral("s110205"));
        QCOMPARE(from("10.0.0.7", "PUT", kLogin, loginForm("victim")), QStringLiteral("s000002"));
        QCOMPARE(proxied.stop(), 0);

        // Without a trusted proxy the header counts for nothing.
        ZStoreServerFixture direct;
        QVERIFY(direct.start());
        QVERIFY(direct.addAccount("victim"));
        const int directPort = direct.port();
        codes.clear();
        for (int i = 0; i < 20 && !codes.contains(QStringLiteral("s110205")); ++i)
            codes.append(ZStoreServerFixture::send(
                             directPort,
                             forwarded(ZStoreServerFixture::formRequest(
                                           "PUT", kLogin, loginForm("victim", "guess")),
                                       "10.1.0." + QByteArray::number(i)))
                             .statusCode);
        QVERIFY2(codes.contains(QStringLiteral("s110205")), qPrintable(codes.join(' ')));
        QCOMPARE(direct.request("PUT", kLogin, loginForm("victim")).statusCode,
                 QStringLiteral("s110205"));
        QCOMPARE(direct.stop(), 0);
    }

    // The reviewer's role belongs to the account: renamed and after a restart with the old
    // name, it still reviews, and the old name cannot be taken to get the role.
    void reviewerAfterRenameAndRestart()
    {
        QVERIFY(m_server.addAccount("boss"));
        const QByteArray reviewings = "/api/v1/store/reviews/reviewings?status=0";
        QCOMPARE(
            m_server.request("GET", reviewings, QByteArray(), m_server.cookie("boss")).statusCode,
            QStringLiteral("s000014"));
        QCOMPARE(m_server.request("PUT", "/api/v1/user", "name=boss2", m_server.cookie("boss"))
                     .statusCode,
                 QStringLiteral("s000019"));
        QCOMPARE(m_server.stop(), 0);
        QVERIFY(m_server.start());

        QCOMPARE(
            m_server.request("GET", reviewings, QByteArray(), m_server.cookie("boss")).statusCode,
            QStringLiteral("s000014"));
        QVERIFY(!m_server.addAccount("boss"));
        QVERIFY(m_server.addAccount("usurper"));
        QCOMPARE(m_server.request("PUT", "/api/v1/user", "name=boss", m_server.cookie("usurper"))
                     .statusCode,
                 QStringLiteral("s110103"));
        QCOMPARE(m_server.request("GET", reviewings, QByteArray(), m_server.cookie("usurper"))
                     .statusCode,
                 QStringLiteral("s110000"));
    }

    // A code's row holds its salt and HMAC, but the key lies outside the database: every one of
    // the million codes tried with the row alone matches none, while the server key finds the
    // code. Without its key file the server makes a new key, owner-only, and the old code no
    // longer works.
    void databaseAloneGivesNoCode()
    {
        const QByteArray phone = "13900000501";
        QCOMPARE(m_server.request("PUT", "/api/v1/user/phone/signup-verification", "phone=" + phone)
                     .statusCode,
                 QStringLiteral("s000025"));
        const QByteArray code = m_server.latestCode(QString::fromLatin1(phone)).toLatin1();
        QCOMPARE(code.size(), 6);
        const QList<QVariantMap> rows = m_server.rows(
            QStringLiteral("SELECT purpose, salt, code_hash FROM verification_codes WHERE"
                           " target = ?"),
            { QString::fromLatin1(phone) });
        QCOMPARE(rows.size(), 1);
        const QByteArray purpose = rows.first().value(QStringLiteral("purpose")).toByteArray();
        const QByteArray salt = rows.first().value(QStringLiteral("salt")).toByteArray();
        const QByteArray stored = rows.first().value(QStringLiteral("code_hash")).toByteArray();
        QCOMPARE(QMessageAuthenticationCode::hash(QByteArray("code", 5) + salt +
                                                      codeMessage(purpose, phone, code),
                                                  m_server.serverKey(), QCryptographicHash::Sha256),
                 stored);

        QMessageAuthenticationCode salted(QCryptographicHash::Sha256, salt);
        int matches = 0;
        for (int value = 0; value < 1000000; ++value) {
            salted.reset();
            salted.addData(
                codeMessage(purpose, phone, QByteArray::number(value).rightJustified(6, '0')));
            matches += salted.result() == stored;
        }
        QCOMPARE(matches, 0);

        const QString keyPath = QDir(m_server.dataDir()).filePath(QStringLiteral("server.key"));
        QCOMPARE(modeOf(keyPath), mode_t(0600));
        const QByteArray oldKey = m_server.serverKey();
        QCOMPARE(m_server.stop(), 0);
        QVERIFY(QFile::remove(keyPath));
        QVERIFY(m_server.start());
        QCOMPARE(m_server.serverKey().size(), 32);
        QVERIFY(m_server.serverKey() != oldKey);
        QCOMPARE(modeOf(keyPath), mode_t(0600));
        QCOMPARE(m_server
                     .request("POST", "/api/v1/user",
                              "phone=" + phone + "&email=&name=keyless&password=" +
                                  ZStoreServerFixture::digestOf("secret1") +
                                  "&passwordLevel=1&verificationToken=" + code)
                     .statusCode,
                 QStringLiteral("s110112"));
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("statusCode");
        // "mirror" and "ABE" are registered first.
        QTest::newRow("right-to-left override")
            << QStringLiteral("ali\u202Ece") << QStringLiteral("s110111");
        QTest::newRow("zero-width space")
            << QStringLiteral("mir\u200Bror") << QStringLiteral("s110111");
        QTest::newRow("zero-width joiner")
            << QStringLiteral("mirror\u200D") << QStringLiteral("s110111");
        QTest::newRow("a taken name in capitals")
            << QStringLiteral("MIRROR") << QStringLiteral("s110103");
        QTest::newRow("a taken name with a capital")
            << QStringLiteral("Abe") << QStringLiteral("s110103");
        QTest::newRow("full-width letters of a taken name")
            << QStringLiteral("ｍｉｒｒｏｒ") << QStringLiteral("s110103");
        QTest::newRow("Greek letter among Latin ones")
            << QStringLiteral("mirr\u03BFr") << QStringLiteral("s110111");
        QTest::newRow("Cyrillic letters that look like a taken name")
            << QStringLiteral("\u0410\u0412\u0415") << QStringLiteral("s110103");
        QTest::newRow("Greek letters that look like a taken name")
            << QStringLiteral("\u0391\u0392\u0395") << QStringLiteral("s110103");
        QTest::newRow("tag character")
            << QString::fromUcs4(U"mirror\U000E0041") << QStringLiteral("s110111");
        QTest::newRow("Chinese and Latin")
            << QStringLiteral("画图abc") << QStringLiteral("s000001");
        QTest::newRow("Greek alone")
            << QStringLiteral("\u03B1\u03B2\u03B3") << QStringLiteral("s000001");
    }
    // Names are compared in their NFKC form and by what they look like, letter case aside;
    // invisible and direction-changing characters are refused.
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, statusCode);
        static bool registered = false;
        if (!registered) {
            QVERIFY(m_server.addAccount("mirror"));
            QVERIFY(m_server.addAccount("ABE"));
            registered = true;
        }
        static int serial = 0;
        const QByteArray email = "names" + QByteArray::number(++serial) + "%40example.org";
        QCOMPARE(m_server
                     .request("POST", "/api/v1/user",
                              "phone=&email=" + email +
                                  "&name=" + name.toUtf8().toPercentEncoding() +
                                  "&password=" + ZStoreServerFixture::digestOf("secret1") +
                                  "&passwordLevel=1&verificationToken=")
                     .statusCode,
                 statusCode);
        if (statusCode == QLatin1String("s000001"))
            QCOMPARE(login(name.toUtf8()), QStringLiteral("s000002"));
    }

    // Every way of writing one Chinese mobile number counts as that number: for the limit of
    // codes sent to it, for its registration and for the login by it.
    void phoneForms()
    {
        const QList<QByteArray> forms = { "13900000777",   "+8613900000777", "008613900000777",
                                          "8613900000777", "013900000777",   "0013900000777",
                                          "+13900000777" };
        QStringList answers;
        for (int i = 0; i < 11; ++i)
            answers.append(m_server
                               .request("PUT", "/api/v1/user/phone/signup-verification",
                                        "phone=" + forms.at(i % forms.size()).toPercentEncoding())
                               .statusCode);
        // Ten codes an hour go to one number.
        QCOMPARE(answers.count(QStringLiteral("s000025")), 10);
        QCOMPARE(answers.last(), QStringLiteral("s110006"));

        const QString code = m_server.latestCode(QStringLiteral("13900000777"));
        QCOMPARE(code.size(), 6);
        QCOMPARE(m_server
                     .request("POST", "/api/v1/user",
                              "phone=%2B8613900000777&email=&name=phoned&password=" +
                                  ZStoreServerFixture::digestOf("secret1") +
                                  "&passwordLevel=1&verificationToken=" + code.toLatin1())
                     .statusCode,
                 QStringLiteral("s000001"));
        for (const QByteArray &form : forms)
            QCOMPARE(login(form), QStringLiteral("s000002"));
        QCOMPARE(m_server.request("GET", "/api/v1/user/phone/checked/0013900000777").statusCode,
                 QStringLiteral("s110105"));
    }

    // A database from before the server key and the one form of names and numbers upgrades in
    // place: numbers typed in other forms take the national one (a number that another account
    // holds in it stays as it was), names get their look, and a login session stored as the
    // token's SHA-256 still works.
    void upgradeKeepsStoredRows()
    {
        if (ZStoreServerFixture::onPostgres())
            QSKIP("a PostgreSQL database starts at the current schema; the earlier steps upgrade "
                  "SQLite files made before");
        ZStoreServerFixture server;
        QVERIFY(server.start());
        const QList<QPair<QByteArray, QString>> typed = {
            { "up1", QStringLiteral("+8613900000901") },
            { "up2", QStringLiteral("013900000902") },
            { "up3", QStringLiteral("13900000903") },
            { "up4", QStringLiteral("+8613900000903") },
        };
        for (const auto &account : typed) {
            QVERIFY(server.addAccount(account.first));
            QVERIFY(server.execute(QStringLiteral("UPDATE accounts SET phone = ? WHERE name = ?"),
                                   { account.second, QString::fromLatin1(account.first) }));
        }
        QCOMPARE(server.stop(), 0);
        const QByteArray token(64, 'a');
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QVERIFY(server.execute(QStringLiteral("INSERT INTO login_sessions (token_hash, account_id,"
                                              " created, expires) VALUES (?, ?, ?, ?)"),
                               { QCryptographicHash::hash(token, QCryptographicHash::Sha256),
                                 server.accountId(QStringLiteral("up1")), now, now + 3600 }));
        const int current = server.schemaVersion();
        // The schema before the names' looks: that step and the rejection reason's, the
        // limits', the upload notices' tables and the looks' unique index after it.
        QVERIFY(server.execute(QStringLiteral("DROP INDEX accounts_unique_name_key")));
        QVERIFY(server.execute(QStringLiteral("DROP INDEX accounts_name_key")));
        QVERIFY(server.execute(QStringLiteral("ALTER TABLE accounts DROP COLUMN name_key")));
        QVERIFY(server.execute(QStringLiteral("ALTER TABLE packages DROP COLUMN review_reason")));
        QVERIFY(server.execute(QStringLiteral("DROP TABLE rate_events")));
        QVERIFY(server.execute(QStringLiteral("DROP TABLE login_records")));
        QVERIFY(server.takeBackMailQueue());
        QVERIFY(server.execute(QStringLiteral("DROP TABLE upload_notices")));
        QVERIFY(server.setSchemaVersion(current - 6));

        QVERIFY(server.start());
        QCOMPARE(server.schemaVersion(), current);
        const auto stored = [&server](const char *name) {
            return server
                .rows(QStringLiteral("SELECT phone, name_key FROM accounts WHERE name = ?"),
                      { QString::fromLatin1(name) })
                .first();
        };
        QCOMPARE(stored("up1").value(QStringLiteral("phone")).toString(),
                 QStringLiteral("13900000901"));
        QCOMPARE(stored("up2").value(QStringLiteral("phone")).toString(),
                 QStringLiteral("13900000902"));
        QCOMPARE(stored("up3").value(QStringLiteral("phone")).toString(),
                 QStringLiteral("13900000903"));
        QCOMPARE(stored("up4").value(QStringLiteral("phone")).toString(),
                 QStringLiteral("+8613900000903"));
        QCOMPARE(stored("up1").value(QStringLiteral("name_key")).toString(), QStringLiteral("up1"));
        QCOMPARE(server.request("PUT", kLogin, loginForm("+8613900000901")).statusCode,
                 QStringLiteral("s000002"));
        QCOMPARE(server.request("PUT", kLogin, loginForm("up4@example.org")).statusCode,
                 QStringLiteral("s000002"));
        QCOMPARE(server.request("GET", "/api/v1/user/", QByteArray(), "zekra_session=" + token)
                     .statusCode,
                 QStringLiteral("s000004"));
        QCOMPARE(server.stop(), 0);
    }

    // Registrations that race for one look of a name ("xopa" in Latin and in Cyrillic letters,
    // "Boss" and "boss") make one account each, and every other one is told the name is taken;
    // the database itself refuses a second account with the same look.
    void lookAlikeRegistrationsRace()
    {
        ZStoreServerFixture raced;
        QVERIFY(raced.start());
        const QList<QPair<QString, QString>> pairs = {
            { QStringLiteral("xopa"), QStringLiteral("\u0445\u043e\u0440\u0430") },
            { QStringLiteral("Boss"), QStringLiteral("boss") },
        };
        int serial = 0;
        for (const auto &pair : pairs) {
            QList<QByteArray> requests;
            for (int i = 0; i < 40; ++i) {
                const QString name = i % 2 == 0 ? pair.first : pair.second;
                requests.append(ZStoreServerFixture::formRequest(
                    "POST", "/api/v1/user",
                    ZStoreServerFixture::registrationForm(
                        name.toUtf8(), "race" + QByteArray::number(++serial) + "@example.org")));
            }
            QStringList codes;
            for (const ZStoreServerFixture::Reply &reply :
                 ZStoreServerFixture::sendAtOnce(raced.port(), requests, 60000))
                codes.append(reply.statusCode);
            QCOMPARE(codes.count(QStringLiteral("s000001")), 1);
            QVERIFY2(codes.count(QStringLiteral("s110103")) == 39,
                     qPrintable(codes.join(QLatin1Char(' '))));
            const QList<QVariantMap> accounts =
                raced.rows(QStringLiteral("SELECT name FROM accounts WHERE name IN (?, ?)"),
                           { pair.first, pair.second });
            QCOMPARE(accounts.size(), 1);
        }
        QVERIFY(raced.addAccount("other"));
        QVERIFY(!raced.execute(
            QStringLiteral("UPDATE accounts SET name_key = 'boss' WHERE name = 'other'")));
        QCOMPARE(raced.stop(), 0);
    }

    // Accounts stored before names were compared regardless of letter case may share a look:
    // the upgrade keeps both (each still logs in), gives the look to one, reports them, and no
    // further account takes that look.
    void upgradeKeepsLookAlikeAccounts()
    {
        if (ZStoreServerFixture::onPostgres())
            QSKIP("a PostgreSQL database starts at the current schema; the earlier steps upgrade "
                  "SQLite files made before");
        ZStoreServerFixture server;
        QVERIFY(server.start());
        QVERIFY(server.addAccount("Dup"));
        QVERIFY(server.addAccount("spare"));
        QCOMPARE(server.stop(), 0);
        const int current = server.schemaVersion();
        QVERIFY(server.execute(QStringLiteral("DROP INDEX accounts_unique_name_key")));
        QVERIFY(server.execute(
            QStringLiteral("UPDATE accounts SET name = 'dup', name_key = 'dup', email ="
                           " 'dup@example.org' WHERE name = 'spare'")));
        QVERIFY(server.execute(QStringLiteral("UPDATE accounts SET name_key = 'Dup' WHERE name"
                                              " = 'Dup'")));
        QVERIFY(server.takeBackMailQueue());
        QVERIFY(server.execute(QStringLiteral("DROP TABLE upload_notices")));
        QVERIFY(server.setSchemaVersion(current - 3));

        QVERIFY(server.start());
        QCOMPARE(server.schemaVersion(), current);
        const QList<QVariantMap> keys = server.rows(
            QStringLiteral("SELECT name, name_key FROM accounts WHERE name IN ('Dup', 'dup')"
                           " ORDER BY name_key"));
        QCOMPARE(keys.size(), 2);
        QVERIFY(keys.at(0).value(QStringLiteral("name_key")).isNull());
        QCOMPARE(keys.at(1).value(QStringLiteral("name_key")).toString(), QStringLiteral("dup"));
        QCOMPARE(server.request("PUT", kLogin, loginForm("Dup")).statusCode,
                 QStringLiteral("s000002"));
        QCOMPARE(server.request("PUT", kLogin, loginForm("dup")).statusCode,
                 QStringLiteral("s000002"));
        QCOMPARE(server
                     .request("POST", "/api/v1/user",
                              ZStoreServerFixture::registrationForm("DUP", "x@example.org"))
                     .statusCode,
                 QStringLiteral("s110103"));
        QCOMPARE(server.stop(), 0);
    }

    // Wrong passwords from many addresses slow those addresses and never lock the account for
    // its owner: after 12 addresses x 5 wrong passwords, an address that failed must wait, and
    // the right password from an address that has not failed logs in at once.
    void manyAddressesDoNotLockTheOwner()
    {
        QVERIFY(m_server.addAccount("owner"));
        const auto from = [this](const QByteArray &address, const QByteArray &password) {
            const int fd = ZTestSockets::connectFrom(address.constData(), m_server.port());
            if (fd < 0)
                return QStringLiteral("no connection");
            ZTestSockets::sendAll(
                fd, ZStoreServerFixture::formRequest("PUT", kLogin, loginForm("owner", password)));
            QByteArray reply;
            char buffer[4096];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                reply.append(buffer, int(n));
            ::close(fd);
            const QJsonObject json =
                QJsonDocument::fromJson(reply.mid(reply.indexOf("\r\n\r\n") + 4)).object();
            return json.value(QStringLiteral("statusCode")).toString();
        };
        QStringList refused;
        for (int address = 2; address < 14; ++address) {
            for (int i = 0; i < 5; ++i)
                refused.append(from("127.0.0." + QByteArray::number(address), "guess"));
        }
        // Each address had its password checked, and none was told the account is locked:
        // the later addresses' further tries wait for the account's growing delay.
        QVERIFY2(refused.count(QStringLiteral("s110204")) >= 12 &&
                     refused.count(QStringLiteral("s110204")) +
                             refused.count(QStringLiteral("s110006")) ==
                         60,
                 qPrintable(refused.join(QLatin1Char(' '))));
        QCOMPARE(from("127.0.0.2", "guess"), QStringLiteral("s110006"));
        QCOMPARE(from("127.0.0.20", "secret1"), QStringLiteral("s000002"));
        QCOMPARE(login("owner"), QStringLiteral("s000002"));
    }

    // A hundred failures with unknown names from the one loopback address slow that address's
    // guessing but lock nothing: another account logs in, and a first wrong password of an
    // account is still told as such. Last: it spends the address's free failures.
    void unknownNamesDoNotStopOthers()
    {
        QVERIFY(m_server.addAccount("steady"));
        QVERIFY(m_server.addAccount("typo"));
        QStringList codes;
        for (int i = 0; i < 100; ++i)
            codes.append(login("nobody" + QByteArray::number(i)));
        QCOMPARE(codes.first(), QStringLiteral("s110201"));
        for (const QString &code : qAsConst(codes))
            QVERIFY2(code == QLatin1String("s110201") || code == QLatin1String("s110006"),
                     qPrintable(code));
        QCOMPARE(login("steady"), QStringLiteral("s000002"));
        QCOMPARE(login("typo", "wrong"), QStringLiteral("s110204"));
        // Guessing goes on more slowly: more unknown names, and then the account just failed on,
        // even with its right password. The spent failures refill at one every two seconds, so
        // on a slow machine the tries above may have earned a few back: the unknown names are
        // refused within a few more.
        QString code;
        for (int i = 0; i < 20 && code != QLatin1String("s110006"); ++i) {
            code = login("nobody-more" + QByteArray::number(i));
            QVERIFY2(code == QLatin1String("s110201") || code == QLatin1String("s110006"),
                     qPrintable(code));
        }
        QCOMPARE(code, QStringLiteral("s110006"));
        QCOMPARE(login("typo"), QStringLiteral("s110006"));
        QCOMPARE(login("steady"), QStringLiteral("s000002"));
    }

    // Failed logins with long unknown names leave nothing behind per name: the server's memory
    // does not grow with them.
    void failedLoginRecordsBounded()
    {
        constexpr int kThreads = 8;
        constexpr int kEach = 1250;
        const qint64 before = m_server.residentBytes();
        QVERIFY(before > 0);
        const int port = m_server.port();
        std::vector<std::thread> threads;
        std::vector<int> answered(kThreads, 0);
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&answered, t, port] {
                for (int i = 0; i < kEach; ++i) {
                    const QByteArray name =
                        QByteArray::number(t * kEach + i).rightJustified(7900, 'n');
                    const QString code =
                        ZStoreServerFixture::send(
                            port, ZStoreServerFixture::formRequest("PUT", kLogin, loginForm(name)))
                            .statusCode;
                    answered[size_t(t)] +=
                        code == QLatin1String("s110201") || code == QLatin1String("s110006");
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (const int count : answered)
            QCOMPARE(count, kEach);
        // Ten thousand names of 7.9 KB took over 100 MB when each was kept for 15 minutes.
        const qint64 grown = m_server.residentBytes() - before;
        QVERIFY2(grown < 40ll * 1024 * 1024, qPrintable(QString::number(grown)));
    }
};

ZEKRA_TEST_MAIN(TestZStoreAuth)
#include "tst_zstoreauth.moc"

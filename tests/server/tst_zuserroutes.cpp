// The store server's account routes beyond login: the name, e-mail and phone checks, the
// password retrieval with its mailed single-use link and reset page, the password change, the
// profile change, feedback and the e-mail activation link.
#include "ZStoreServerFixture.h"
#include "ZekraTestMain.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace {
// Drives a running store server over HTTP and checks its account routes by reply code, page text,
// database rows, outbox and request log. Small helpers build the form bodies and read back
// cookies, mailed links and log text, and the test slots combine them. One server and its database
// serve nearly the whole run, so rows, mails and log lines pile up from slot to slot. The slots
// therefore compare against counts taken just before a request, and most register an account of
// their own. Qt Test runs the slots in the order they are declared, and the profile slots depend
// on that order.
const QByteArray kUser = "/api/v1/user";
const QByteArray kLogin = "/api/v1/user/login";
// The trailing slash matters to how the two constants are used here: the profile is read with GET
// on this path, while a profile change is a PUT on kUser followed by its query.
const QByteArray kProfile = "/api/v1/user/";
const QByteArray kChange = "/api/v1/user/password/change";
const QByteArray kFeedback = "/api/v1/user/feedback";
const QByteArray kResend = "/api/v1/user/email/signUpEmailActiveLink";

// The login, registration and change routes are sent this digest, not the password itself. It is
// always 32 hex characters, which is the length the request log is expected to show for
// newPassword. The reset page's form differs: it posts the password as typed.
QByteArray digestOf(const QByteArray &password)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex();
}

// Name and e-mail are percent-encoded, so that "李雷" or an address with "<" and "@" survives the
// form encoding. The phone stays empty, so an account that needs one gets it by SQL, as alice does
// in initTestCase.
QByteArray registration(const QByteArray &name, const QByteArray &email, const QByteArray &password)
{
    return "phone=&email=" + email.toPercentEncoding() + "&name=" + name.toPercentEncoding() +
        "&password=" + digestOf(password) + "&passwordLevel=1&verificationToken=";
}

// Takes the bare token that login() returns and makes the value of the request's Cookie header
// from it.
QByteArray cookie(const QByteArray &token)
{
    return "zekra_session=" + token;
}

// True when the UTF-8 body of a page holds text.
bool says(const QByteArray &body, const QString &text)
{
    // The body is raw bytes, so the Chinese text has to be turned into the page's encoding before
    // the search.
    return body.contains(text.toUtf8());
}
} // namespace

// Accounts made by one slot remain for the later ones, so a new slot needs names and addresses not
// used elsewhere in the class. Alice and 李雷 are the shared accounts; the expectations on taken
// names, phone and e-mail rest on them staying as initTestCase leaves them.
class TestZUserRoutes : public QObject
{
    Q_OBJECT

    ZStoreServerFixture m_server;

    // Returns the session token from the reply's cookie. Each call is a login of its own:
    // passwordChange calls it twice for carol to hold two separate sessions.
    QByteArray login(const QByteArray &nep, const QByteArray &password) const
    {
        return m_server
            .request("PUT", kLogin,
                     "nep=" + nep.toPercentEncoding() + "&password=" + digestOf(password))
            .setCookie("zekra_session");
    }
    // Sends the same request as login() but keeps the reply's code. The slots use it to learn
    // which password is in force: s000002 means accepted, s110204 means the password no longer
    // fits.
    QString loginCode(const QByteArray &nep, const QByteArray &password) const
    {
        return m_server
            .request("PUT", kLogin,
                     "nep=" + nep.toPercentEncoding() + "&password=" + digestOf(password))
            .statusCode;
    }
    // Succeeds only on s000001, so a name or e-mail that is already taken makes the calling slot
    // fail at its first step.
    bool registerUser(const QByteArray &name, const QByteArray &email,
                      const QByteArray &password) const
    {
        return m_server.request("POST", kUser, registration(name, email, password)).statusCode ==
            QLatin1String("s000001");
    }
    // The path and query of the link in the newest mail to the recipient that matches the
    // pattern, empty when there is none.
    QByteArray newestLink(const QString &recipient, const QString &pattern) const
    {
        // The outbox lists the oldest mail first, so the loop walks it from the end.
        const QList<QVariantMap> mails = m_server.outbox();
        for (int i = mails.size() - 1; i >= 0; --i) {
            if (mails.at(i).value(QStringLiteral("recipient")).toString() != recipient)
                continue;
            // The server's address is escaped because its dots would otherwise match any
            // character. The pattern has to bring one capture group, which leaves out the address
            // and gives a target that request() can take as it is.
            const QRegularExpressionMatch match =
                QRegularExpression(QRegularExpression::escape(m_server.url()) + pattern)
                    .match(mails.at(i).value(QStringLiteral("body")).toString());
            // The search ends at the newest mail to this recipient, whether it matches or not. An
            // older mail with a fitting link is not considered, so a link has to be read before
            // another mail goes to the same address.
            return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
        }
        return QByteArray();
    }
    QByteArray resetLink(const QString &recipient) const
    {
        // The pattern asks for 64 lower-case hex digits, so a token of another form gives an empty
        // link and the caller's isEmpty() check fails.
        return newestLink(recipient,
                          QStringLiteral("(/api/v1/user/password/reset\\?token=[0-9a-f]{64})"));
    }
    static QByteArray tokenOf(const QByteArray &link)
    {
        // The 6 is the length of "token=". The token is the last thing in the link, so everything
        // after that point belongs to it.
        return link.mid(link.indexOf("token=") + 6);
    }
    QByteArray logText() const
    {
        // The log is read as raw bytes, not as parsed lines, so that a token or password is found
        // wherever in a line it might stand.
        QFile log(m_server.requestLogPath());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    int feedbackRows() const
    {
        // Counts in the database, because a refused feedback has to be shown to leave no row,
        // which its reply alone can't prove.
        return m_server.rows(QStringLiteral("SELECT id FROM feedback")).size();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(registerUser("alice", "alice@example.org", "secret1"));
        QVERIFY(registerUser("李雷", "lilei@example.org", "secret1"));
        // Registration sends an empty phone, so the number is written straight to the database.
        // The "taken phone" row of checks and the "known phone" row of retrievalAnswers both need
        // it.
        QVERIFY(m_server.execute(
            QStringLiteral("UPDATE accounts SET phone = '13900000000' WHERE name = 'alice'")));
    }
    // The server has to end with exit code 0, so a crash or an unclean stop fails the run even
    // when the slots passed.
    void cleanupTestCase() { QCOMPARE(m_server.stop(), 0); }

    // Each check reads its path segment whole, decoded after the split: an encoded "/" or "?"
    // stays inside the value. A value registration would refuse gets registration's code.
    void checks_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("statusCode");
        // In these rows s110115, s110113 and s110114 mean that the name, e-mail or phone is free,
        // and s110103, s110104 and s110105 that it is taken. The other codes refuse the value
        // itself.
        QTest::newRow("free name") << QByteArray("/api/v1/user/checked/bob") << "s110115";
        QTest::newRow("taken name") << QByteArray("/api/v1/user/checked/alice") << "s110103";
        QTest::newRow("taken Chinese name")
            << QByteArray("/api/v1/user/checked/%E6%9D%8E%E9%9B%B7") << "s110103";
        // The value is "alice/" after decoding. It must be refused for its slash and not be
        // shortened to "alice", which would answer s110103.
        QTest::newRow("taken name and an encoded slash")
            << QByteArray("/api/v1/user/checked/alice%2F") << "s110111";
        QTest::newRow("name with an encoded slash inside")
            << QByteArray("/api/v1/user/checked/ali%2Fce") << "s110111";
        // Decodes to "alice?x&y", a free name. Were the decoded "?" taken as the start of a query,
        // the check would see only "alice" and answer s110103.
        QTest::newRow("name with encoded query characters")
            << QByteArray("/api/v1/user/checked/alice%3Fx%26y") << "s110115";
        QTest::newRow("name that is an e-mail address")
            << QByteArray("/api/v1/user/checked/x%40example.org") << "s110116";
        QTest::newRow("free e-mail")
            << QByteArray("/api/v1/user/email/checked/bob%40example.org") << "s110113";
        // The "@" stands unencoded here and as %40 in the row above; both spellings have to be
        // read as the same character.
        QTest::newRow("taken e-mail")
            << QByteArray("/api/v1/user/email/checked/alice@example.org") << "s110104";
        QTest::newRow("bad e-mail")
            << QByteArray("/api/v1/user/email/checked/alice.example.org") << "s110110";
        QTest::newRow("free phone")
            << QByteArray("/api/v1/user/phone/checked/13800000000") << "s110114";
        QTest::newRow("taken phone")
            << QByteArray("/api/v1/user/phone/checked/13900000000") << "s110105";
        QTest::newRow("bad phone")
            << QByteArray("/api/v1/user/phone/checked/139-0000") << "s110109";
    }
    void checks()
    {
        QFETCH(QByteArray, target);
        QFETCH(QString, statusCode);
        const auto reply = m_server.request("GET", target);
        // The HTTP status is 200 for refused values too; the verdict is only in the reply's own
        // code.
        QCOMPARE(reply.httpStatus, 200);
        QCOMPARE(reply.statusCode, statusCode);
    }

    // The mailed link opens a form, sets the new password once, ends the account's sessions
    // and is refused afterwards; the password travels only in the form's post and never
    // reaches the request log.
    void retrievalLinkSetsThePasswordOnce()
    {
        QVERIFY(registerUser("erin", "erin@example.org", "secret1"));
        const QByteArray session = login("erin", "secret1");
        QVERIFY(!session.isEmpty());
        // Erin's registration has already put mail in the outbox, so the retrieval is measured as
        // one mail more than this count.
        const int mails = m_server.outbox().size();

        const auto retrieval =
            m_server.request("PUT", "/api/v1/user/password/?phone=&email=erin%40example.org");
        QCOMPARE(retrieval.statusCode, QStringLiteral("s000018"));
        QCOMPARE(m_server.outbox().size(), mails + 1);
        QCOMPARE(m_server.outbox().last().value(QStringLiteral("subject")).toString(),
                 QStringLiteral("设置商城账户的新密码"));
        const QByteArray link = resetLink(QStringLiteral("erin@example.org"));
        QVERIFY(!link.isEmpty());
        const QByteArray token = tokenOf(link);
        // Whoever asks for the retrieval need not own the mailbox, so the reply must not give away
        // the token that the mail carries.
        QVERIFY(!retrieval.body.contains(token));

        const auto page = m_server.request("GET", link);
        QCOMPARE(page.httpStatus, 200);
        // The page's address contains the token. The no-referrer policy keeps that address out of
        // later requests, and the content policy keeps the page from loading anything unless a
        // directive allows it.
        QVERIFY(page.header("Content-Type").startsWith("text/html"));
        QVERIFY(page.header("Content-Security-Policy").contains("default-src 'none'"));
        QCOMPARE(page.header("Referrer-Policy"), QByteArray("no-referrer"));
        // The form carries the token in a field of its own, so the post needs no query and the
        // token moves on in the body.
        QVERIFY(page.body.contains("name=\"token\" value=\"" + token + "\""));
        QVERIFY(page.body.contains("method=\"post\""));
        QVERIFY(page.body.contains("<html lang=\"zh-CN\">"));
        QVERIFY(says(page.body, QStringLiteral("<title>设置新密码</title>")));
        QVERIFY(says(page.body, QStringLiteral("再次输入新密码")));
        // The page has to stand alone: no script, no link and no absolute address. The second
        // argument of QVERIFY2 names the piece that was found.
        for (const char *outside : { "<script", "src=", "href=", "http:", "https:" })
            QVERIFY2(!page.body.contains(outside), outside);

        // The string stops after "passwordAgain=" so that each post can add its own ending:
        // "newsecret3" for two differing entries, "newsecret2" for the matching pair.
        const QByteArray form = "token=" + token + "&password=newsecret2&passwordAgain=";
        const auto differing =
            m_server.request("POST", "/api/v1/user/password/reset", form + "newsecret3");
        QCOMPARE(differing.httpStatus, 400);
        QVERIFY(says(differing.body, QStringLiteral("两次输入的密码不一致")));
        // Both entries agree here, so the 400 comes from the five-character password itself.
        QCOMPARE(m_server
                     .request("POST", "/api/v1/user/password/reset",
                              "token=" + token + "&password=short&passwordAgain=short")
                     .httpStatus,
                 400);
        // Neither refused post may change the password. They may not use up the token either,
        // since the next post succeeds with the same one.
        QCOMPARE(loginCode("erin", "secret1"), QStringLiteral("s000002"));

        const auto set =
            m_server.request("POST", "/api/v1/user/password/reset", form + "newsecret2");
        QCOMPARE(set.httpStatus, 200);
        QVERIFY(says(set.body, QStringLiteral("密码已修改")));
        // Taken at once, because every later request adds a line and last() would then be a
        // different request.
        const QJsonObject post = m_server.requestLog().last();
        QCOMPARE(loginCode("erin", "secret1"), QStringLiteral("s110204"));
        QCOMPARE(loginCode("erin", "newsecret2"), QStringLiteral("s000002"));
        // This session was opened before the reset. The profile now answers as it does for a
        // request with no login.
        QCOMPARE(m_server.request("GET", kProfile, QByteArray(), cookie(session)).statusCode,
                 QStringLiteral("s110001"));
        // Lower-case letters and digits: level 1.
        QCOMPARE(
            m_server.rows(QStringLiteral("SELECT password_level FROM accounts WHERE name = 'erin'"))
                .first()
                .value(QStringLiteral("password_level"))
                .toInt(),
            1);

        // The token is sent with a new and acceptable password, so the 410 can only be due to the
        // token having been used.
        const auto again =
            m_server.request("POST", "/api/v1/user/password/reset",
                             "token=" + token + "&password=thirdpass&passwordAgain=thirdpass");
        QCOMPARE(again.httpStatus, 410);
        QVERIFY(says(again.body, QStringLiteral("链接已使用")));
        QCOMPARE(m_server.request("GET", link).httpStatus, 410);
        QCOMPARE(loginCode("erin", "newsecret2"), QStringLiteral("s000002"));

        // Read after the last use of the token, so that the text covers the GET with the token in
        // its query as well as the posts.
        const QByteArray log = logText();
        QVERIFY(!log.contains(token));
        QVERIFY(!log.contains("newsecret2"));
        QVERIFY(!log.contains(digestOf("newsecret2")));
        QCOMPARE(post.value(QStringLiteral("path")).toString(),
                 QStringLiteral("/api/v1/user/password/reset"));
        const QJsonObject fields = post.value(QStringLiteral("form")).toObject();
        // The log holds the length of a private field in place of its value: "newsecret2" has 10
        // characters and the token 64.
        QCOMPARE(fields.value(QStringLiteral("password")), QJsonValue(10));
        QCOMPARE(fields.value(QStringLiteral("passwordAgain")), QJsonValue(10));
        QCOMPARE(fields.value(QStringLiteral("token")), QJsonValue(64));
    }

    // Refusals mail nothing; a known phone mails the link to the account's e-mail address.
    void retrievalAnswers_data()
    {
        // An empty recipient marks a row that must send no mail; a filled one means exactly one
        // mail, to that address.
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("statusCode");
        QTest::addColumn<QString>("recipient");
        QTest::newRow("unknown e-mail")
            << QByteArray("phone=&email=nobody%40example.org") << "s110203" << QString();
        QTest::newRow("unknown phone")
            << QByteArray("phone=13700000000&email=") << "s110202" << QString();
        QTest::newRow("neither") << QByteArray("phone=&email=") << "s110108" << QString();
        // Only the phone is given, yet the mail goes to alice's address, so the account has to be
        // found by its phone first.
        QTest::newRow("known phone") << QByteArray("phone=13900000000&email=") << "s000018"
                                     << "alice@example.org";
        QTest::newRow("Chinese name's e-mail")
            << QByteArray("phone=&email=lilei%40example.org") << "s000018"
            << "lilei@example.org";
    }
    void retrievalAnswers()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, statusCode);
        QFETCH(QString, recipient);
        const int mails = m_server.outbox().size();
        QCOMPARE(m_server.request("PUT", "/api/v1/user/password/?" + query).statusCode, statusCode);
        // For "unknown e-mail" the outbox keeps its size; for "known phone" it grows by one.
        QCOMPARE(m_server.outbox().size(), mails + (recipient.isEmpty() ? 0 : 1));
        if (!recipient.isEmpty())
            QCOMPARE(m_server.outbox().last().value(QStringLiteral("recipient")).toString(),
                     recipient);
    }

    // Links that set nothing: unknown, malformed (and not echoed), expired, and replaced by a
    // newer retrieval. The password stays as it was.
    void refusedLinks()
    {
        QVERIFY(registerUser("frank", "frank@example.org", "secret1"));
        const QByteArray retrieval = "/api/v1/user/password/?email=frank%40example.org";
        const QByteArray post = "/api/v1/user/password/reset";

        // Well formed, 64 hex digits, but never issued. It gets the same 410 as the malformed
        // token below, which holds a script element once decoded.
        const auto unknown =
            m_server.request("GET", "/api/v1/user/password/reset?token=" + QByteArray(64, 'a'));
        QCOMPARE(unknown.httpStatus, 410);
        QVERIFY(says(unknown.body, QStringLiteral("链接无效")));
        const auto hostile = m_server.request(
            "GET", "/api/v1/user/password/reset?token=%3Cscript%3Ealert(1)%3C%2Fscript%3E");
        QCOMPARE(hostile.httpStatus, 410);
        // The decoded token must not appear as markup in the refusal page.
        QVERIFY(!hostile.body.contains("<script"));

        QCOMPARE(m_server.request("PUT", retrieval).statusCode, QStringLiteral("s000018"));
        // The older token is taken before the second retrieval is sent, because resetLink() looks
        // only at the newest mail to frank.
        const QByteArray older = tokenOf(resetLink(QStringLiteral("frank@example.org")));
        QCOMPARE(m_server.request("PUT", retrieval).statusCode, QStringLiteral("s000018"));
        const QByteArray newer = tokenOf(resetLink(QStringLiteral("frank@example.org")));
        QVERIFY(older != newer);
        // The older link has neither been used nor run out of time; the newer retrieval alone
        // makes it invalid.
        QCOMPARE(m_server
                     .request("POST", post,
                              "token=" + older + "&password=replaced1&passwordAgain=replaced1")
                     .httpStatus,
                 410);

        // 30 minutes have passed for the newer link.
        QVERIFY(m_server.execute(
            QStringLiteral("UPDATE password_resets SET expires = ? WHERE token_hash = ?"),
            { QDateTime::currentSecsSinceEpoch() - 1, m_server.tokenHash(newer) }));
        // The reset row was found by tokenHash(), since the table is keyed by the token's hash,
        // and its expiry was set to one second before now. That spares the test a real wait.
        const auto expired = m_server.request("GET", post + "?token=" + newer);
        QCOMPARE(expired.httpStatus, 410);
        QVERIFY(says(expired.body, QStringLiteral("链接已过期")));
        // The post has to check the expiry by itself, because a form opened in time may be sent
        // too late.
        QCOMPARE(m_server
                     .request("POST", post,
                              "token=" + newer + "&password=expired1&passwordAgain=expired1")
                     .httpStatus,
                 410);
        // The old password still logs in, so neither "replaced1" nor "expired1" was stored.
        QCOMPARE(loginCode("frank", "secret1"), QStringLiteral("s000002"));
    }

    // The old digest is checked; the new one logs in; the session that made the change stays
    // and the account's other sessions end.
    void passwordChange()
    {
        QVERIFY(registerUser("carol", "carol@example.org", "secret1"));
        // Two logins of one account give two sessions. Only the first one makes the change, which
        // lets the end of the slot tell them apart.
        const QByteArray current = login("carol", "secret1");
        const QByteArray other = login("carol", "secret1");
        // The complete, valid request. It is sent first without a session, where it must be
        // refused, and later unchanged with one, where it must succeed.
        const QByteArray change = "oldPassword=" + digestOf("secret1") +
            "&newPassword=" + digestOf("changed2") + "&passwordLevel=2";

        QCOMPARE(m_server.request("PUT", kChange, change).statusCode, QStringLiteral("s110001"));
        // The new digest is valid here, so the wrong old digest alone causes the refusal.
        QCOMPARE(m_server
                     .request("PUT", kChange,
                              "oldPassword=" + digestOf("wrong") +
                                  "&newPassword=" + digestOf("changed2") + "&passwordLevel=2",
                              cookie(current))
                     .statusCode,
                 QStringLiteral("s110102"));
        // The old digest is right, but the new value is the plain text "changed2" and not a
        // 32-digit digest, and the level is absent. The code is the same as for a wrong old
        // password.
        QCOMPARE(m_server
                     .request("PUT", kChange,
                              "oldPassword=" + digestOf("secret1") + "&newPassword=changed2",
                              cookie(current))
                     .statusCode,
                 QStringLiteral("s110102"));
        QCOMPARE(loginCode("carol", "secret1"), QStringLiteral("s000002"));

        QCOMPARE(m_server.request("PUT", kChange, change, cookie(current)).statusCode,
                 QStringLiteral("s000020"));
        // Picked up before the logins below add their own lines to the log.
        const QJsonObject line = m_server.requestLog().last();
        QCOMPARE(loginCode("carol", "secret1"), QStringLiteral("s110204"));
        QCOMPARE(loginCode("carol", "changed2"), QStringLiteral("s000002"));
        QCOMPARE(m_server.request("GET", kProfile, QByteArray(), cookie(current)).statusCode,
                 QStringLiteral("s000004"));
        // The session that did not make the change has ended, while the one above still reads the
        // profile with s000004.
        QCOMPARE(m_server.request("GET", kProfile, QByteArray(), cookie(other)).statusCode,
                 QStringLiteral("s110001"));

        QVERIFY(!logText().contains(digestOf("changed2")));
        QCOMPARE(line.value(QStringLiteral("path")).toString(), QString::fromLatin1(kChange));
        // The log shows 32, the length of the hex digest, and the line above it proves that the
        // digest itself is nowhere in the file.
        QCOMPARE(line.value(QStringLiteral("form")).toObject().value(QStringLiteral("newPassword")),
                 QJsonValue(32));
    }

    // Refused changes leave the profile as it was.
    void profileRefusals_data()
    {
        // Apart from "logged out", each row sends a valid session with one bad value among good
        // ones, so its code belongs to that value.
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("statusCode");
        QTest::newRow("logged out")
            << QByteArray("birthday=1990-01-02&sex=1&name=gina2") << false << "s110001";
        QTest::newRow("another account's name")
            << QByteArray("birthday=1990-01-02&sex=1&name=alice") << true << "s110103";
        // The name is "李雷" percent-encoded, the second account from initTestCase.
        QTest::newRow("another account's Chinese name")
            << QByteArray("birthday=&sex=0&name=%E6%9D%8E%E9%9B%B7") << true << "s110103";
        // February has no 30th day, so a check of the digits' form alone would let this through.
        QTest::newRow("no such date")
            << QByteArray("birthday=1990-02-30&sex=1&name=gina2") << true << "s110100";
        QTest::newRow("a birthday to come")
            << QByteArray("birthday=2999-01-01&sex=1&name=gina2") << true << "s110100";
        QTest::newRow("another date form")
            << QByteArray("birthday=02.01.1990&sex=1&name=gina2") << true << "s110100";
        QTest::newRow("sex 2") << QByteArray("birthday=1990-01-02&sex=2&name=gina2") << true
                               << "s110100";
        // The name rules are those of the name check: s110116 for an e-mail address and s110111
        // for a slash, as in checks_data.
        QTest::newRow("a name that is an e-mail address")
            << QByteArray("birthday=1990-01-02&sex=1&name=g%40example.org") << true << "s110116";
        QTest::newRow("a name with a slash")
            << QByteArray("birthday=1990-01-02&sex=1&name=gi%2Fna") << true << "s110111";
    }
    void profileRefusals()
    {
        QFETCH(QByteArray, query);
        QFETCH(bool, loggedIn);
        QFETCH(QString, statusCode);
        // Qt Test calls this slot once for each row. Gina is registered on the first call only, as
        // a second registration would find the name taken; the later rows and
        // profileChangeIsStored reuse her session.
        if (m_gina.isEmpty()) {
            QVERIFY(registerUser("gina", "gina@example.org", "secret1"));
            m_gina = login("gina", "secret1");
        }
        // The row is found by e-mail because the name is one of the values a wrongly accepted
        // change would alter.
        const QString sql = QStringLiteral(
            "SELECT name, birthday, sex FROM accounts WHERE email = 'gina@example.org'");
        const QList<QVariantMap> before = m_server.rows(sql);
        QCOMPARE(m_server
                     .request("PUT", kUser + "?" + query, QByteArray(),
                              loggedIn ? cookie(m_gina) : QByteArray())
                     .statusCode,
                 statusCode);
        // Comparing the whole row also catches a partly applied change, such as a stored birthday
        // when only the name was refused.
        QCOMPARE(m_server.rows(sql), before);
    }

    void profileChangeIsStored()
    {
        // The session comes from profileRefusals, which has to run first. Run alone, this slot
        // stops here.
        QVERIFY(!m_gina.isEmpty());
        QCOMPARE(m_server
                     .request("PUT", kUser + "?birthday=1990-01-02&sex=1&name=%E9%9F%A9%E6%A2%85",
                              QByteArray(), cookie(m_gina))
                     .statusCode,
                 QStringLiteral("s000019"));
        // Its own name again, and an empty name, which leaves the name.
        QCOMPARE(m_server
                     .request("PUT", kUser + "?birthday=1991-03-04&sex=0&name=%E9%9F%A9%E6%A2%85",
                              QByteArray(), cookie(m_gina))
                     .statusCode,
                 QStringLiteral("s000019"));
        // The name is present but empty. The profile read below still gives "韩梅", with the
        // birthday and sex of this request.
        QCOMPARE(m_server
                     .request("PUT", kUser + "?birthday=1991-03-04&sex=0&name=", QByteArray(),
                              cookie(m_gina))
                     .statusCode,
                 QStringLiteral("s000019"));
        const QJsonObject profile = m_server.request("GET", kProfile, QByteArray(), cookie(m_gina))
                                        .json.value(QStringLiteral("message"))
                                        .toObject();
        QCOMPARE(profile.value(QStringLiteral("name")).toString(), QStringLiteral("韩梅"));
        QCOMPARE(profile.value(QStringLiteral("birthday")).toString(),
                 QStringLiteral("1991-03-04"));
        QCOMPARE(profile.value(QStringLiteral("sex")).toInt(), 0);
        // An empty birthday clears it.
        QCOMPARE(m_server.request("PUT", kUser + "?birthday=&sex=1", QByteArray(), cookie(m_gina))
                     .statusCode,
                 QStringLiteral("s000019"));
        // Read from the database, because this checks what is stored, not how the profile presents
        // it. A NULL birthday also reads as an empty string here.
        const QVariantMap row = m_server
                                    .rows(QStringLiteral("SELECT birthday, sex FROM accounts"
                                                         " WHERE email = 'gina@example.org'"))
                                    .first();
        QCOMPARE(row.value(QStringLiteral("birthday")).toString(), QString());
        QCOMPARE(row.value(QStringLiteral("sex")).toInt(), 1);
        // The new name works for logging in, and the old name "gina" is free again for others.
        QCOMPARE(loginCode("韩梅", "secret1"), QStringLiteral("s000002"));
        QCOMPARE(m_server.request("GET", "/api/v1/user/checked/gina").statusCode,
                 QStringLiteral("s110115"));
    }

    // A new account's sex and birthday are unset: the profile gives null and empty, the
    // database holds NULL. A save without a sex leaves it unset; a chosen one is kept.
    void profileValuesUnsetUntilChosen()
    {
        QVERIFY(registerUser("hana", "hana@example.org", "secret1"));
        const QByteArray session = cookie(login("hana", "secret1"));
        QVERIFY(!session.isEmpty());
        // Reads the profile anew on every call, so each check after a save sees what the server
        // kept and not an earlier reply.
        const auto profile = [&] {
            return m_server.request("GET", kProfile, QByteArray(), session)
                .json.value(QStringLiteral("message"))
                .toObject();
        };
        // Looks the account up by e-mail, since its name changes to "hana2" halfway through.
        const QString sexSql =
            QStringLiteral("SELECT sex FROM accounts WHERE email = 'hana@example.org'");
        QJsonObject message = profile();
        QVERIFY(message.value(QStringLiteral("sex")).isNull());
        QCOMPARE(message.value(QStringLiteral("birthday")), QJsonValue(QString()));
        // The profile's null must come from a NULL in the database, not from a stored 0 that is
        // merely shown as null.
        QVERIFY(m_server.rows(sexSql).first().value(QStringLiteral("sex")).isNull());

        const auto saved =
            m_server.request("PUT", kUser + "?birthday=&name=hana2", QByteArray(), session);
        QCOMPARE(saved.statusCode, QStringLiteral("s000019"));
        // The reply to the save carries the updated profile itself, so it is checked here as well
        // as by a fresh read.
        message = saved.json.value(QStringLiteral("message")).toObject();
        QVERIFY(message.value(QStringLiteral("sex")).isNull());
        QCOMPARE(message.value(QStringLiteral("name")).toString(), QStringLiteral("hana2"));
        QVERIFY(profile().value(QStringLiteral("sex")).isNull());
        QVERIFY(m_server.rows(sexSql).first().value(QStringLiteral("sex")).isNull());

        QCOMPARE(m_server.request("PUT", kUser + "?sex=0", QByteArray(), session).statusCode,
                 QStringLiteral("s000019"));
        // Compared as a JSON value, not with toInt(), which gives 0 for null too and would hide
        // the difference between unset and a chosen 0.
        QCOMPARE(profile().value(QStringLiteral("sex")), QJsonValue(0));
        // Leaving it out later keeps the chosen value.
        QCOMPARE(m_server.request("PUT", kUser + "?birthday=", QByteArray(), session).statusCode,
                 QStringLiteral("s000019"));
        QCOMPARE(profile().value(QStringLiteral("sex")), QJsonValue(0));
    }

    // A database from before unset values could be stored: its accounts keep the sex stored
    // for them (0 and 1 alike); an account made after the upgrade starts unset.
    void upgradedDatabaseKeepsStoredSex()
    {
        if (ZStoreServerFixture::onPostgres())
            QSKIP("a PostgreSQL database starts at the current schema; the earlier steps upgrade "
                  "SQLite files made before");
        // A server of its own, because the slot takes its schema apart and must not touch the
        // database the other slots share.
        ZStoreServerFixture server;
        QVERIFY(server.start());
        QVERIFY(server.addAccount("kept0"));
        QVERIFY(server.addAccount("kept1"));
        // The server is stopped before its tables are altered and started again afterwards, since
        // the upgrade is expected at start.
        QCOMPARE(server.stop(), 0);
        // The accounts table as the earlier schema had it: sex NOT NULL with 0 by default.
        QVERIFY(server.execute(QStringLiteral("ALTER TABLE accounts DROP COLUMN sex")));
        // The default gives both existing accounts a 0; the next statement raises kept1 to 1. The
        // two accounts then hold one of each value the upgrade has to preserve.
        QVERIFY(server.execute(
            QStringLiteral("ALTER TABLE accounts ADD COLUMN sex INTEGER NOT NULL DEFAULT 0")));
        QVERIFY(server.execute(QStringLiteral("UPDATE accounts SET sex = 1 WHERE name = 'kept1'")));
        // The steps after it (the names' looks, the rejection's reason, the limits' tables, the
        // upload notices' table) are taken back too.
        QVERIFY(server.execute(QStringLiteral("ALTER TABLE packages DROP COLUMN review_reason")));
        QVERIFY(server.execute(QStringLiteral("DROP TABLE rate_events")));
        QVERIFY(server.execute(QStringLiteral("DROP TABLE login_records")));
        QVERIFY(server.execute(QStringLiteral("DROP TABLE upload_notices")));
        // Remembered before the version is lowered, as the mark the upgrade has to reach again.
        const int current = server.schemaVersion();
        QVERIFY(current > 3);
        // The schema as it was before the sex step, which the names' looks (and their unique
        // index) came after.
        QVERIFY(server.execute(QStringLiteral("DROP INDEX accounts_unique_name_key")));
        QVERIFY(server.execute(QStringLiteral("DROP INDEX accounts_name_key")));
        // SQLite refuses to drop a column that an index still uses, so the indexes go first.
        QVERIFY(server.execute(QStringLiteral("ALTER TABLE accounts DROP COLUMN name_key")));
        QVERIFY(server.takeBackMailQueue());
        // The version is counted back from the current one, so it has to agree with the changes
        // undone above. When a schema step is added, current grows by one: the offset must grow
        // with it and the new step must be undone here too, or the start would skip the sex step.
        QVERIFY(server.setSchemaVersion(current - 7));

        QVERIFY(server.start());
        QCOMPARE(server.schemaVersion(), current);
        // Returns the JSON value itself, so that a null can be told from a stored 0.
        const auto sexOf = [&](const QByteArray &name) {
            return server
                .request("GET", kProfile, QByteArray(), server.cookie(QString::fromLatin1(name)))
                .json.value(QStringLiteral("message"))
                .toObject()
                .value(QStringLiteral("sex"));
        };
        QCOMPARE(sexOf("kept0"), QJsonValue(0));
        QCOMPARE(sexOf("kept1"), QJsonValue(1));
        QVERIFY(server.addAccount("fresh"));
        // The same upgraded database must accept an unset sex, which the earlier NOT NULL column
        // could not hold.
        QVERIFY(sexOf("fresh").isNull());
        QCOMPARE(server.stop(), 0);
    }

    // A write the database refuses (as on a full disk) is the server's failure: registration
    // and feedback answer the server-error code, never "too frequent".
    void refusedWritesAreServerErrors()
    {
        if (ZStoreServerFixture::onPostgres())
            QSKIP("the refusing trigger is written in SQLite's SQL; the code path is the same");
        // The trigger makes every insert into rate_events fail. Both requests below write there,
        // so both meet the refusal without a disk really being full.
        QVERIFY(m_server.execute(
            QStringLiteral("CREATE TRIGGER disk_full BEFORE INSERT ON rate_events"
                           " BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END")));
        const QString registration =
            m_server.request("POST", "/api/v1/user", ZStoreServerFixture::registrationForm("full"))
                .statusCode;
        const QString feedback =
            m_server.request("POST", "/api/v1/user/feedback", "content=hello").statusCode;
        // Dropped before the comparisons, because a failing QCOMPARE leaves the slot at once and
        // the trigger would then spoil the slots that follow.
        QVERIFY(m_server.execute(QStringLiteral("DROP TRIGGER disk_full")));
        QCOMPARE(registration, QStringLiteral("s121000"));
        QCOMPARE(feedback, QStringLiteral("s121000"));
        // The same feedback now succeeds, which shows that the failure came from the trigger and
        // that the server recovered from it.
        QCOMPARE(m_server.request("POST", "/api/v1/user/feedback", "content=hello").statusCode,
                 QStringLiteral("s000028"));
    }

    // An empty content marks a row that has to be refused; otherwise it is the decoded text
    // expected in the database.
    void feedback_data()
    {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("statusCode");
        QTest::addColumn<QString>("content");
        // In a form a "+" stands for a space, %26 for "&" and %3D for "=", so "a+%26+b%3Dc" is
        // stored as "a & b=c". Splitting the fields after decoding would cut it at the "&".
        QTest::newRow("logged out")
            << QByteArray("title=%E5%BB%BA%E8%AE%AE&content=a+%26+b%3Dc&contact=qq+123") << false
            << "s000028"
            << "a & b=c";
        QTest::newRow("logged in")
            << QByteArray("title=t&content=works&contact=") << true << "s000028"
            << "works";
        // The limit lies between this row and the last one: 2000 characters are stored, 2001 are
        // refused with s110100.
        QTest::newRow("longest content") << "title=t&content=" + QByteArray(2000, 'x') << false
                                         << "s000028" << QString(2000, QLatin1Char('x'));
        // Decodes to a space, a line break and a space. It is not empty, yet it gets the same
        // s110108 as a form without any content.
        QTest::newRow("blank content")
            << QByteArray("title=t&content=+%0A+&contact=") << false << "s110108" << QString();
        QTest::newRow("no content")
            << QByteArray("title=t&contact=c") << false << "s110108" << QString();
        QTest::newRow("content too long")
            << "title=t&content=" + QByteArray(2001, 'x') << false << "s110100" << QString();
    }
    void feedback()
    {
        QFETCH(QByteArray, form);
        QFETCH(bool, loggedIn);
        QFETCH(QString, statusCode);
        QFETCH(QString, content);
        const int rows = feedbackRows();
        const QByteArray session = loggedIn ? login("alice", "secret1") : QByteArray();
        QCOMPARE(
            m_server.request("POST", kFeedback, form, loggedIn ? cookie(session) : QByteArray())
                .statusCode,
            statusCode);
        if (content.isEmpty()) {
            QCOMPARE(feedbackRows(), rows);
            return;
        }
        QCOMPARE(feedbackRows(), rows + 1);
        // The newest row is the one just written. The LEFT JOIN keeps it when account_id is NULL;
        // a plain join would lose every feedback sent without a login.
        const QVariantMap row =
            m_server
                .rows(QStringLiteral("SELECT f.account_id, f.content, f.created, a.name FROM"
                                     " feedback f LEFT JOIN accounts a ON a.id = f.account_id"
                                     " ORDER BY f.id DESC LIMIT 1"))
                .first();
        QCOMPARE(row.value(QStringLiteral("content")).toString(), content);
        // The account is recorded exactly when a session was sent.
        QCOMPARE(row.value(QStringLiteral("account_id")).isNull(), !loggedIn);
        if (loggedIn)
            QCOMPARE(row.value(QStringLiteral("name")).toString(), QStringLiteral("alice"));
        // The time is in seconds since the epoch. Ten minutes of leeway in either direction
        // tolerate a slow run but not a value in milliseconds or a zero.
        QVERIFY(qAbs(row.value(QStringLiteral("created")).toLongLong() -
                     QDateTime::currentSecsSinceEpoch()) < 600);
    }

    // The registration mail's link verifies the address once; a new link replaces it; the
    // page escapes the address it shows.
    void activationLink()
    {
        // The address holds an "<i>" on purpose, to show that the page escapes it.
        const QString email = QStringLiteral("d<i>ve@example.org");
        QVERIFY(registerUser("dave", email.toUtf8(), "secret1"));
        const QString pattern =
            QStringLiteral("(/api/v1/user/email/activate\\?token=[0-9a-f]{64})");
        const QByteArray first = newestLink(email, pattern);
        QVERIFY(!first.isEmpty());
        QCOMPARE(m_server.outbox().last().value(QStringLiteral("subject")).toString(),
                 QStringLiteral("激活您的商城账户"));
        const QString mail = m_server.outbox().last().value(QStringLiteral("body")).toString();
        // The mail gives the address with its "<i>" unchanged; only the HTML page below escapes
        // it.
        QVERIFY2(mail.startsWith(QStringLiteral("请打开下面的链接，激活商城账户 ") + email),
                 qPrintable(mail));
        const QByteArray session = login("dave", "secret1");

        // Without a session there is no account to send a link for, so the request is refused as
        // logged out.
        QCOMPARE(m_server.request("PUT", kResend).statusCode, QStringLiteral("s110001"));
        QCOMPARE(m_server.request("PUT", kResend, QByteArray(), cookie(session)).statusCode,
                 QStringLiteral("s000026"));
        const QByteArray second = newestLink(email, pattern);
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
        // The first link was never opened; it is invalid because a second one was sent.
        const auto replaced = m_server.request("GET", first);
        QCOMPARE(replaced.httpStatus, 410);
        QVERIFY(says(replaced.body, QStringLiteral("此激活链接无效")));

        const auto page = m_server.request("GET", second);
        QCOMPARE(page.httpStatus, 200);
        QVERIFY(says(page.body, QStringLiteral("邮箱已激活")));
        // The escaped form has to be present and the raw tag absent, so leaving the address out
        // would not pass either.
        QVERIFY(page.body.contains("d&lt;i&gt;ve@example.org"));
        QVERIFY(!page.body.contains("<i>"));
        // Sent directly, because login() and loginCode() drop the message in which the reply
        // reports emailVerified.
        const auto relogin =
            m_server.request("PUT", kLogin, "nep=dave&password=" + digestOf("secret1"));
        QCOMPARE(relogin.json.value(QStringLiteral("message"))
                     .toObject()
                     .value(QStringLiteral("emailVerified"))
                     .toInt(),
                 1);
        // Opening the page has already verified the address, so even the plain GET works only
        // once.
        QCOMPARE(m_server.request("GET", second).httpStatus, 410);

        // Already verified: the same answer and no mail.
        const int mails = m_server.outbox().size();
        QCOMPARE(m_server.request("PUT", kResend, QByteArray(), cookie(session)).statusCode,
                 QStringLiteral("s000026"));
        QCOMPARE(m_server.outbox().size(), mails);
        // The token was part of two requested addresses, so the log must have left it out of the
        // recorded query as well.
        QVERIFY(!logText().contains(tokenOf(second)));
    }

private:
    // Gina's session token, set by the first row of profileRefusals and used by
    // profileChangeIsStored. Empty means that she is not registered yet.
    QByteArray m_gina;
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the class definition.
ZEKRA_TEST_MAIN(TestZUserRoutes)
#include "tst_zuserroutes.moc"

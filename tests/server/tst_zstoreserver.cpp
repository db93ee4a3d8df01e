// The store server as a program: its first line, a clean stop on SIGTERM, its data kept from
// one start to the next, routing on the raw target, and hostile requests, after each of which
// it goes on answering.
#include "ZStoreServerFixture.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <csignal>

namespace {
// Sends HTTP to a running server process and checks status, JSON code, connection handling and
// request log. The shared m_server runs from initTestCase() to cleanupTestCase(), and requests
// reach it through the fixture or, where several replies share one connection, through a
// QTcpSocket read by readReplies(). Tests that need other options or another signal start a
// process of their own. The shared server carries state from test to test: its categories stay,
// and hostile() expects the accounts table to be empty, so a test that creates an account there
// would break it.
const QByteArray kCategories = "/api/v1/store/categories";

// A multipart body to the usage report, a route that takes one without a login.
QByteArray multipartRequest(const QByteArray &contentType, const QByteArray &body)
{
    // Content-Length is computed from the body, so a damaged body in a test is wrong only in its
    // multipart form and the HTTP framing around it stays correct.
    return "POST /user-operation HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: " +
        contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Reads from socket into data until it holds count whole replies (each framed by its
// Content-Length), whose heads go to heads; false when they do not come within the deadline.
bool readReplies(QTcpSocket &socket, QByteArray &data, QList<QByteArray> &heads, int count)
{
    // The deadline covers the whole call, not each read.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Takes every whole reply out of data before reading more, since one packet may carry
        // several.
        for (;;) {
            const int end = data.indexOf("\r\n\r\n");
            if (end < 0)
                break;
            // Keeps the line end of the last header but not the blank line. For "HTTP/1.1 200 OK",
            // "Content-Length: 2" and the body "ok", end is 34, the head takes 36 bytes and the
            // whole reply 34 + 4 + 2 = 40.
            const QByteArray head = data.left(end + 2);
            // A head without Content-Length counts as a reply without a body.
            qint64 length = 0;
            for (const QByteArray &line : head.split('\n')) {
                // Header names may come in either case, hence toLower(). "content-length:" has 15
                // characters, and trimmed() removes the space before the number and the "\r" that
                // split() leaves.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // The body is not complete yet. Nothing has been removed from data, so the next pass
            // finds the same head again.
            if (data.size() < end + 4 + length)
                break;
            // heads grows from call to call, so count is the total for the connection and not the
            // number of new replies. Bytes of a reply still under way stay in data for the next
            // call, which is why callers pass the same two variables again.
            heads.append(head);
            data.remove(0, int(end + 4 + length));
        }
        // One read can bring more replies than were asked for, so there may be more than count.
        if (heads.size() >= count)
            return true;
        // A closed socket is a failure only once its buffer is empty, because the server may close
        // right after its last reply while those bytes still wait to be read.
        if (clock.elapsed() > scaledDeadline(10000) ||
            (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0))
            return false;
        // Short waits let the loop look at the deadline and the socket state in between. The
        // result is ignored because readAll() takes whatever is there.
        socket.waitForReadyRead(100);
        data += socket.readAll();
    }
}
} // namespace

class TestZStoreServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    // The exit code is checked here as well, so a server that broke during the last test does not
    // go unnoticed.
    void cleanupTestCase() { QCOMPARE(m_server.stop(), 0); }

    // The first line names the port; categories written into the database come back in their
    // order with their uses, colours and sub-titles; SIGTERM ends the server with exit code 0,
    // and the next start on the same folder finds the rows.
    void categoriesAcrossRestart()
    {
        QCOMPARE(m_server.firstLine(),
                 QByteArray("listening on 127.0.0.1:") + QByteArray::number(m_server.port()));
        QCOMPARE(qEnvironmentVariable("ZEKRA_STORE_URL"), m_server.url());
        // The rows are written while the server runs, and round 0 must already show them, so the
        // server may not answer from a list read at its start.
        QVERIFY(m_server.addCategory(QStringLiteral("军标"), QStringLiteral("作战"),
                                     QStringLiteral("#ff0000"),
                                     { QStringLiteral("陆军"), QStringLiteral("海军") }));
        QVERIFY(m_server.addCategory(QStringLiteral("Maps"), QStringLiteral("planning"),
                                     QStringLiteral("#00ff00"), {}));

        // Round 0 asks the running server and then restarts it, and round 1 puts the same checks
        // to the new process.
        for (int round = 0; round < 2; ++round) {
            const auto reply = m_server.request("GET", kCategories);
            QCOMPARE(reply.httpStatus, 200);
            QCOMPARE(reply.statusCode, QStringLiteral("s000005"));
            const QJsonObject message = reply.json.value(QStringLiteral("message")).toObject();
            QCOMPARE(message.value(QStringLiteral("titles")).toArray(),
                     QJsonArray({ QStringLiteral("军标"), QStringLiteral("Maps") }));
            QCOMPARE(message.value(QStringLiteral("uses")).toArray(),
                     QJsonArray({ QStringLiteral("作战"), QStringLiteral("planning") }));
            QCOMPARE(message.value(QStringLiteral("colors")).toArray(),
                     QJsonArray({ QStringLiteral("#ff0000"), QStringLiteral("#00ff00") }));
            const QJsonObject subTitles = message.value(QStringLiteral("subTitles")).toObject();
            QCOMPARE(subTitles.value(QStringLiteral("军标")).toArray(),
                     QJsonArray({ QStringLiteral("陆军"), QStringLiteral("海军") }));
            // A missing key also reads as an empty array, so this accepts both an empty list and
            // no entry for a category without sub-titles.
            QCOMPARE(subTitles.value(QStringLiteral("Maps")).toArray(), QJsonArray());
            if (round == 0) {
                QCOMPARE(m_server.stop(), 0);
                QVERIFY(m_server.start());
            }
        }
    }

    // SIGINT stops the server as SIGTERM does.
    void interruptStops()
    {
        // A process of its own, so that the interrupt does not end the server the other tests
        // share.
        QTemporaryDir folder;
        QProcess process;
        process.start(ZStoreServerFixture::programPath(),
                      { QStringLiteral("--data"), folder.filePath(QStringLiteral("data")),
                        QStringLiteral("--port"), QStringLiteral("0") });
        QVERIFY(process.waitForStarted());
        // Waits for a whole line, since the first read may hold only part of it. The loop also
        // ends when the process stops or is silent for 15 seconds.
        while (!process.canReadLine() && process.waitForReadyRead(15000)) { }
        QVERIFY(process.readLine().startsWith("listening on 127.0.0.1:"));
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(15000));
        // Without a handler SIGINT would end the process by signal, which QProcess reports as a
        // crash exit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // The proxy options are refused unless plain: the accel prefix goes into every download's
    // header, the public address into links and redirects.
    void refusedProxyOptions_data()
    {
        // Each row has one option and one bad value, passed beside arguments that are fine, so the
        // value alone can be the reason for the refusal.
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        QTest::newRow("prefix without slashes") << "--accel-redirect"
                                                << "internal-packages";
        // Starts and ends with a slash as a plain prefix does, so only the ".." is left to refuse.
        QTest::newRow("prefix climbing") << "--accel-redirect"
                                         << "/a/../packages/";
        // The value is handed over as a single argument without a shell, so the line break arrives
        // as it stands. In a reply header it would begin a header of its own.
        QTest::newRow("prefix with a header") << "--accel-redirect"
                                              << "/a/\r\nSet-Cookie: x=1/";
        QTest::newRow("prefix with a space") << "--accel-redirect"
                                             << "/a b/";
        QTest::newRow("url of another scheme") << "--public-url"
                                               << "ftp://store.example.org";
        QTest::newRow("url with a path") << "--public-url"
                                         << "https://store.example.org/shop";
        QTest::newRow("url with a user") << "--public-url"
                                         << "https://me@store.example.org";
        QTest::newRow("url without a host") << "--public-url"
                                            << "https://";
    }
    void refusedProxyOptions()
    {
        QFETCH(QString, option);
        QFETCH(QString, value);
        QTemporaryDir folder;
        QProcess process;
        process.start(ZStoreServerFixture::programPath(),
                      { QStringLiteral("--data"), folder.filePath(QStringLiteral("data")),
                        QStringLiteral("--port"), QStringLiteral("0"), option, value });
        // A server that accepted the value would go on running, and this wait would fail after 15
        // seconds.
        QVERIFY(process.waitForFinished(15000));
        // Refused options end with 2, while a refused seed folder ends the server with 1.
        QCOMPARE(process.exitCode(), 2);
        // No output means no "listening" line, so the server never announced a port.
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(process.readAllStandardError().contains(option.toUtf8() + " takes"));
    }

    void routing_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        // The HTTP status and the code in the JSON reply are separate results. An empty statusCode
        // expects a reply without such a code, as for the 404 rows.
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("statusCode");
        const QString categories = QStringLiteral("s000005");
        // Empty segments do not count, so doubled slashes and one at the end lead to the same
        // route.
        QTest::newRow("repeated and trailing slashes")
            << QByteArray("GET") << QByteArray("/api/v1//store///categories/") << 200 << categories;
        // %6F is "o", so the segment reads "store" once decoded.
        QTest::newRow("an encoded letter")
            << QByteArray("GET") << QByteArray("/api/v1/st%6Fre/categories") << 200 << categories;
        QTest::newRow("a query") << QByteArray("GET") << QByteArray("/api/v1/store/categories?a=1")
                                 << 200 << categories;
        // The path has to be split before it is decoded: "store%2Fcategories" is then one segment
        // that matches no route. Decoding first would turn it into the categories route and answer
        // 200.
        QTest::newRow("an encoded slash stays in its segment")
            << QByteArray("GET") << QByteArray("/api/v1/store%2Fcategories") << 404 << QString();
        QTest::newRow("unknown path")
            << QByteArray("GET") << QByteArray("/api/v1/nothing") << 404 << QString();
        QTest::newRow("root") << QByteArray("GET") << QByteArray("/") << 404 << QString();
        // The answer is 404 as for an unknown path, not 405.
        QTest::newRow("known path, other method")
            << QByteArray("DELETE") << QByteArray("/api/v1/store/categories") << 404 << QString();
        QTest::newRow("an extra segment")
            << QByteArray("GET") << QByteArray("/api/v1/store/categories/x") << 404 << QString();
    }
    void routing()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(int, httpStatus);
        QFETCH(QString, statusCode);
        const auto reply = m_server.request(method, target);
        QCOMPARE(reply.httpStatus, httpStatus);
        QCOMPARE(reply.statusCode, statusCode);
    }

    void hostile_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("statusCode");
        // Has the form of an MD5 digest in hex, 32 digits, so that in the login rows only the name
        // can be the reason for the answer.
        const QByteArray digest = "0123456789abcdef0123456789abcdef";
        // The head announces 200,000,000 bytes but only the 6 of "name=a" follow, so the refusal
        // has to come from the head without waiting for the rest.
        QTest::newRow("a body over the limit")
            << QByteArray("POST /api/v1/user HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: 200000000\r\n\r\nname=a")
            << 413 << QString();
        QByteArray fields;
        // Makes f0=1& to f9999=1&, 78,890 bytes in all, so this row is about the number of fields
        // far more than about the size of the body.
        for (int i = 0; i < 10000; ++i)
            fields += "f" + QByteArray::number(i) + "=1&";
        QTest::newRow("10,000 form fields")
            << ZStoreServerFixture::formRequest("POST", "/api/v1/user", fields) << 413 << QString();
        QByteArray someFields;
        // These 300 fields take only 1,990 bytes, well below the target of 5,000 bytes refused
        // further down. The answer is therefore about their number, and it comes as a JSON code
        // with HTTP 200, unlike the 413 for too many form fields.
        for (int i = 0; i < 300; ++i)
            someFields += "f" + QByteArray::number(i) + "=1&";
        QTest::newRow("300 query fields")
            << ZStoreServerFixture::formRequest("GET", kCategories + "?" + someFields) << 200
            << QStringLiteral("s110000");
        // The boundary is declared but "--xyz" never occurs in the body.
        QTest::newRow("a multipart body without parts")
            << multipartRequest("multipart/form-data; boundary=xyz", "garbage") << 400 << QString();
        // The part begins correctly, but the closing "--xyz--" is missing, so its value could be
        // cut short.
        QTest::newRow("a multipart part without its end")
            << multipartRequest("multipart/form-data; boundary=xyz",
                                "--xyz\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue")
            << 400 << QString();
        // The body has delimiters, yet the header does not name the boundary, and the server must
        // not guess it from the body.
        QTest::newRow("a multipart body without a boundary")
            << multipartRequest("multipart/form-data", "--xyz\r\n\r\n--xyz--\r\n") << 400
            << QString();
        // Resolved, this path would be the categories route. It is refused all the same, so ".."
        // is not resolved but rejected.
        QTest::newRow("a path with ..")
            << ZStoreServerFixture::formRequest("GET", "/api/v1/store/../store/categories") << 400
            << QString();
        // Decodes to ".." and mixes both cases of the hex digit, so the check has to look at the
        // decoded segment.
        QTest::newRow("an encoded ..")
            << ZStoreServerFixture::formRequest("GET", "/api/v1/%2e%2E/store/categories") << 400
            << QString();
        QTest::newRow("a path that is not absolute")
            << ZStoreServerFixture::formRequest("GET", "api/v1/store/categories") << 400
            << QString();
        QTest::newRow("an invalid escape in the path")
            << ZStoreServerFixture::formRequest("GET", "/api/v1/store/categorie%zz") << 400
            << QString();
        QTest::newRow("a cut escape in the path")
            << ZStoreServerFixture::formRequest("GET", "/api/v1/store/categories%4") << 400
            << QString();
        // %C3 opens a two-byte sequence, but %28 is "(" and no continuation byte, which would lie
        // between 80 and BF.
        QTest::newRow("invalid UTF-8 in the path")
            << ZStoreServerFixture::formRequest("GET", "/api/v1/store/%C3%28") << 400 << QString();
        // %00 is a valid escape and valid UTF-8, so it needs a check apart from the two rows on
        // broken encoding.
        QTest::newRow("a NUL in the path")
            << ZStoreServerFixture::formRequest("GET", "/api/v1/store/categories%00") << 400
            << QString();
        // The same fault that gives 400 in a path gives HTTP 200 with the code s110000 in a form
        // or query value, since the route itself was found.
        QTest::newRow("an invalid escape in a form value")
            << ZStoreServerFixture::formRequest("PUT", "/api/v1/user/login",
                                                "nep=%zz&password=" + digest)
            << 200 << QStringLiteral("s110000");
        QTest::newRow("invalid UTF-8 in a form value")
            << ZStoreServerFixture::formRequest("PUT", "/api/v1/user/login",
                                                "nep=%C3%28&password=" + digest)
            << 200 << QStringLiteral("s110000");
        // C0 AF is "/" (2F) written in two bytes instead of one. UTF-8 allows only the shortest
        // form, so a decoder has to reject it and not read a slash.
        QTest::newRow("an overlong UTF-8 slash in a query")
            << ZStoreServerFixture::formRequest("GET", kCategories + "?a=%C0%AF") << 200
            << QStringLiteral("s110000");
        // Decodes to x' OR '1'='1. The code differs from the s110000 of malformed values, so the
        // name was taken as ordinary text and the login failed. Pasted into an SQL condition, the
        // text would make it true for every row.
        QTest::newRow("the login name x' OR '1'='1")
            << ZStoreServerFixture::formRequest("PUT", "/api/v1/user/login",
                                                "nep=x%27+OR+%271%27%3D%271&password=" + digest)
            << 200 << QStringLiteral("s110201");
        // Long enough for 414, the limit on the target. The request of 70,000 bytes in
        // keptConnections_data() gets 431 instead.
        QTest::newRow("a target of 5,000 bytes")
            << ZStoreServerFixture::formRequest("GET", kCategories + "?q=" + QByteArray(5000, 'a'))
            << 414 << QString();
        QTest::newRow("a request line of garbage")
            << QByteArray("\x01\x02 garbage\r\n\r\n") << 400 << QString();
        // Heads that parsers read differently (a proxy in front and this server could disagree
        // on the framing) are refused, and at once.
        QTest::newRow("a space before a header's colon")
            << QByteArray("POST /api/v1/user/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "Transfer-Encoding : chunked\r\n\r\n9\r\ncontent=a\r\n0\r\n\r\n")
            << 400 << QString();
        // The head never contains "\r\n\r\n", so a server that only waits for that would hang here
        // instead of answering.
        QTest::newRow("a head ending in bare LF")
            << QByteArray("GET /api/v1/store/categories HTTP/1.1\nHost: 127.0.0.1\n\n") << 400
            << QString();
        // A strict parser sees one Host line with a line feed in its value, a lenient one sees
        // Host and Accept as two headers.
        QTest::newRow("a bare LF inside the head")
            << QByteArray("GET /api/v1/store/categories HTTP/1.1\r\nHost: 127.0.0.1\n"
                          "Accept: */*\r\n\r\n")
            << 400 << QString();
        QTest::newRow("a folded header line")
            << QByteArray("GET /api/v1/store/categories HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          " folded\r\n\r\n")
            << 400 << QString();
        QTest::newRow("a header line without a colon")
            << QByteArray("GET /api/v1/store/categories HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n") << 400
            << QString();
    }
    void hostile()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, httpStatus);
        QFETCH(QString, statusCode);
        // raw() is given the complete request bytes, which formRequest() or a literal has built,
        // so malformed heads can be sent too.
        const auto reply = m_server.raw(request);
        QCOMPARE(reply.httpStatus, httpStatus);
        QCOMPARE(reply.statusCode, statusCode);
        // An ordinary request after each hostile one shows that the server still runs and still
        // answers correctly.
        QCOMPARE(m_server.request("GET", kCategories).statusCode, QStringLiteral("s000005"));
        // Several rows aim at the registration route, and none may leave an account behind. This
        // holds only while no other test creates one on the shared server.
        QVERIFY(m_server.rows(QStringLiteral("SELECT id FROM accounts")).isEmpty());
    }

    // Several requests on one connection. HTTP/1.1 keeps it open unless the client says
    // "Connection: close"; HTTP/1.0 only with "Connection: keep-alive", which the reply
    // repeats. Requests sent at once (pipelined), a body's end and the next head in one
    // packet, and a request sent after the first reply are each answered in order. A kept
    // connection then takes one more request that closes it, which shows it stayed open.
    void keptConnections_data()
    {
        // Each entry of sends is one write to the socket, and statuses lists the replies expected
        // over all writes. An empty connectionHeader means that the header is not checked.
        QTest::addColumn<QList<QByteArray>>("sends");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QByteArray>("connectionHeader");
        const QByteArray get = "GET " + kCategories + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const QByteArray login = "nep=nobody&password=0123456789abcdef0123456789abcdef";
        // A failed login is still HTTP 200, with the reason in the JSON, so the name needs no
        // account behind it.
        const QByteArray put = "PUT /api/v1/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n"
                               "Content-Length: " +
            QByteArray::number(login.size()) + "\r\n\r\n" + login;
        QTest::newRow("two requests sent at once")
            << QList<QByteArray> { get + get } << QList<int> { 200, 200 } << true << QByteArray();
        QTest::newRow("a second request after the first reply")
            << QList<QByteArray> { get, get } << QList<int> { 200, 200 } << true << QByteArray();
        // The server must take exactly the 52 bytes of the login body. One more would eat into the
        // next request line, one less would leave a stray byte before it.
        QTest::newRow("a body's end and the next head together")
            << QList<QByteArray> { put + get } << QList<int> { 200, 200 } << true << QByteArray();
        // The second request follows one that asks for the close, so it must stay unanswered: two
        // requests are sent but one status is expected.
        QTest::newRow("HTTP/1.1 with close") << QList<QByteArray> {
            "GET " + kCategories + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n" + get
        } << QList<int> { 200 } << false << QByteArray("close");
        QTest::newRow("HTTP/1.0") << QList<QByteArray> { "GET " + kCategories +
                                                         " HTTP/1.0\r\n\r\n" + get }
                                  << QList<int> { 200 } << false << QByteArray("close");
        // Sent as "Keep-Alive" and expected in lower case, because the reply's head is lowered
        // before the comparison.
        QTest::newRow("HTTP/1.0 with keep-alive") << QList<QByteArray> {
            "GET " + kCategories + " HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n"
        } << QList<int> { 200 } << true << QByteArray("keep-alive");
        // The request behind the refused one must not be answered either, so 431 is the only
        // status.
        QTest::newRow("a refused request closes")
            << QList<QByteArray> { "GET " + kCategories + "?q=" + QByteArray(70000, 'a') +
                                   " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + get }
            << QList<int> { 431 } << false << QByteArray("close");
    }
    void keptConnections()
    {
        QFETCH(QList<QByteArray>, sends);
        QFETCH(QList<int>, statuses);
        QFETCH(bool, kept);
        QFETCH(QByteArray, connectionHeader);
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_server.port()));
        QVERIFY(socket.waitForConnected(5000));
        QList<QByteArray> heads;
        QByteArray data;
        // Waits for at least one new reply after each write, so that a second write really goes
        // out after the first reply. Replies to requests sent together may still be missing after
        // the loop, and the call below collects them.
        for (const QByteArray &bytes : qAsConst(sends)) {
            socket.write(bytes);
            const int before = heads.size();
            QVERIFY(readReplies(socket, data, heads, before + 1));
        }
        QVERIFY(readReplies(socket, data, heads, statuses.size()));
        // readReplies() may return more heads than asked for, so the exact number is checked
        // apart.
        QCOMPARE(heads.size(), statuses.size());
        for (int i = 0; i < statuses.size(); ++i)
            QVERIFY2(heads.at(i).startsWith("HTTP/1.1 " + QByteArray::number(statuses.at(i))),
                     heads.at(i).constData());
        // The line break in front makes sure that the text is a header of its own and not the end
        // of another one.
        if (!connectionHeader.isEmpty())
            QVERIFY2(heads.last().toLower().contains("\r\nconnection: " + connectionHeader),
                     heads.last().constData());
        if (!kept) {
            QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState,
                                      scaledDeadline(10000));
            // Bytes that arrived before the close can still be read afterwards. Together with what
            // readReplies() left in data they must come to nothing, or the server answered a
            // request it should have dropped.
            socket.waitForReadyRead(0);
            data += socket.readAll();
            QVERIFY2(data.isEmpty(), data.left(200).constData());
            return;
        }
        QVERIFY2(!heads.last().toLower().contains("connection: close"), heads.last().constData());
        // This request asks for the close, so one more head is expected and then the end of the
        // connection.
        socket.write("GET " + kCategories +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QVERIFY(readReplies(socket, data, heads, statuses.size() + 1));
        QVERIFY2(heads.last().startsWith("HTTP/1.1 200"), heads.last().constData());
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState,
                                  scaledDeadline(10000));
    }

    // A kept connection on which no further request begins is closed after the keep-alive
    // time, without a reply; one that sends its next request in time is answered.
    void idleConnectionClosed()
    {
        // A second server, so that its short keep-alive time does not touch the connections of the
        // other tests.
        ZStoreServerFixture server;
        server.shareStoreOf(m_server);
        // Set before start(), since a running process takes no new arguments. A short time lets
        // the idle connection run out well within the deadline below.
        server.setExtraArguments({ QStringLiteral("--keep-alive"), QStringLiteral("1") });
        QVERIFY(server.start());
        QTcpSocket idle;
        QTcpSocket busy;
        for (QTcpSocket *socket : { &idle, &busy }) {
            socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(server.port()));
            QVERIFY(socket->waitForConnected(5000));
        }
        const QByteArray get = "GET " + kCategories + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        QByteArray idleData;
        QByteArray busyData;
        QList<QByteArray> idleHeads;
        QList<QByteArray> busyHeads;
        idle.write(get);
        busy.write(get);
        // The first replies are read in full, so from here on the idle socket is waiting for
        // nothing and its keep-alive time can run out.
        QVERIFY(readReplies(idle, idleData, idleHeads, 1));
        QVERIFY(readReplies(busy, busyData, busyHeads, 1));
        // Goes out right after the first reply, while the connection is still kept.
        busy.write(get);
        QVERIFY(readReplies(busy, busyData, busyHeads, 2));
        QVERIFY2(busyHeads.last().startsWith("HTTP/1.1 200"), busyHeads.last().constData());
        QTRY_COMPARE_WITH_TIMEOUT(idle.state(), QAbstractSocket::UnconnectedState,
                                  scaledDeadline(10000));
        idle.waitForReadyRead(0);
        // The close must come without a reply such as a timeout status, which a client could take
        // for the answer to its next request.
        QVERIFY(idle.readAll().isEmpty());
        QCOMPARE(server.stop(), 0);
    }

    // The request log keeps what a client sent, decoded, with secret values replaced by their
    // length, in paths as in fields; cookies appear by name only.
    void requestLog_data()
    {
        // member names the object in the log line that holds key, and an empty member means the
        // line itself. secret is text that must not occur in the log file, and is empty where the
        // row has none.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("expected");
        QTest::addColumn<QByteArray>("secret");
        const QByteArray old = "0123456789abcdef0123456789abcdef";
        const QByteArray fresh = "fedcba9876543210fedcba9876543210";
        // The fields are split before they are decoded, so %26 and %3D become "&" and "=" inside
        // the value, and "+" becomes a space.
        QTest::newRow("a field with & and =")
            << ZStoreServerFixture::formRequest("POST", "/api/v1/user/feedback",
                                                "title=a%26b%3Dc+d&content=%E4%B8%AD%E6%96%87")
            << "form"
            << "title" << QJsonValue(QStringLiteral("a&b=c d")) << QByteArray();
        QTest::newRow("Chinese text")
            << ZStoreServerFixture::formRequest("POST", "/api/v1/user/feedback",
                                                "content=%E4%B8%AD%E6%96%87")
            << "form"
            << "content" << QJsonValue(QStringLiteral("中文")) << QByteArray();
        // Counts the encoded body: "content=" has 8 bytes, and two characters of three bytes each,
        // written as %XX, add 18, which makes 26.
        QTest::newRow("declared length")
            << ZStoreServerFixture::formRequest("POST", "/api/v1/user/feedback",
                                                "content=%E4%B8%AD%E6%96%87")
            << QString() << "declaredLength" << QJsonValue(26) << QByteArray();
        QTest::newRow("a password in the path")
            << ZStoreServerFixture::formRequest(
                   "PUT", "/api/v1/user/password/" + old + "/" + fresh + "?passwordLevel=2")
            << QString() << "path" << QJsonValue(QStringLiteral("/api/v1/user/password/32/32"))
            << old + fresh;
        // The value 482916 is logged as the number 6, its length, and not as text.
        QTest::newRow("a token in the query")
            << ZStoreServerFixture::formRequest("PUT",
                                                "/api/v1/user/email/a%40example.org?token=482916")
            << "query"
            << "token" << QJsonValue(6) << QByteArray("482916");
        QTest::newRow("a code in the form")
            << ZStoreServerFixture::formRequest("POST", "/api/v1/user/credits/withdraw",
                                                "amount=5&validMa=730155")
            << "form"
            << "validMa" << QJsonValue(6) << QByteArray("730155");
        QTest::newRow("a phone code in a registration")
            << ZStoreServerFixture::formRequest("POST", "/api/v1/user",
                                                "phone=13800000000&password=" + old +
                                                    "&verificationToken=615243")
            << "form"
            << "verificationToken" << QJsonValue(6) << QByteArray("615243");
        // A part is logged as an object with its size and its value. For the secret value both are
        // 32, since the length takes the place of the text.
        QTest::newRow("a new password in a multipart part")
            << multipartRequest("multipart/form-data; boundary=xyz",
                                "--xyz\r\nContent-Disposition: form-data; name=\"newPassword\"\r\n"
                                "\r\n" +
                                    fresh + "\r\n--xyz--\r\n")
            << "multipart"
            << "newPassword" << QJsonValue(QJsonObject { { "size", 32 }, { "value", 32 } })
            << fresh;
        // Only the names are expected, as an array in the order the client sent them.
        QTest::newRow("a cookie")
            << ZStoreServerFixture::formRequest("GET", kCategories, QByteArray(),
                                                "zekra_session=8c1f0e; other=42")
            << QString() << "cookies"
            << QJsonValue(QJsonArray { QStringLiteral("zekra_session"), QStringLiteral("other") })
            << QByteArray("8c1f0e");
    }
    void requestLog()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, member);
        QFETCH(QString, key);
        QFETCH(QJsonValue, expected);
        QFETCH(QByteArray, secret);
        // A reply of some kind is enough, since the request is logged whether or not the route
        // accepts it. Waiting for it also makes this request the last line of the log.
        QVERIFY(m_server.raw(request).httpStatus > 0);
        const QJsonObject line = m_server.requestLog().last();
        const QJsonObject holder = member.isEmpty() ? line : line.value(member).toObject();
        QCOMPARE(holder.value(key), expected);
        // Rows built with multipartRequest() send no User-Agent, and their log line must then read
        // as empty.
        QCOMPARE(line.value(QStringLiteral("userAgent")).toString(),
                 request.contains("User-Agent") ? QStringLiteral("Kestrow 1.0") : QString());
        if (!secret.isEmpty()) {
            // Searches the raw file and not just the parsed line, so a secret logged under another
            // key, or by an earlier request, is found too.
            QFile log(m_server.requestLogPath());
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(!log.readAll().contains(secret));
        }
    }

    // The README's commands, run as written but on a free port, answer the categories route.
    void readmeCommands()
    {
        QFile readme(qEnvironmentVariable("ZEKRA_TEST_SOURCE_DIR") +
                     QStringLiteral("/../README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QString command;
        const QStringList lines = QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'));
        // Takes the last line that begins with the server's path. If there is none, the command
        // stays empty and the check on the port fails.
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("build/bin/zekra-store-server ")))
                command = line;
        }
        QVERIFY(command.contains(QLatin1String("--port 51018")));
        QTemporaryDir folder;
        // "build" in the working folder stands for this build tree.
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/.."),
                            folder.filePath(QStringLiteral("build"))));
        command.replace(QLatin1String("--port 51018"), QLatin1String("--port 0"));
        // "store" does not exist yet in the temporary folder, so the command has to work on a
        // folder that is not there.
        command.replace(QLatin1String("DIR"), folder.filePath(QStringLiteral("store")));
        QProcess process;
        process.setWorkingDirectory(folder.path());
        // exec replaces the shell with the server under the same process id, so the SIGTERM below
        // goes to the server itself.
        process.start(QStringLiteral("/bin/sh"),
                      { QStringLiteral("-c"), QStringLiteral("exec ") + command });
        QVERIFY(process.waitForStarted());
        while (!process.canReadLine() && process.waitForReadyRead(15000)) { }
        const QByteArray first = process.readLine().trimmed();
        QVERIFY2(first.startsWith("listening on 127.0.0.1:"), first.constData());
        const int port = first.mid(first.lastIndexOf(':') + 1).toInt();
        const auto reply =
            ZStoreServerFixture::send(port, ZStoreServerFixture::formRequest("GET", kCategories));
        QCOMPARE(reply.statusCode, QStringLiteral("s000005"));
        // The command as written must also lead to a mail folder below the folder put in for
        // "DIR".
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("store/mail"))).isDir());
        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitCode(), 0);
    }

private:
    // Shared by the tests and restarted in the middle of categoriesAcrossRestart(), so its port
    // must be asked for when needed and not kept.
    ZStoreServerFixture m_server;
};

ZEKRA_TEST_MAIN(TestZStoreServer)
#include "tst_zstoreserver.moc"

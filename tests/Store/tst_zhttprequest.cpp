// The store pages' request object against the store server, read back from its request log:
// the request frame (user agent, UTF-8 body length, encoded values, the account's cookies),
// the queue of requests made while a reply runs, the multipart post, the transfer timeout,
// and the fetch of a dropped web image into the temporary folder.
#include "Store/ZHttpRequest.h"

#include "ZCannedReplyServer.h"
#include "ZStoreServerFixture.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "Store/StoreExport.h"
#include "Store/ZNetHelper.h"
#include "Store/ZNetworkCookieJar.h"
#include "Store/ZUser.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QNetworkCookie>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>

namespace {
const QString kCategories = QStringLiteral("/api/v1/store/categories");
const QString kLogin = QStringLiteral("/api/v1//user/login");
const QString kProfile = QStringLiteral("/api/v1//user/");

QByteArray pngBytes()
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList tempFiles()
{
    return QDir(zekra().tempPath()).entryList(QDir::Files);
}

QString digestOf(const QByteArray &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex());
}

// Waits until the object has no running reply and no waiting request.
bool waitIdle(const ZHttpRequest &request)
{
    return QTest::qWaitFor([&] { return !request.requesting() && request.waitingCount() == 0; },
                           20000);
}
} // namespace

class TestZHttpRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.start());
        QVERIFY(m_core.start());
        QVERIFY(m_peer.start());
        QCOMPARE(netHelper().packageServiceHost(), m_store.url());
    }
    void cleanupTestCase()
    {
        m_core.stop();
        QCOMPARE(m_store.stop(), 0);
    }

    void sentValues_data()
    {
        QTest::addColumn<QString>("nep");
        QTest::newRow("chinese") << QStringLiteral("张三的账号");
        QTest::newRow("ampersand, equals and space") << QStringLiteral("a&b=c d");
        QTest::newRow("plus, percent and slash") << QStringLiteral("1+1%/2");
    }

    // A value goes as one field, decoded by the server as it was given; the body's declared
    // length is its UTF-8 byte count and all of it arrives.
    void sentValues()
    {
        QFETCH(QString, nep);
        ZHttpRequest request;
        const QString content = ZNetHelper::formText(
            { { QStringLiteral("nep"), nep }, { QStringLiteral("password"), digestOf("x") } });
        const int logged = m_store.requestLog().size();
        request.request(netHelper().packageServiceHost(), kLogin, RT_PUT, content);
        QVERIFY(waitIdle(request));
        QVERIFY(request.replyInfo().contains(QLatin1String("s110201")));
        const QList<QJsonObject> log = m_store.requestLog().mid(logged);
        QCOMPARE(log.size(), 1);
        const QJsonObject line = log.first();
        QCOMPARE(line.value("method").toString(), QStringLiteral("PUT"));
        QCOMPARE(line.value("userAgent").toString(), QStringLiteral("Kestrow 1.0"));
        const QJsonObject form = line.value("form").toObject();
        QCOMPARE(form.keys(), (QStringList { "nep", "password" }));
        QCOMPARE(form.value("nep").toString(), nep);
        QCOMPARE(line.value("declaredLength").toInt(), content.toUtf8().size());
        QCOMPARE(line.value("receivedLength").toInt(), content.toUtf8().size());
    }

    // The login cookie goes from the account's jar while the user is logged in; logged out
    // no cookie goes, also from an object that sent it before.
    void accountCookies()
    {
        const QString name = QStringLiteral("carol");
        const QString password = digestOf("secret1");
        QCOMPARE(m_store
                     .request("POST", "/api/v1//user",
                              ZNetHelper::formText({ { "name", name },
                                                     { "email", "carol@example.org" },
                                                     { "password", password },
                                                     { "passwordLevel", "2" } })
                                  .toUtf8())
                     .statusCode,
                 QStringLiteral("s000001"));
        const ZStoreServerFixture::Reply login = m_store.request(
            "PUT", kLogin.toUtf8(),
            ZNetHelper::formText({ { "nep", name }, { "password", password } }).toUtf8());
        QCOMPARE(login.statusCode, QStringLiteral("s000002"));
        const QByteArray token = login.setCookie("zekra_session");
        QVERIFY(!token.isEmpty());
        QNetworkCookie cookie("zekra_session", token);
        cookie.normalize(QUrl(m_store.url() + kLogin));
        user().cookieJar()->setCookies({ cookie });

        ZHttpRequest request;
        const struct
        {
            bool logined;
            QString statusCode;
            QStringList cookies;
        } steps[] = { { true, QStringLiteral("s000004"), { QStringLiteral("zekra_session") } },
                      { false, QStringLiteral("s110001"), {} } };
        for (const auto &step : steps) {
            user().setLogined(step.logined);
            const int logged = m_store.requestLog().size();
            request.request(netHelper().packageServiceHost(), kProfile, RT_GET, QString());
            QVERIFY(waitIdle(request));
            QVERIFY2(request.replyInfo().contains(step.statusCode),
                     qPrintable(request.replyInfo()));
            const QList<QJsonObject> log = m_store.requestLog().mid(logged);
            QCOMPARE(log.size(), 1);
            QCOMPARE(log.first().value("cookies").toVariant().toStringList(), step.cookies);
        }
        user().cookieJar()->setCookies({});
    }

    // Requests made while one runs: sent one after another when it ends, in call order, at
    // most queueMax of them (the oldest dropped), a repeat of the oldest waiting one not again.
    void queue_data()
    {
        QTest::addColumn<int>("queueMax");
        QTest::addColumn<QList<int>>("calls");
        QTest::addColumn<QList<int>>("sent");
        QTest::newRow("three in call order")
            << 5 << QList<int> { 1, 2, 3 } << QList<int> { 1, 2, 3 };
        QTest::newRow("six with room for five")
            << 5 << QList<int> { 1, 2, 3, 4, 5, 6 } << QList<int> { 2, 3, 4, 5, 6 };
        QTest::newRow("repeat of the oldest waiting")
            << 5 << QList<int> { 1, 1, 2 } << QList<int> { 1, 2 };
        QTest::newRow("repeat of a newer waiting")
            << 5 << QList<int> { 1, 2, 2 } << QList<int> { 1, 2, 2 };
        QTest::newRow("queueMax 0") << 0 << QList<int> { 1, 2 } << QList<int> {};
    }

    void queue()
    {
        QFETCH(int, queueMax);
        QFETCH(QList<int>, calls);
        QFETCH(QList<int>, sent);
        ZHttpRequest request;
        request.setQueueMax(queueMax);
        QSignalSpy changes(&request, &ZHttpRequest::replyInfoChanged);
        const QString host = netHelper().packageServiceHost();
        const int logged = m_store.requestLog().size();
        request.request(host, kCategories + QStringLiteral("?n=0"), RT_GET, QString());
        QVERIFY(request.requesting());
        for (int call : qAsConst(calls))
            request.request(host, kCategories + QStringLiteral("?n=%1").arg(call), RT_GET,
                            QString());
        QVERIFY(waitIdle(request));
        QList<int> order;
        for (const QJsonObject &line : m_store.requestLog().mid(logged))
            order.append(line.value("query").toObject().value("n").toString().toInt());
        QCOMPARE(order, QList<int> { 0 } + sent);
        // Every reply is reported, though all carry the same text.
        QCOMPARE(changes.count(), 1 + sent.size());
        QVERIFY(request.replyInfo().contains(QLatin1String("s000005")));
    }

    // A running reply ended by the object itself (queueMax 1 and a new request, or
    // cancelRequest): requestFinished comes without a change of replyInfo, and the waiting
    // request goes out.
    void abortRunning_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("queueMax 1") << false;
        QTest::newRow("cancelRequest") << true;
    }

    void abortRunning()
    {
        QFETCH(bool, cancel);
        ZHttpRequest request;
        request.setReplyInfo(QStringLiteral("earlier"));
        request.setQueueMax(cancel ? 5 : 1);
        QStringList seenAtFinish;
        connect(&request, &ZHttpRequest::requestFinished, this,
                [&] { seenAtFinish.append(request.replyInfo()); });
        const QString host = netHelper().packageServiceHost();
        request.request(host, kCategories + QStringLiteral("?n=0"), RT_GET, QString());
        request.request(host, kCategories + QStringLiteral("?n=1"), RT_GET, QString());
        if (cancel) {
            QCOMPARE(request.waitingCount(), 1);
            request.cancelRequest();
        }
        QCOMPARE(seenAtFinish, QStringList { QStringLiteral("earlier") });
        QCOMPARE(request.replyInfo(), QStringLiteral("earlier"));
        QVERIFY(request.requesting());
        QCOMPARE(request.waitingCount(), 0);
        QVERIFY(waitIdle(request));
        QCOMPARE(seenAtFinish.size(), 2);
        // The abandoned request may still reach the server, on a connection of its own, before
        // or after the waiting one.
        QStringList sentQueries;
        for (const QJsonObject &line : m_store.requestLog())
            sentQueries.append(line.value("query").toObject().value("n").toString());
        QVERIFY2(sentQueries.contains(QStringLiteral("1")), qPrintable(sentQueries.join(',')));
        QVERIFY(request.replyInfo().contains(QLatin1String("s000005")));
    }

    // The multipart post carries one part with the given name and text, and waits like any
    // request while a reply runs.
    void putData()
    {
        ZHttpRequest request;
        const QString host = netHelper().packageServiceHost();
        const int logged = m_store.requestLog().size();
        request.request(host, kCategories, RT_GET, QString());
        request.putData(host, QStringLiteral("/user-operation"), QStringLiteral("{\"使用\":[1,2]}"),
                        QStringLiteral("operation"));
        QCOMPARE(request.waitingCount(), 1);
        QVERIFY(waitIdle(request));
        const QList<QJsonObject> log = m_store.requestLog().mid(logged);
        QCOMPARE(log.size(), 2);
        const QJsonObject line = log.at(1);
        QCOMPARE(line.value("method").toString(), QStringLiteral("POST"));
        QCOMPARE(line.value("userAgent").toString(), QStringLiteral("Kestrow 1.0"));
        const QJsonObject parts = line.value("multipart").toObject();
        QCOMPARE(parts.keys(), QStringList { "operation" });
        QCOMPARE(parts.value("operation").toObject().value("value").toString(),
                 QStringLiteral("{\"使用\":[1,2]}"));
    }

    // A peer that accepts and stays silent ends the request after the transfer timeout, as a
    // failed request: replyInfo reports the failed connection.
    void silentPeerTimesOut()
    {
        m_peer.silent = true;
        m_peer.requests.clear();
        zekra_test::setStoreTransferTimeout(300);
        ZHttpRequest request;
        request.setReplyInfo(QStringLiteral("earlier"));
        QSignalSpy finished(&request, &ZHttpRequest::requestFinished);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Request failed:")));
        request.request(m_peer.url(), QStringLiteral("/slow"), RT_GET, QString());
        QVERIFY(finished.wait(15000));
        zekra_test::setStoreTransferTimeout(0);
        m_peer.silent = false;
        QCOMPARE(m_peer.requests.size(), 1);
        QVERIFY(!request.requesting());
        QCOMPARE(request.replyInfo(), ZHttpRequest::FailureReply);
    }

    void failuresSaySo_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no server")
            << QByteArray("200 OK") << QByteArray() << true << ZHttpRequest::FailureReply;
        QTest::newRow("a page that is no reply")
            << QByteArray("200 OK") << QByteArray("<html>proxy</html>") << false
            << ZHttpRequest::FailureReply;
        QTest::newRow("a cut reply") << QByteArray("200 OK") << QByteArray("{\"statusCode\":\"s00")
                                     << false << ZHttpRequest::FailureReply;
        QTest::newRow("an error page") << QByteArray("502 Bad Gateway") << QByteArray("bad gateway")
                                       << false << ZHttpRequest::FailureReply;
        QTest::newRow("an error status with the server's reply")
            << QByteArray("500 Internal Server Error") << QByteArray("{\"statusCode\":\"s120000\"}")
            << false << QStringLiteral("{\"statusCode\":\"s120000\"}");
    }

    // A request that reaches no server, or gets no reply of the server's, reports the failed
    // connection's code, so the page says so; a reply of the server's goes as it is.
    void failuresSaySo()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        QFETCH(QString, expected);
        QString host = m_peer.url();
        if (refused) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            host = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        }
        m_peer.status = status;
        m_peer.body = body;
        ZHttpRequest request;
        request.setReplyInfo(QStringLiteral("earlier"));
        QSignalSpy changes(&request, &ZHttpRequest::replyInfoChanged);
        changes.clear();
        request.request(host, QStringLiteral("/api/v1/store/packages"), RT_GET, QString());
        QVERIFY(waitIdle(request));
        m_peer.status = "200 OK";
        m_peer.body.clear();
        QCOMPARE(changes.count(), 1);
        QCOMPARE(request.replyInfo(), expected);
    }

    // A redirection is not followed; it is a failed request.
    void redirectionNotFollowed()
    {
        m_peer.requests.clear();
        m_peer.status = "302 Found";
        m_peer.headers = "Location: " + m_peer.url().toUtf8() + "/elsewhere\r\n";
        m_peer.body = "moved";
        ZHttpRequest request;
        request.setReplyInfo(QStringLiteral("earlier"));
        request.request(m_peer.url(), QStringLiteral("/old"), RT_GET, QString());
        QVERIFY(waitIdle(request));
        m_peer.status = "200 OK";
        m_peer.headers.clear();
        QCOMPARE(request.replyInfo(), ZHttpRequest::FailureReply);
        // The wait proves that the redirect is not followed: a second request, had it been made,
        // would reach the peer well within 100 ms, and nothing marks one that is not made.
        QTest::qWait(100);
        QCOMPARE(m_peer.requests.size(), 1);
    }

    void refusedUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("local file") << "file:///etc/x.png";
        QTest::newRow("ftp") << "ftp://127.0.0.1:%1/x.png";
        QTest::newRow("no suffix a writer knows") << "http://127.0.0.1:%1/x.php";
        QTest::newRow("no scheme") << "127.0.0.1/x.png";
    }

    void refusedUrls()
    {
        QFETCH(QString, url);
        m_peer.body = pngBytes();
        m_peer.connections = 0;
        ZHttpRequest request;
        QSignalSpy requesting(&request, &ZHttpRequest::requestingChanged);
        request.downImage(QUrl(url.contains("%1") ? url.arg(m_peer.serverPort()) : url));
        QVERIFY(!request.requesting());
        QCOMPARE(requesting.count(), 0);
        // The wait proves that the refused address is never connected to: a connection would
        // reach the local server well within 50 ms, and nothing marks one that is not made.
        QTest::qWait(50);
        QCOMPARE(m_peer.connections, 0);
    }

    void download_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("saved");
        QTest::newRow("image") << pngBytes() << true;
        QTest::newRow("text named png") << QByteArray("<html>no picture</html>") << false;
        QByteArray huge = pngBytes();
        huge.append(QByteArray(ZHttpRequest::MaxImageBytes, '\0'));
        QTest::newRow("over 50 MiB") << huge << false;
    }

    void download()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, saved);
        m_peer.body = body;
        m_peer.requests.clear();
        const QStringList before = tempFiles();
        ZHttpRequest request;
        request.setReplyInfo(QStringLiteral("earlier"));
        QSignalSpy finished(&request, &ZHttpRequest::requestFinished);
        request.downImage(QUrl(m_peer.url() + QStringLiteral("/dir/photo.png")));
        QVERIFY(request.requesting());
        // A second fetch while one runs is ignored.
        request.downImage(QUrl(m_peer.url() + QStringLiteral("/other.png")));
        QVERIFY(finished.wait(20000));
        QVERIFY(!request.requesting());
        // An image fetch carries neither the store's user agent nor a cookie.
        QCOMPARE(m_peer.requests.size(), 1);
        QVERIFY(!m_peer.requests.first().contains("Kestrow"));
        QVERIFY(!m_peer.requests.first().toLower().contains("cookie:"));
        const QStringList after = tempFiles();
        if (!saved) {
            QCOMPARE(request.replyInfo(), QStringLiteral("earlier"));
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(after.size(), before.size() + 1);
        const QString path = request.replyInfo();
        QVERIFY(path.startsWith(zekra().tempPath()));
        QVERIFY(path.endsWith(QLatin1String(".png")));
        QCOMPARE(QImage(path).size(), QSize(8, 6));
        // Each fetch writes a new file.
        request.downImage(QUrl(m_peer.url() + QStringLiteral("/dir/photo.png")));
        QVERIFY(finished.wait(20000));
        QVERIFY(request.replyInfo() != path);
        QVERIFY(QFile::exists(path));
    }

    // The saved image is named by its time stamp (twelve digits first) and the URL's suffix in
    // lower case; two fetches within one second get two files.
    void imageFileName()
    {
        m_peer.body = pngBytes();
        ZHttpRequest request;
        QSignalSpy finished(&request, &ZHttpRequest::requestFinished);
        QStringList names;
        for (int i = 0; i < 2; ++i) {
            request.downImage(QUrl(m_peer.url() + QStringLiteral("/Photo.JPG")));
            QVERIFY(finished.wait(20000));
            names.append(QFileInfo(request.replyInfo()).fileName());
        }
        for (const QString &name : qAsConst(names))
            QVERIFY2(
                QRegularExpression(QStringLiteral("^\\d{12}[^/]*\\.jpg$")).match(name).hasMatch(),
                qPrintable(name));
        QVERIFY(names.first() != names.last());
    }

private:
    ZStoreServerFixture m_store;
    ZekraCoreFixture m_core;
    ZCannedReplyServer m_peer;
};

ZEKRA_TEST_MAIN(TestZHttpRequest)
#include "tst_zhttprequest.moc"

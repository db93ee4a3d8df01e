// Fetching a dropped web image: only http and https, at most 50 MiB, written to a new file of
// the temporary folder only when the reply decodes as an image.
#include "Store/ZHttpRequest.h"

#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// Answers every connection with one HTTP reply holding the given body.
class OneReplyServer : public QTcpServer
{
public:
    QByteArray body;
    int connections = 0;

protected:
    void incomingConnection(qintptr handle) override
    {
        ++connections;
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                          "Connection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n");
            socket->write(body);
            socket->disconnectFromHost();
        });
    }
};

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
} // namespace

class TestZHttpRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.start());
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }
    void cleanupTestCase() { m_core.stop(); }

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
        m_server.body = pngBytes();
        m_server.connections = 0;
        ZHttpRequest request;
        QSignalSpy requesting(&request, &ZHttpRequest::requestingChanged);
        request.downImage(QUrl(url.contains("%1") ? url.arg(m_server.serverPort()) : url));
        QVERIFY(!request.requesting());
        QCOMPARE(requesting.count(), 0);
        // A connection, which must not come, would reach the server within this time.
        QTest::qWait(50);
        QCOMPARE(m_server.connections, 0);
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
        m_server.body = body;
        const QStringList before = tempFiles();
        ZHttpRequest request;
        request.setReplyInfo(QStringLiteral("earlier"));
        QSignalSpy finished(&request, &ZHttpRequest::requestFinished);
        request.downImage(
            QUrl(QStringLiteral("http://127.0.0.1:%1/dir/photo.png").arg(m_server.serverPort())));
        QVERIFY(request.requesting());
        // A second fetch while one runs is ignored.
        request.downImage(
            QUrl(QStringLiteral("http://127.0.0.1:%1/other.png").arg(m_server.serverPort())));
        QVERIFY(finished.wait(20000));
        QVERIFY(!request.requesting());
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
        request.downImage(
            QUrl(QStringLiteral("http://127.0.0.1:%1/dir/photo.png").arg(m_server.serverPort())));
        QVERIFY(finished.wait(20000));
        QVERIFY(request.replyInfo() != path);
        QVERIFY(QFile::exists(path));
    }

private:
    ZekraCoreFixture m_core;
    OneReplyServer m_server;
};

ZEKRA_TEST_MAIN(TestZHttpRequest)
#include "tst_zhttprequest.moc"

// Hostile peers of the desktop's link: raw sockets that keep silent, present a wrong token,
// send before presenting it or break the framing. Each is closed with nothing taken, and the
// real mobile terminal links afterwards.
#include "ZekraTestMain.h"

#include "mobile/ZTmClient.h"
#include "mobile/ZTmConnector.h"
#include "mobile/ZTmPairing.h"
#include "mobile/ZTmServer.h"

#include <QSettings>
#include <QTcpSocket>
#include <QtEndian>

namespace {

class RecordingServer : public ZTmServer
{
public:
    int received = 0;

protected:
    void onRecieve(const char *, const QByteArray &) override { ++received; }
};

QByteArray frameStart(qint16 type, int size, quint32 field)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<qint16>(type, bytes.data());
    qToBigEndian<quint16>(quint16(size), bytes.data() + 2);
    qToBigEndian<quint32>(field, bytes.data() + 4);
    return bytes;
}

QByteArray header(qint64 total)
{
    return frameStart(0, 8, quint32(total));
}

QByteArray dataFrame(qint16 type, const QByteArray &payload)
{
    return frameStart(type, 8 + payload.size(), quint32(payload.size())) + payload;
}

QByteArray framed(const QByteArray &message)
{
    return header(message.size()) + dataFrame(2, message);
}

QByteArray tokenOf(const QString &pairingText)
{
    QString address;
    quint16 port = 0;
    QByteArray token;
    ZTmPairing::parsePairingText(pairingText, &address, &port, &token);
    return token;
}

QByteArray hello(const QByteArray &hexToken)
{
    return framed("ZEKRA_TM_Hello:" + hexToken + "\nraw peer");
}

// The token's placeholder in the rows: replaced by the session's token in hex.
const QByteArray kToken = QByteArrayLiteral("<token>");

} // namespace

class TestZTmHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void peerIsClosed_data();
    void peerIsClosed();
    void secondPeerIsClosed_data();
    void secondPeerIsClosed();
    void peerVanishesMidMessage();
    void quitWhileLinked();

private:
    bool pairRealClient(RecordingServer &server, const QString &pairingText);
};

void TestZTmHostile::initTestCase()
{
    QSettings(QStringLiteral("Zekra"), QStringLiteral("Kestrow"))
        .setValue(QStringLiteral("link/port"), 0);
    qputenv("ZEKRA_LINK_ADDRESS", "127.0.0.1");
}

bool TestZTmHostile::pairRealClient(RecordingServer &server, const QString &pairingText)
{
    ZTmClient client;
    client.setLinkTimeout(10000);
    if (!client.linkText(pairingText))
        return false;
    if (!QTest::qWaitFor([&] { return client.state() == ZTmTerminal::Linked; }, 5000))
        return false;
    const bool linked = server.state() == ZTmTerminal::Linked;
    server.stop();
    return linked;
}

void TestZTmHostile::peerIsClosed_data()
{
    QTest::addColumn<bool>("afterHello");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray hostile = "ZEKRA_TM_Hello:" + kToken + "\n" + QByteArray(2000, 'x');
    // Before the hello: the session goes on with the same code.
    QTest::newRow("silent") << false << QByteArray();
    QTest::newRow("wrong token") << false << hello(QByteArray(32, '0'));
    QTest::newRow("empty token") << false << hello(QByteArray());
    QTest::newRow("token without name line") << false << framed("ZEKRA_TM_Hello:" + kToken);
    QTest::newRow("command first") << false << framed("AddImage:x") + hello(kToken);
    QTest::newRow("header of 2 KiB first") << false << header(2048);
    QTest::newRow("header of a long hello") << false << header(hostile.size());
    QTest::newRow("link server text") << false << QByteArray("ZEKRA_TM_LINK_SERVERphone");
    QTest::newRow("start text") << false << QByteArray("ZEKRA_TM_START");
    QTest::newRow("stop text") << false << QByteArray("ZEKRA_TM_STOP");
    QTest::newRow("other raw text") << false << QByteArray("Zebra");

    // After the hello: the link ends.
    const QByteArray head = header(100);
    QTest::newRow("size 0") << true << head + frameStart(1, 0, 0);
    QTest::newRow("size 3") << true << head + frameStart(1, 3, 0);
    QTest::newRow("size 7") << true << head + frameStart(1, 7, 0);
    QTest::newRow("size 4105") << true << head + frameStart(1, 4105, 4097);
    QTest::newRow("header of size 12") << true << frameStart(0, 12, 100);
    QTest::newRow("total 0") << true << header(0);
    QTest::newRow("total -1") << true << header(-1);
    QTest::newRow("total over the cap") << true << header(qint64(ZTmConnector::kMaxMessage) + 1);
    QTest::newRow("data without header") << true << dataFrame(2, "A:bcd");
    QTest::newRow("past the total") << true << header(5) + frameStart(2, 8 + 6, 6);
    QTest::newRow("length not size - 8") << true << header(100) + frameStart(1, 4104, 4095);
    QTest::newRow("last frame short") << true << header(10) + dataFrame(2, "A:bcd");
    QTest::newRow("more frame ending the message") << true << header(5) + dataFrame(1, "A:bcd");
    QTest::newRow("type 3") << true << header(5) + frameStart(3, 13, 5);
    QTest::newRow("type -1") << true << frameStart(-1, 8, 0);
    QTest::newRow("no colon") << true << framed("ABCDEF");
    QTest::newRow("colon first") << true << framed(":data");
    QTest::newRow("name of 128 bytes") << true << framed(QByteArray(128, 'A') + ":x");
    QTest::newRow("link server text after hello")
        << true << QByteArray("ZEKRA_TM_LINK_SERVERphone");
    QTest::newRow("start text after hello") << true << QByteArray("ZEKRA_TM_START");
}

void TestZTmHostile::peerIsClosed()
{
    QFETCH(bool, afterHello);
    QFETCH(QByteArray, bytes);

    RecordingServer server;
    // Only the silent peer may be closed by the hello timeout; the others must be judged on
    // what they send.
    server.setHelloTimeout(bytes.isEmpty() ? 300 : 60000);
    server.start();
    const QString pairingText = server.pairingText();
    const QByteArray token = tokenOf(pairingText).toHex();
    bytes.replace(kToken, token);

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, quint16(server.port()));
    QVERIFY(peer.waitForConnected(5000));
    if (afterHello) {
        peer.write(hello(token));
        // The desktop answers with the start text and its name.
        const QByteArray answer = "ZEKRA_TM_START" +
            framed("ZEKRA_TM_DesktopName:" + server.localName().left(64).toUtf8());
        QTRY_COMPARE(peer.bytesAvailable(), qint64(answer.size()));
        QCOMPARE(peer.readAll(), answer);
        QCOMPARE(server.state(), int(ZTmTerminal::Linked));
    }
    if (!bytes.isEmpty())
        peer.write(bytes);
    QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QAbstractSocket::UnconnectedState, 5000);
    QCOMPARE(server.received, 0);

    if (afterHello) {
        QCOMPARE(server.state(), int(ZTmTerminal::Idle));
        QCOMPARE(server.remoteName(), QString());
        server.start();
        QVERIFY(server.pairingText() != pairingText);
    } else {
        QCOMPARE(server.state(), int(ZTmTerminal::Waiting));
        QCOMPARE(server.pairingText(), pairingText);
    }
    QVERIFY(pairRealClient(server, server.pairingText()));
}

void TestZTmHostile::secondPeerIsClosed_data()
{
    QTest::addColumn<bool>("firstLinked");
    QTest::newRow("while one is linked") << true;
    QTest::newRow("while one says hello") << false;
}

void TestZTmHostile::secondPeerIsClosed()
{
    QFETCH(bool, firstLinked);
    RecordingServer server;
    server.start();
    const QByteArray token = tokenOf(server.pairingText()).toHex();

    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, quint16(server.port()));
    QVERIFY(first.waitForConnected(5000));
    if (firstLinked) {
        first.write(hello(token));
        QTRY_COMPARE(server.state(), int(ZTmTerminal::Linked));
    } else {
        // Half a hello: the peer is still presenting its token.
        first.write(hello(token).left(10));
    }
    // The server holds the first peer (a socket of its listening server) before the second
    // one connects.
    QTRY_VERIFY(!server.connector()->findChildren<QTcpSocket *>().isEmpty());

    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, quint16(server.port()));
    second.waitForConnected(5000);
    second.write(hello(token));
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QAbstractSocket::UnconnectedState, 5000);

    // The first peer goes on as before.
    if (!firstLinked)
        first.write(hello(token).mid(10));
    QTRY_COMPARE(server.state(), int(ZTmTerminal::Linked));
    QCOMPARE(first.state(), QAbstractSocket::ConnectedState);
    first.write(framed("Color:#00ff00"));
    QTRY_COMPARE(server.received, 1);
    server.stop();
    QTRY_COMPARE(first.state(), QAbstractSocket::UnconnectedState);
}

// A linked peer that goes away in the middle of a message: the link ends, nothing of the half
// message is dispatched, and the next session takes the real client.
void TestZTmHostile::peerVanishesMidMessage()
{
    RecordingServer server;
    server.start();
    const QByteArray token = tokenOf(server.pairingText()).toHex();
    auto *peer = new QTcpSocket;
    peer->connectToHost(QHostAddress::LocalHost, quint16(server.port()));
    QVERIFY(peer->waitForConnected(5000));
    peer->write(hello(token));
    QTRY_COMPARE(server.state(), int(ZTmTerminal::Linked));
    peer->write(header(10000) + dataFrame(1, QByteArray(4096, 'x')));
    QTRY_VERIFY(server.progress() > 0.0);
    peer->abort();
    delete peer;
    QTRY_COMPARE(server.state(), int(ZTmTerminal::Idle));
    QCOMPARE(server.received, 0);
    server.start();
    QVERIFY(pairRealClient(server, server.pairingText()));
}

// The program quits while a phone is linked: the desktop's terminal goes with its connection,
// and the phone sees the link end.
void TestZTmHostile::quitWhileLinked()
{
    auto *server = new RecordingServer;
    server->start();
    ZTmClient client;
    client.setLinkTimeout(10000);
    QVERIFY(client.linkText(server->pairingText()));
    QTRY_COMPARE(client.state(), int(ZTmTerminal::Linked));
    QTRY_COMPARE(server->state(), int(ZTmTerminal::Linked));
    server->stop();
    delete server;
    QTRY_COMPARE(client.state(), int(ZTmTerminal::Idle));
}

ZEKRA_TEST_MAIN(TestZTmHostile)
#include "tst_ztmhostile.moc"

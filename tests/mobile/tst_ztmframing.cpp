// Framing of link messages: how a message is cut into frames and how received bytes, split
// or merged in any way, become whole messages; control texts between frames.
#include "ZekraTestMain.h"

#include "mobile/ZTmClient.h"
#include "mobile/ZTmConnector.h"
#include "mobile/ZTmPairing.h"
#include "mobile/ZTmServer.h"

#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

namespace {

using Received = QList<QPair<QByteArray, QByteArray>>;

// A transport without a network: records what the terminal writes and the control texts it
// reads.
class FakeConnector : public ZTmConnector
{
public:
    bool start(const QString &) override { return true; }
    void stop() override { }
    void write(const char *data, int size) override { writes.append(QByteArray(data, size)); }
    using ZTmConnector::receive;

    QList<QByteArray> writes;
    QStringList controls;

protected:
    bool onControl(Control control) override
    {
        controls.append(control == Control::Stop ? QStringLiteral("stop")
                                                 : QStringLiteral("start"));
        return true;
    }
};

// The constructors are inherited, so one template serves the bare terminal, which takes a
// connector, as well as the server and client, which are built without arguments. The override
// does not call the base version; it only stores the command and data, in order of arrival.
template <typename Terminal> class Recording : public Terminal
{
public:
    using Terminal::Terminal;
    Received received;

protected:
    void onRecieve(const char *command, const QByteArray &data) override
    {
        received.append({ QByteArray(command), data });
    }
};

// Builds the 8 bytes that open each frame, all big-endian: a 2-byte type, a 2-byte frame size that
// counts these 8 bytes too, and a 4-byte field. The field holds the whole message length in a type
// 0 frame and the payload length in types 1 and 2. The size is narrowed to 16 bits, which is ample
// for the largest frame used here, 8 + 4096 = 4104.
QByteArray frameStart(qint16 type, int size, quint32 field)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<qint16>(type, bytes.data());
    qToBigEndian<quint16>(quint16(size), bytes.data() + 2);
    qToBigEndian<quint32>(field, bytes.data() + 4);
    return bytes;
}

// The frames of one message, written out independently of the connector.
QByteArray framed(const QByteArray &message)
{
    // The opening frame has no payload, so its size is 8. A message of 10000 bytes then gives
    // payloads of 4096, 4096 and 1808 with types 1, 1 and 2.
    QByteArray bytes = frameStart(0, 8, quint32(message.size()));
    for (int offset = 0; offset < message.size(); offset += 4096) {
        const int n = qMin(4096, message.size() - offset);
        // This also holds when the message is an exact multiple of 4096, so no empty closing frame
        // follows.
        const bool last = offset + n == message.size();
        bytes += frameStart(last ? 2 : 1, 8 + n, quint32(n)) + message.mid(offset, n);
    }
    return bytes;
}

// Adding i / 251 stops the bytes from repeating every 256 positions: byte 0 is 0 and byte 4096 is
// 16. A 4096-byte block that is lost, doubled or swapped therefore shows up in a comparison. The
// pattern also contains colons, the first at index 118, so large messages check that only the
// first colon ends the command.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

} // namespace

class TestZTmFraming : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sendFrames_data();
    void sendFrames();
    void receiveSplitAndMerged_data();
    void receiveSplitAndMerged();
    void messagesAndControlsInOneRead();
    void desktopStopRightAfterFrame();
    void mobileMessageWithStart();
};

// Qt Test runs this before the other test functions, so both values are set before a server is
// started.
void TestZTmFraming::initTestCase()
{
    QSettings(QStringLiteral("Zekra"), QStringLiteral("Kestrow"))
        .setValue(QStringLiteral("link/port"), 0);
    qputenv("ZEKRA_LINK_ADDRESS", "127.0.0.1");
}

void TestZTmFraming::sendFrames_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("payloads");
    QTest::addColumn<QList<int>>("types");
    // Whole percents, rounded down, one for each progress signal. With 10000 bytes, 4096 sent
    // gives 40, 8192 gives 81, the end gives 100, and a reset to 0 follows. A message that fits in
    // one frame is expected to signal nothing.
    QTest::addColumn<QList<int>>("percents");

    QTest::newRow("10000 bytes") << 10000 << QList<int> { 4096, 4096, 1808 }
                                 << QList<int> { 1, 1, 2 } << QList<int> { 40, 81, 100, 0 };
    QTest::newRow("4096 bytes") << 4096 << QList<int> { 4096 } << QList<int> { 2 } << QList<int> {};
    QTest::newRow("4097 bytes") << 4097 << QList<int> { 4096, 1 } << QList<int> { 1, 2 }
                                << QList<int> { 99, 100, 0 };
    QTest::newRow("command only") << 2 << QList<int> { 2 } << QList<int> { 2 } << QList<int> {};
}

void TestZTmFraming::sendFrames()
{
    QFETCH(int, size);
    QFETCH(QList<int>, payloads);
    QFETCH(QList<int>, types);
    QFETCH(QList<int>, percents);

    auto *connector = new FakeConnector;
    ZTmTerminal terminal(connector);
    QList<int> seen;
    connect(&terminal, &ZTmTerminal::progressChanged, this,
            [&] { seen.append(int(terminal.progress() * 100)); });
    // The size column counts the whole message, and "C:" takes two bytes of it. The "command only"
    // row therefore sends empty data.
    const QByteArray data = pattern(size - 2);
    terminal.send("C", data);

    // Joining the writes keeps the test independent of how the terminal spreads the frames over
    // its write calls.
    const QByteArray bytes = connector->writes.join();
    QCOMPARE(bytes.left(8), frameStart(0, 8, quint32(size)));
    QByteArray joined;
    int offset = 8;
    for (int i = 0; i < payloads.size(); ++i) {
        QCOMPARE(bytes.mid(offset, 8),
                 frameStart(qint16(types.at(i)), 8 + payloads.at(i), quint32(payloads.at(i))));
        joined += bytes.mid(offset + 8, payloads.at(i));
        offset += 8 + payloads.at(i);
    }
    // Proves that nothing follows the last expected frame.
    QCOMPARE(offset, bytes.size());
    QCOMPARE(joined, "C:" + data);
    QCOMPARE(seen, percents);
    QCOMPARE(terminal.progress(), 0.0);
}

void TestZTmFraming::receiveSplitAndMerged_data()
{
    QTest::addColumn<QByteArray>("message");
    // Bytes passed to each receive call; 0 passes everything at once. With 4097 the cuts fall
    // inside payloads: the first ends 15 bytes before the end of the first data frame, which stops
    // at byte 4112.
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("data");

    const QByteArray big = pattern(10000);
    QTest::newRow("one read") << "Image:" + big << 0 << QByteArray("Image") << big;
    QTest::newRow("byte by byte") << "Image:" + big << 1 << QByteArray("Image") << big;
    QTest::newRow("reads of 4097") << "Image:" + big << 4097 << QByteArray("Image") << big;
    QTest::newRow("empty data") << QByteArray("AB:") << 3 << QByteArray("AB") << QByteArray();
    QTest::newRow("colons in data")
        << QByteArray("A:B:C") << 5 << QByteArray("A") << QByteArray("B:C");
}

void TestZTmFraming::receiveSplitAndMerged()
{
    QFETCH(QByteArray, message);
    QFETCH(int, chunk);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, data);

    auto *connector = new FakeConnector;
    Recording<ZTmTerminal> terminal(connector);
    QList<int> seen;
    connect(&terminal, &ZTmTerminal::progressChanged, this,
            [&] { seen.append(int(terminal.progress() * 100)); });
    const QByteArray bytes = framed(message);
    const int step = chunk > 0 ? chunk : bytes.size();
    for (int offset = 0; offset < bytes.size(); offset += step)
        QVERIFY(connector->receive(bytes.constData() + offset, qMin(step, bytes.size() - offset)));

    QCOMPARE(terminal.received, (Received { { command, data } }));
    QCOMPARE(terminal.progress(), 0.0);
    // Only messages of more than one frame must report progress. For shorter ones the list may be
    // empty, and last() must not be called on an empty list.
    if (message.size() > 4096)
        QCOMPARE(seen.last(), 0);
}

void TestZTmFraming::messagesAndControlsInOneRead()
{
    auto *connector = new FakeConnector;
    Recording<ZTmTerminal> terminal(connector);
    const QByteArray third = framed("Third:" + pattern(5000));
    // Two whole messages, a control text between frames, and the start of a third message
    // cut inside a frame, then the control text cut in two.
    const QByteArray first =
        framed("First:1") + framed("Second:" + pattern(4100)) + "ZEKRA_TM_STOP" + third.left(3000);
    QVERIFY(connector->receive(first.constData(), first.size()));
    QCOMPARE(terminal.received.size(), 2);
    QCOMPARE(terminal.received.at(1).second, pattern(4100));
    QCOMPARE(connector->controls, QStringList { "stop" });

    // "ZEKRA_TM_ST" begins both control texts, so the connector cannot choose between them until
    // the next bytes arrive and has to keep these 11 until then.
    const QByteArray rest = third.mid(3000) + "ZEKRA_TM_ST";
    QVERIFY(connector->receive(rest.constData(), rest.size()));
    QCOMPARE(terminal.received.size(), 3);
    QCOMPARE(terminal.received.at(2), qMakePair(QByteArray("Third"), pattern(5000)));
    QVERIFY(connector->receive("ART", 3));
    QCOMPARE(connector->controls, (QStringList { "stop", "start" }));
}

// A desktop linked with a peer that sends a message and "ZEKRA_TM_STOP" in one write takes
// the message and then ends the link.
void TestZTmFraming::desktopStopRightAfterFrame()
{
    Recording<ZTmServer> server;
    server.start();
    QCOMPARE(server.state(), int(ZTmTerminal::Waiting));
    QString address;
    quint16 port = 0;
    QByteArray token;
    // The port and token are known only once the server is waiting, so they are read from its
    // pairing text instead of being fixed here.
    QVERIFY(ZTmPairing::parsePairingText(server.pairingText(), &address, &port, &token));

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(peer.waitForConnected(5000));
    peer.write(framed("ZEKRA_TM_Hello:" + token.toHex() + "\nraw"));
    // The QTRY macros run the event loop while they wait, which the sockets need in order to
    // deliver data.
    QTRY_COMPARE(server.state(), int(ZTmTerminal::Linked));
    // The desktop answers with the start text and its name.
    const QByteArray answer =
        "ZEKRA_TM_START" + framed("ZEKRA_TM_DesktopName:" + server.localName().left(64).toUtf8());
    QTRY_COMPARE(peer.bytesAvailable(), qint64(answer.size()));
    QCOMPARE(peer.readAll(), answer);
    peer.write(framed("Color:#ff0000") + "ZEKRA_TM_STOP");
    QTRY_COMPARE(server.state(), int(ZTmTerminal::Idle));
    // The hello message must not show up here: it is used up by the link itself and does not reach
    // onRecieve.
    QCOMPARE(server.received, (Received { { "Color", "#ff0000" } }));
    QCOMPARE(server.remoteName(), QString());
    QTRY_COMPARE(peer.state(), QAbstractSocket::UnconnectedState);
    server.stop();
}

// On the mobile, a message the desktop sends in the same write as "ZEKRA_TM_START" is taken.
void TestZTmFraming::mobileMessageWithStart()
{
    QTcpServer desktop;
    QVERIFY(desktop.listen(QHostAddress::LocalHost));
    const QByteArray token = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    Recording<ZTmClient> client;
    // The name has to be set before linkText, because the hello message checked below carries it.
    client.setLocalName(QStringLiteral("phone"));
    client.setLinkTimeout(10000);
    QVERIFY(client.linkText(
        ZTmPairing::pairingText(QStringLiteral("127.0.0.1"), desktop.serverPort(), token)));
    QCOMPARE(client.state(), int(ZTmTerminal::Waiting));
    QTRY_VERIFY(desktop.hasPendingConnections());
    QTcpSocket *mobile = desktop.nextPendingConnection();
    const QByteArray hello = framed("ZEKRA_TM_Hello:" + token.toHex() + "\nphone");
    QTRY_COMPARE(mobile->bytesAvailable(), qint64(hello.size()));
    // Reading the hello empties the buffer, so the byte count after stop() covers the stop text
    // alone.
    QCOMPARE(mobile->readAll(), hello);
    mobile->write("ZEKRA_TM_START" + framed("DocumentNameChanged:plan.zk"));
    QTRY_COMPARE(client.state(), int(ZTmTerminal::Linked));
    QTRY_COMPARE(client.received.size(), 1);
    QCOMPARE(client.received.first(),
             qMakePair(QByteArray("DocumentNameChanged"), QByteArray("plan.zk")));
    client.stop();
    // 13 is the length of "ZEKRA_TM_STOP", which is sent bare, without a frame around it.
    QTRY_COMPARE(mobile->bytesAvailable(), qint64(13));
    QCOMPARE(mobile->readAll(), QByteArray("ZEKRA_TM_STOP"));
}

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same unit.
ZEKRA_TEST_MAIN(TestZTmFraming)
#include "tst_ztmframing.moc"

// The link terminals: password rules, start and stop with their signals, link sessions and
// their pairing codes, temporary files, and the real mobile terminal pairing with the desktop.
#include "ZekraTestMain.h"

#include "mobile/ZQrDecoder.h"
#include "mobile/ZTmClient.h"
#include "mobile/ZTmServer.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Writes the stored setting that gives a server its port; 0 lets the system choose. The setting
// outlives a test, so a test that changes it puts 0 back.
void setLinkPort(int port)
{
    QSettings(QStringLiteral("Zekra"), QStringLiteral("Kestrow"))
        .setValue(QStringLiteral("link/port"), port);
}

// A port nothing listens on.
quint16 freePort()
{
    // Listening on port 0 makes the system pick a free number. The probe closes when the function
    // returns, so the number comes back unbound.
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

// Blocks for at most 3 seconds. The system completes a TCP connection for a listening socket by
// itself, so this works although the server lives in the same thread and its event loop does not
// run meanwhile. The socket is dropped on return.
bool canConnect(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(3000);
}

// Every signal of the terminal, in the order they come.
class SignalLog : public QObject
{
public:
    explicit SignalLog(ZTmTerminal *terminal)
    {
        // metaObject() is that of the real class, so signals added by a subclass are logged too.
        // Starting at the method offset of ZTmTerminal leaves out those of QObject, such as
        // destroyed().
        const QMetaObject *meta = terminal->metaObject();
        for (int i = ZTmTerminal::staticMetaObject.methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // The "2" is the mark that the SIGNAL() macro puts before a signature; QSignalSpy
            // expects its text in that form. Finding the signals this way covers a new one without
            // a change here.
            m_spies.append(new QSignalSpy(terminal, ("2" + method.methodSignature()).constData()));
            // Both lists grow together, so an index in one belongs to the same signal in the
            // other.
            m_names.append(method.name());
        }
        // Order of arrival, for the signals that must come in order.
        connect(terminal, &ZTmTerminal::connectResultChanged, this,
                [this] { order.append("connectResultChanged"); });
        // Each spy counts only its own signal, so the sequence between these two needs a shared
        // list. Having this object as context ends the connections when the log goes before the
        // terminal.
        connect(terminal, &ZTmTerminal::stateChanged, this,
                [this] { order.append("stateChanged"); });
    }
    // The spies have no parent and belong to this log.
    ~SignalLog() override { qDeleteAll(m_spies); }
    // The signals emitted since the last clear, with their counts.
    QStringList emitted() const
    {
        // Entries look like "connectResultChangedx1" and stand in the order of declaration, not of
        // arrival. A silent signal gives no entry, so an empty list means that nothing was
        // emitted.
        QStringList names;
        for (int i = 0; i < m_spies.size(); ++i) {
            if (m_spies.at(i)->count() > 0)
                names.append(m_names.at(i) + "x" + QString::number(m_spies.at(i)->count()));
        }
        return names;
    }
    void clear()
    {
        for (QSignalSpy *spy : m_spies)
            spy->clear();
        order.clear();
    }
    QStringList order;

private:
    QList<QSignalSpy *> m_spies;
    QList<QByteArray> m_names;
};

} // namespace

// Server and client are real and talk over loopback TCP in one thread. Nothing arrives until the
// event loop runs, so results that cross the connection are awaited with QTRY_COMPARE, while
// QCOMPARE is for what a call has settled by itself.
class TestZTmTerminal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void password_data();
    void password();
    void startAndStopSignals();
    void failedListenStaysIdle();
    void listensOnlyWhileStarted();
    void createTempFilePath();
    void pairingCodePerSession();
    void finishedLinkStartsNewSession();
    void clientPairsWithCutName();
};

void TestZTmTerminal::initTestCase()
{
    // Both settings hold for all tests below: each server gets a free port, and the pairing texts
    // lead the client back to this machine.
    setLinkPort(0);
    qputenv("ZEKRA_LINK_ADDRESS", "127.0.0.1");
}

void TestZTmTerminal::password_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("notified");

    QTest::newRow("four digits") << "1234"
                                 << "1234" << 1;
    // Setting the value it already has succeeds silently: no change, no signal.
    QTest::newRow("same value") << "8146"
                                << "8146" << 0;
    // A refused value leaves the old password in place and emits nothing; the three rows after
    // this one expect the same.
    QTest::newRow("a letter") << "12a4"
                              << "8146" << 0;
    QTest::newRow("three digits") << "123"
                                  << "8146" << 0;
    QTest::newRow("five digits") << "12345"
                                 << "8146" << 0;
    QTest::newRow("empty") << ""
                           << "8146" << 0;
    // The rule is about number characters, not ASCII digits: four Arabic-Indic digits pass and are
    // kept as typed, not turned into 1234.
    QTest::newRow("other number characters")
        << QString::fromUtf8("١٢٣٤") << QString::fromUtf8("١٢٣٤") << 1;
}

void TestZTmTerminal::password()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(int, notified);
    ZTmServer server;
    // A new server starts with this password, and the rows for refused values rely on it.
    QCOMPARE(server.password(), QStringLiteral("8146"));
    QSignalSpy spy(&server, &ZTmTerminal::passwordChanged);
    server.setPassword(value);
    QCOMPARE(server.password(), expected);
    QCOMPARE(spy.count(), notified);
}

void TestZTmTerminal::startAndStopSignals()
{
    ZTmServer server;
    ZTmTerminal bare;
    SignalLog log(&server);
    SignalLog bareLog(&bare);

    // Stopping an idle server is silent, and the base class does nothing on start or stop: it
    // stays Idle without a signal.
    server.stop();
    bare.start();
    bare.stop();
    QCOMPARE(log.emitted(), QStringList());
    QCOMPARE(bareLog.emitted(), QStringList());
    QCOMPARE(bare.state(), int(ZTmTerminal::Idle));

    server.start();
    QCOMPARE(server.state(), int(ZTmTerminal::Waiting));
    // The result is announced before the state, and each exactly once; listeners may rely on that
    // order.
    QCOMPARE(log.order, (QStringList { "connectResultChanged", "stateChanged" }));
    // The setting is 0 here, so this is the port really in use.
    QVERIFY(server.port() > 0);
    QVERIFY(server.pairingText().startsWith("ZEKRA_TM_ADDRESS127.0.0.1:"));
    QCOMPARE(server.connectResult(), QString());
    log.clear();
    // A second start while Waiting has no effect, which lets callers start without asking for the
    // state first.
    server.start();
    QCOMPARE(log.emitted(), QStringList());

    server.stop();
    QCOMPARE(server.state(), int(ZTmTerminal::Idle));
    QCOMPARE(log.order, (QStringList { "connectResultChanged", "stateChanged" }));
    QCOMPARE(server.port(), 0);
    QCOMPARE(server.pairingText(), QString());
    log.clear();
    server.stop();
    QCOMPARE(log.emitted(), QStringList());
}

void TestZTmTerminal::failedListenStaysIdle()
{
    // Holds a port for real, on all addresses, so that the server's own attempt to listen has to
    // fail.
    QTcpServer blocker;
    QVERIFY(blocker.listen(QHostAddress::Any, 0));
    setLinkPort(blocker.serverPort());
    ZTmServer server;
    SignalLog log(&server);
    server.start();
    // Put back right after the start and before the checks, because a failing check leaves the
    // function and the taken port would stay stored for the tests that follow.
    setLinkPort(0);
    QCOMPARE(server.state(), int(ZTmTerminal::Idle));
    // Only the start of the message is compared; the part after the bracket is left open.
    QVERIFY2(server.connectResult().startsWith(QStringLiteral("端口已被占用（")),
             qPrintable(server.connectResult()));
    // The failure is told through the result alone. The state never left Idle, so stateChanged
    // must not appear.
    QCOMPARE(log.emitted(), QStringList { "connectResultChangedx1" });
    QCOMPARE(server.port(), 0);
    QCOMPARE(server.pairingText(), QString());

    // Once the port is free the same terminal starts.
    blocker.close();
    server.start();
    QCOMPARE(server.state(), int(ZTmTerminal::Waiting));
    // A successful start also clears the message of the failed one.
    QCOMPARE(server.connectResult(), QString());
}

void TestZTmTerminal::listensOnlyWhileStarted()
{
    // A fixed number is needed here, as the port has to be tried before the server runs and could
    // tell its own.
    const quint16 port = freePort();
    setLinkPort(port);
    ZTmServer server;
    QVERIFY(!canConnect(port));
    server.start();
    setLinkPort(0);
    QCOMPARE(server.port(), int(port));
    QVERIFY(canConnect(port));
    server.stop();
    QVERIFY(!canConnect(port));
}

void TestZTmTerminal::createTempFilePath()
{
    ZTmServer server;
    // The call creates the file and does not just make up a name. The empty file reserves the
    // path, so a second call with the same ending gives another one.
    const QString first = server.createTempFilePath(QStringLiteral(".jpg"));
    const QString second = server.createTempFilePath(QStringLiteral(".jpg"));
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);
    for (const QString &path : { first, second }) {
        const QFileInfo info(path);
        QVERIFY(info.isFile());
        QCOMPARE(info.size(), qint64(0));
        QVERIFY(path.endsWith(".jpg"));
        QCOMPARE(info.dir().dirName(), QStringLiteral("tm"));
    }
    // Without an argument the ending is ".png".
    QVERIFY(server.createTempFilePath().endsWith(".png"));
    // Only the files are left: no reserved directory.
    const QDir folder = QFileInfo(first).dir();
    QCOMPARE(folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TestZTmTerminal::pairingCodePerSession()
{
    ZTmServer server;
    // Without a session there is no code: an empty URL and 0 modules, not an error.
    QCOMPARE(server.addressQRcode(0, 0, Qt::black, Qt::white), QUrl());
    QCOMPARE(server.addressQRmodules(), 0);
    server.start();
    const QUrl first = server.addressQRcode(0, 0, Qt::black, Qt::white);
    QVERIFY(first.isLocalFile());
    // The picture is made once per session. Later calls get the same file, whatever size and
    // colours they ask for, so the first call decides both.
    QCOMPARE(server.addressQRcode(100, 300, Qt::red, Qt::blue), first);
    const QImage image(first.toLocalFile());
    QCOMPARE(image.size(), QSize(256, 256));
    // 21 modules is the smallest QR code there is.
    QVERIFY(server.addressQRmodules() >= 21);
    // The picture has no quiet zone; the dialog draws one around it.
    QImage padded(300, 300, QImage::Format_ARGB32);
    padded.fill(Qt::white);
    {
        // The block ends the painter before the picture is decoded. (300 - 256) / 2 = 22 centres
        // the code.
        QPainter painter(&padded);
        painter.drawImage(22, 22, image);
    }
    QCOMPARE(ZQrDecoder::decode(padded), server.pairingText());

    const QString firstText = server.pairingText();
    // Stopping ends the session and its code. The next start has to differ in both text and file,
    // so a picture shown earlier cannot pass for the new one.
    server.stop();
    QCOMPARE(server.addressQRmodules(), 0);
    server.start();
    QVERIFY(server.pairingText() != firstText);
    QVERIFY(server.addressQRcode(0, 0, Qt::black, Qt::white) != first);
}

// The shell starts the link again whenever the state changes while the switch is on: a link
// that ends returns to Waiting with a new code on the same port, and the old code is refused.
void TestZTmTerminal::finishedLinkStartsNewSession()
{
    ZTmServer server;
    bool switchOn = true;
    // This slot runs inside start() and stop(), which emit stateChanged themselves. It does not
    // loop, because start() while Waiting and stop() while Idle emit nothing. It also calls
    // start() on reaching Linked, which must leave the link alone.
    connect(&server, &ZTmTerminal::stateChanged, this, [&] {
        if (switchOn)
            server.start();
        else
            server.stop();
    });
    server.start();
    const QString firstText = server.pairingText();
    // The setting is 0, so finding the same port again later shows that the server itself keeps
    // its number from one session to the next.
    const int port = server.port();

    ZTmClient client;
    client.setLinkTimeout(10000);
    QVERIFY(client.linkText(firstText));
    // linkText() returning true means only that the attempt has begun; the link itself needs the
    // event loop.
    QTRY_COMPARE(server.state(), int(ZTmTerminal::Linked));
    QTRY_COMPARE(client.state(), int(ZTmTerminal::Linked));

    client.stop();
    QTRY_COMPARE(server.state(), int(ZTmTerminal::Waiting));
    QCOMPARE(server.port(), port);
    QVERIFY(!server.pairingText().isEmpty());
    QVERIFY(server.pairingText() != firstText);
    QCOMPARE(server.remoteName(), QString());

    // The finished session's code no longer links: the desktop closes the connection.
    QVERIFY(client.linkText(firstText));
    // The old text is still well formed, so linkText() accepts it and the refusal comes from the
    // other side. That is why the client's fall back to Idle has to be awaited.
    QTRY_COMPARE(client.state(), int(ZTmTerminal::Idle));
    // A refused attempt does not use up the new session, and its code still links below.
    QCOMPARE(server.state(), int(ZTmTerminal::Waiting));

    QVERIFY(client.linkText(server.pairingText()));
    QTRY_COMPARE(client.state(), int(ZTmTerminal::Linked));
    // The desktop's switch goes off while linked: the mobile is told and the port closes.
    switchOn = false;
    // The flag has to change before this call: stop() emits stateChanged, and the slot would
    // otherwise start the link again.
    server.stop();
    QTRY_COMPARE(client.state(), int(ZTmTerminal::Idle));
    QCOMPARE(server.state(), int(ZTmTerminal::Idle));
    QCOMPARE(server.port(), 0);
}

void TestZTmTerminal::clientPairsWithCutName()
{
    ZTmServer server;
    // 70 characters with a three-byte one at index 63, the last place that survives the cut to 64.
    // The limit counts characters: the kept part is 66 bytes in UTF-8.
    server.setLocalName(QString(70, QLatin1Char('d')).replace(63, 1, QStringLiteral("\u4e2d")));
    server.start();
    ZTmClient client;
    client.setLinkTimeout(10000);
    // Ten characters give way to two, so the name has 192. The 64 that are kept hold both special
    // ones, at 60 and 61, and take 60 + 2 + 3 + 2 = 67 bytes.
    const QString name =
        QString(200, QLatin1Char('n')).replace(60, 10, QStringLiteral("\u00e9\u4e2d"));
    client.setLocalName(name);
    // A text without a token is refused on the spot: false is returned and the client does not
    // leave Idle.
    QVERIFY(!client.linkText(QStringLiteral("ZEKRA_TM_ADDRESS127.0.0.1")));
    QCOMPARE(client.state(), int(ZTmTerminal::Idle));
    // Created after start(), so it counts the step from Waiting to Linked alone.
    QSignalSpy linked(&server, &ZTmTerminal::stateChanged);
    QVERIFY(client.linkText(server.pairingText()));
    // Waiting is entered within the call, before any answer can arrive.
    QCOMPARE(client.state(), int(ZTmTerminal::Waiting));
    QTRY_COMPARE(client.state(), int(ZTmTerminal::Linked));
    // No waiting needed: the client is Linked only after the server's answer, so the server got
    // there first.
    QCOMPARE(server.state(), int(ZTmTerminal::Linked));
    QCOMPARE(server.remoteName(), name.left(64));
    QCOMPARE(linked.count(), 1);
    // The desktop's name comes with its answer, cut as the mobile's, and goes with the link.
    QTRY_COMPARE(client.remoteName(), server.localName().left(64));
    // A pairing text read while linked does not restart the link.
    QVERIFY(!client.linkText(server.pairingText()));
    // Stopping the server reaches the client through the connection, and the client then forgets
    // the desktop's name along with the link.
    server.stop();
    QTRY_COMPARE(client.state(), int(ZTmTerminal::Idle));
    QCOMPARE(client.remoteName(), QString());
}

ZEKRA_TEST_MAIN(TestZTmTerminal)
#include "tst_ztmterminal.moc"

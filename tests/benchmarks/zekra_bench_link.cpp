// Prints how long one 16 MiB message takes from the mobile terminal to the desktop's dispatch
// over loopback, beside the same bytes through a bare pair of TCP sockets.
// Usage: zekra_bench_link [runs]   (3 runs by default)
#include "ZBenchInterrupt.h"
#include "mobile/ZTmClient.h"
#include "mobile/ZTmServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Times the same payload over two loopback paths and prints best and mean for each. The link
// server starts first, the client links with the server's pairing text, and each run sends one
// message and turns the event loop until the server's counter has risen. The link is then stopped
// and the bytes go through a plain socket pair. Both ends live in this process, so every wait has
// to keep processing events.
constexpr int kMessageBytes = 16 * 1024 * 1024;

class CountingServer : public ZTmServer
{
public:
    int messages = 0;
    qint64 bytes = 0;

protected:
    void onRecieve(const char *, const QByteArray &data) override
    {
        ++messages;
        bytes += data.size();
    }
};

// Runs the event loop until the condition holds; false after 60 s.
bool waitUntil(const std::function<bool()> &condition)
{
    // The 50 ms tick wakes WaitForMoreEvents when nothing else happens; without it a silent
    // connection would block there and the timeout would not be checked.
    QTimer tick;
    tick.start(50);
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void report(const char *what, const QList<qint64> &times)
{
    // Times are in nanoseconds and the list must not be empty. A best of 20000000 prints as 20.0
    // ms and 16 / 0.02 = 800.0 MB/s.
    qint64 best = times.first();
    qint64 total = 0;
    for (const qint64 t : times) {
        best = qMin(best, t);
        total += t;
    }
    const double mb = kMessageBytes / (1024.0 * 1024.0);
    std::printf("%-28s best %6.1f ms (%7.1f MB/s), mean %6.1f ms\n", what, best / 1e6,
                mb / (qMax<qint64>(best, 1) / 1e9), total / 1e6 / times.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (zbench::wantsHelp(argc, argv, "Usage: zekra_bench_link [runs]   (3 runs by default)\n"))
        return 0;
    zbench::cleanUpOnInterrupt();
    // The link's port setting goes to a settings folder of this run only.
    QTemporaryDir config;
    zbench::removeOnInterrupt(config.path());
    // Set before the first QSettings is built, so that its path resolves inside the temporary
    // folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("ZEKRA_LINK_ADDRESS", "127.0.0.1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QSettings(QStringLiteral("Zekra"), QStringLiteral("Kestrow"))
        .setValue(QStringLiteral("link/port"), 0);
    // Text that is not a number converts to 0 and is raised to 1, so the lists given to report()
    // hold at least one time.
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    // Six bytes are left for the "Bench:" prefix, which makes the bare message exactly
    // kMessageBytes long.
    QByteArray data(kMessageBytes - 6, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 + (i >> 12));

    CountingServer server;
    server.start();
    ZTmClient client;
    client.linkText(server.pairingText());
    if (!waitUntil([&] { return client.state() == ZTmTerminal::Linked; })) {
        std::fprintf(stderr, "the mobile terminal did not link\n");
        return 1;
    }
    QList<qint64> linkTimes;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        client.send("Bench", data);
        // The counter is not reset between runs, so run 0 waits for 1 and run 2 for 3.
        if (!waitUntil([&] { return server.messages == run + 1; })) {
            std::fprintf(stderr, "the message did not arrive\n");
            return 1;
        }
        linkTimes.append(timer.nsecsElapsed());
    }
    client.stop();
    server.stop();

    QTcpServer listener;
    listener.listen(QHostAddress::LocalHost);
    QTcpSocket sender;
    sender.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    if (!waitUntil([&] { return listener.hasPendingConnections(); }))
        return 1;
    QTcpSocket *receiver = listener.nextPendingConnection();
    const QByteArray message = "Bench:" + data;
    QList<qint64> bareTimes;
    for (int run = 0; run < runs; ++run) {
        qint64 received = 0;
        QObject::connect(receiver, &QTcpSocket::readyRead, receiver,
                         [&] { received += receiver->readAll().size(); });
        QElapsedTimer timer;
        timer.start();
        // write() only queues the bytes; the event loop inside waitUntil() sends them.
        sender.write(message);
        if (!waitUntil([&] { return received >= message.size(); }))
            return 1;
        bareTimes.append(timer.nsecsElapsed());
        // The lambda refers to this run's received, so it must be disconnected before that
        // variable goes out of scope.
        receiver->disconnect();
    }

    std::printf("one message of %d bytes, %d runs\n", kMessageBytes, runs);
    report("link (framed, dispatched)", linkTimes);
    report("bare TCP sockets", bareTimes);
    return 0;
}

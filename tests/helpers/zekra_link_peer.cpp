// A phone for the end-to-end tests: reads the QR code of the desktop's link dialog from a
// screenshot and links to the desktop with the real client under the given name.
//
// Usage: zekra_link_peer SCREENSHOT.png NAME
// Prints "code ADDRESS:PORT" with the desktop that the code read from the picture names,
// "linked" once the desktop has taken the link, and "ended" when the link ends (the program
// then exits with 0). Exits with 1 when the picture cannot be read, holds no pairing code, or
// the desktop refuses the link or does not take it within 20 seconds; stays linked until it is
// killed or the link ends.
#include "mobile/ZTmClient.h"
#include "mobile/ZTmPairing.h"

#include <QCoreApplication>
#include <QImage>
#include <QTimer>

#include <cstdio>

namespace {

enum LinkState { Idle = 0, Linked = 2 };

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zekra_link_peer SCREENSHOT.png NAME\n");
        return 2;
    }
    const QImage screenshot(QString::fromLocal8Bit(argv[1]));
    if (screenshot.isNull()) {
        std::fprintf(stderr, "zekra_link_peer: cannot read the picture %s\n", argv[1]);
        return 1;
    }

    ZTmClient client;
    client.setLocalName(QString::fromLocal8Bit(argv[2]));
    bool linked = false;
    int result = 0;
    QObject::connect(&client, &ZTmClient::stateChanged, &app, [&] {
        if (client.state() == Linked && !linked) {
            linked = true;
            say(QStringLiteral("linked"));
        } else if (client.state() == Idle) {
            if (linked) {
                say(QStringLiteral("ended"));
            } else {
                std::fprintf(stderr, "zekra_link_peer: the desktop refused the link\n");
                result = 1;
            }
            app.quit();
        }
    });

    const QString code = client.linkImage(screenshot);
    if (code.isEmpty()) {
        std::fprintf(stderr, "zekra_link_peer: no QR code in the picture\n");
        return 1;
    }
    QString address;
    quint16 port = 0;
    QByteArray token;
    if (!ZTmPairing::parsePairingText(code, &address, &port, &token)) {
        std::fprintf(stderr, "zekra_link_peer: the code is no pairing code\n");
        return 1;
    }
    // The token stays out of the output: it is the session's secret.
    say(QStringLiteral("code %1:%2").arg(address).arg(port));

    QTimer::singleShot(20000, &app, [&] {
        if (!linked) {
            std::fprintf(stderr, "zekra_link_peer: the desktop did not take the link\n");
            result = 1;
            app.quit();
        }
    });
    app.exec();
    return result;
}

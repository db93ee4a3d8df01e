// A phone for the end-to-end tests: reads the QR code of the desktop's link dialog from a
// screenshot and links to the desktop with the real client under the given name.
//
// Usage: zekra_link_peer SCREENSHOT.png NAME [--commands]
// Prints "code ADDRESS:PORT" with the desktop that the code read from the picture names,
// "linked" once the desktop has taken the link, and "ended" when the link ends (the program
// then exits with 0). Exits with 1 when the picture cannot be read, holds no pairing code, or
// the desktop refuses the link or does not take it within 20 seconds; stays linked until it is
// killed or the link ends.
//
// While linked it prints what the desktop sends:
//   "document NAME"      the desktop's document name (empty without a location);
//   "favorites N"        a favourite list of N symbols arrived, followed by one line for each:
//   "favorite symbol W x H NAME"  a symbol package that unpacks into an index whose symbol is
//                        called NAME, with a picture of W x H pixels in its "image" folder
//                        ("- x -" without one), or "favorite damaged" when it does not unpack;
//   "favorite document BYTES"     a document favourite of that many bytes.
// With --commands it reads commands from standard input, one a line, each naming a file that
// it sends; it prints "sent WHAT", or "cannot read PATH" when the file cannot be read:
//   "picture PATH"       the picture for the page ("ZEKRA_TM_AddImage");
//   "background PATH"    the picture for the page's background ("ZEKRA_TM_SetBackground");
//   "document PATH"      the document package as the phone's document
//                        ("ZEKRA_TM_ClientDocument").
#include "document/storage/ZContainer.h"
#include "mobile/ZTmClient.h"
#include "mobile/ZTmPairing.h"
#include "mobile/ZTmPayload.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

enum LinkState { Idle = 0, Linked = 2 };

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The line for one received symbol package: unpacked into a folder of its own, its index read
// and the picture it carries measured.
QString describeSymbolPackage(const QByteArray &package)
{
    QTemporaryDir folder;
    QBuffer buffer;
    buffer.setData(package);
    if (!folder.isValid() || !buffer.open(QIODevice::ReadOnly))
        return QStringLiteral("favorite damaged");
    const QByteArray entries = zss::readPackageBody(&buffer);
    const QDir dir(folder.path());
    if (entries.isEmpty() || !zss::unpackPackage(entries, dir, -1, -1))
        return QStringLiteral("favorite damaged");
    QFile index(dir.filePath(QStringLiteral("index.zis")));
    if (!index.open(QIODevice::ReadOnly))
        return QStringLiteral("favorite damaged");
    const QJsonDocument json = QJsonDocument::fromJson(index.readAll());
    if (!json.isObject())
        return QStringLiteral("favorite damaged");
    QString size = QStringLiteral("- x -");
    const QDir images(dir.filePath(QStringLiteral("image")));
    const QStringList files = images.entryList(QDir::Files, QDir::Name);
    if (!files.isEmpty()) {
        const QImage picture(images.filePath(files.first()));
        if (!picture.isNull())
            size = QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height());
    }
    return QStringLiteral("favorite symbol %1 %2")
        .arg(size, json.object().value(QLatin1String("name")).toString());
}

// The client that reports the favourites instead of keeping them (this program has no
// resource library to keep them in); everything else goes to the client as usual.
class PeerClient : public ZTmClient
{
protected:
    void onRecieve(const char *command, const QByteArray &data) override
    {
        if (std::strcmp(command, "ZEKRA_TM_ServerFavoriteSymbol") == 0) {
            QList<QByteArray> packages;
            if (!ZTmPayload::decodePackages(data, &packages)) {
                say(QStringLiteral("favorites damaged"));
                return;
            }
            say(QStringLiteral("favorites %1").arg(packages.size()));
            for (const QByteArray &package : packages)
                say(describeSymbolPackage(package));
            return;
        }
        if (std::strcmp(command, "ZEKRA_TM_ServerFavoriteDocument") == 0) {
            say(QStringLiteral("favorite document %1").arg(data.size()));
            return;
        }
        ZTmClient::onRecieve(command, data);
    }
};

// Runs the commands of standard input, one a line.
void runCommand(ZTmClient &client, const QByteArray &line)
{
    const QString text = QString::fromLocal8Bit(line).trimmed();
    const int space = text.indexOf(QLatin1Char(' '));
    const QString what = text.left(space);
    const QString path = space > 0 ? text.mid(space + 1) : QString();
    if (what != QLatin1String("picture") && what != QLatin1String("background") &&
        what != QLatin1String("document")) {
        if (!text.isEmpty())
            std::fprintf(stderr, "zekra_link_peer: unknown command %s\n", line.constData());
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("cannot read ") + path);
        return;
    }
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (what == QLatin1String("picture"))
        client.cmdAddImage(url);
    else if (what == QLatin1String("background"))
        client.cmdSetBackground(url);
    else
        client.send("ZEKRA_TM_ClientDocument", file.readAll());
    say(QStringLiteral("sent ") + what);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool commands = argc == 4 && std::strcmp(argv[3], "--commands") == 0;
    if (argc != 3 && !commands) {
        std::fprintf(stderr, "usage: zekra_link_peer SCREENSHOT.png NAME [--commands]\n");
        return 2;
    }
    const QImage screenshot(QString::fromLocal8Bit(argv[1]));
    if (screenshot.isNull()) {
        std::fprintf(stderr, "zekra_link_peer: cannot read the picture %s\n", argv[1]);
        return 1;
    }

    PeerClient client;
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
    QObject::connect(&client, &ZTmClient::documentNameChanged, &app,
                     [&] { say(QStringLiteral("document ") + client.documentName()); });

    // Command lines read from standard input wait here and run in order once the link is up.
    QByteArray pending;
    auto runPending = [&] {
        if (!linked)
            return;
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            runCommand(client, pending.left(end));
            pending.remove(0, end + 1);
        }
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(commands);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false); // end of input: the link stays
            return;
        }
        pending.append(buffer, int(count));
        runPending();
    });
    QObject::connect(&client, &ZTmClient::stateChanged, &app, runPending);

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

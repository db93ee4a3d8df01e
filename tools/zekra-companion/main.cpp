// zekra-companion: the mobile side of the link on the desktop. It starts the core in mobile
// mode under an application name of its own (so its settings, resource library and
// favourites are its own, as a phone's are) and shows one window: pairing with a desktop,
// a photograph, its cut-out with the matting tools beside the outline preview, and the
// outputs (the outline or the picture sent to the desktop, the outline kept as a favourite).
//
// Usage: zekra-companion [--pair QR_PICTURE] [--photo PHOTO]
//   --pair QR_PICTURE   pairs at start with the QR code in that picture (a screenshot of the
//                       desktop's link dialog will do)
//   --photo PHOTO       opens that photograph at start
#include "ZCompanion.h"
#include "ZCompanionShell.h"

#include "mobile/ZTmClient.h"
#include "runtime/ZEngine.h"
#include "runtime/ZInstanceMarker.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTranslator>
#include <QUrl>
#include <QtQml>

#include <cstdio>

namespace {
const int kBadArguments = 2;
const int kNoWindow = 1;

// The file of a picture named on the command line as a URL; an empty URL and a message on
// standard error when it does not read as a picture.
bool pictureArgument(const QString &argument, const char *what, QUrl *url)
{
    if (argument.isEmpty())
        return true;
    const QUrl candidate = QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath());
    if (!ZCompanion::isPicture(candidate)) {
        std::fprintf(stderr, "zekra-companion: the %s %s is not a readable picture\n", what,
                     QFile::encodeName(argument).constData());
        return false;
    }
    *url = candidate;
    return true;
}

// The program's translation for the core's texts, and Qt's own texts (the file dialog's
// buttons and labels) in Chinese like the window's; a missing catalogue leaves the source
// texts.
void installTranslators(QObject *owner)
{
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    for (const QString &catalogue :
         { QStringLiteral("qt_zh_CN"), QStringLiteral("qtquickcontrols_zh_CN") }) {
        auto *translator = new QTranslator(owner);
        if (translator->load(catalogue, folder))
            QCoreApplication::installTranslator(translator);
    }
    // Installed last, so it is asked first.
    auto *translator = new QTranslator(owner);
    if (translator->load(QStringLiteral(":/Translate/translate/ZekraApp_zh.qm")))
        QCoreApplication::installTranslator(translator);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zekra.example"));
    QCoreApplication::setApplicationName(QStringLiteral("KestrowCompanion"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The mobile side of the link: pairs with a desktop, cuts out "
                       "photographs and sends them."));
    parser.addHelpOption();
    const QCommandLineOption pairOption(
        QStringLiteral("pair"), QStringLiteral("Pairs at start with the QR code in the picture."),
        QStringLiteral("QR_PICTURE"));
    const QCommandLineOption photoOption(QStringLiteral("photo"),
                                         QStringLiteral("Opens the photograph at start."),
                                         QStringLiteral("PHOTO"));
    parser.addOption(pairOption);
    parser.addOption(photoOption);
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "zekra-companion: %s\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        return kBadArguments;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "zekra-companion: unexpected argument %s\n%s",
                     qPrintable(parser.positionalArguments().constFirst()),
                     qPrintable(parser.helpText()));
        return kBadArguments;
    }
    QUrl pairPicture;
    QUrl photo;
    if (!pictureArgument(parser.value(pairOption), "QR picture", &pairPicture) ||
        !pictureArgument(parser.value(photoOption), "photograph", &photo))
        return kBadArguments;

    // The temporary folder is shared with the desktop program: the marker tells it that an
    // instance runs, so a later start does not empty the folder under this one.
    ZInstanceMarker marker;
    if (!marker.acquire()) {
        qDebug("create shared memory failure");
        return 0;
    }
    ZEngine::setNeedClearTempPath(marker.isFirst());

    QObject translators;
    installTranslators(&translators);

    qmlRegisterUncreatableType<ZCompanion>("ZekraCompanion", 1, 0, "Companion",
                                           QStringLiteral("the companion's own object"));

    // Lives until the process ends, as the core's objects may refer to it while they go.
    auto *engine = new QQmlApplicationEngine();
    if (!zekraInitialize(engine, QUrl(), true, true))
        return -1; // the core has already torn down what it created

    // The page view that shows a document received from the desktop, made outside QML as
    // the singleton "Explorer" must be; the window puts it in place.
    auto *pageView = new ZExplorer();
    pageView->QObject::setParent(engine);

    ZCompanion companion(&mobileClient(), pairPicture, photo);
    engine->rootContext()->setContextProperty(QStringLiteral("companion"), &companion);
    // The core shows its toasts (favourites that arrived) through the window, which listens to
    // the shell's messages.
    ZCompanionShell shell;
    engine->rootContext()->setContextProperty(QStringLiteral("companionShell"), &shell);
    engine->load(QUrl(QStringLiteral("qrc:/companion/main.qml")));
    if (engine->rootObjects().isEmpty()) {
        qCritical("can't load the window qrc:/companion/main.qml");
        zekraUninitialize();
        return kNoWindow;
    }
    // The window stands: it is the main window the core waits for.
    zekra().registerContextProperty(QStringLiteral("zMainWindow"),
                                    engine->rootObjects().constFirst());

    const int exitCode = QApplication::exec();
    // The window goes before the core it shows, so its bindings do not see the core's
    // objects go one by one; the core no longer reaches it for toasts.
    ZShellHost::install(nullptr);
    zekra().registerContextProperty(QStringLiteral("zMainWindow"), nullptr);
    qDeleteAll(engine->rootObjects());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine->rootContext()->setContextProperty(QStringLiteral("companionShell"), nullptr);
    engine->rootContext()->setContextProperty(QStringLiteral("companion"), nullptr);
    zekraUninitialize();
    qDebug("zekra uninitialized");
    return exitCode;
}

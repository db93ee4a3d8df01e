#include "ZCommandLineExport.h"

#include "ZLibraryOutput.h"

#include "document/ZDocument.h"
#include "editing/ZDesigner.h"
#include "editing/ZPageExporter.h"
#include "runtime/Globals.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const QString kExportOption = QStringLiteral("--export");

void printError(const QString &text)
{
    FILE *stream = ZLibraryOutput::programStream();
    std::fprintf(stream, "ZekraApp: %s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

// While an export runs the program prints only errors: the core's and Qt's debug lines,
// notes and warnings are dropped, critical and fatal messages still reach standard error.
// The image and other plugins' messages (Qt's logging categories "qt.*", such as the TIFF
// writer's "TIFFAppendToStrip: Write error") are the libraries' own words: the program says
// what failed in its own message.
void exportMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    if (type == QtCriticalMsg && context.category &&
        std::strncmp(context.category, "qt.", 3) == 0) {
        // C's stderr stream is the log while the export runs (ZLibraryOutput).
        std::fprintf(stderr, "%s: %s\n", context.category, message.toLocal8Bit().constData());
        return;
    }
    printError(message);
    if (type == QtFatalMsg)
        abort();
}

const char *kUsage = "usage: ZekraApp --export OUTPUT [--dpi N] [--pages A-B] DOCUMENT";

} // namespace

bool zekraIsExportCommand(const QStringList &arguments)
{
    return arguments.mid(1).contains(kExportOption);
}

bool zekraParseExportCommand(const QStringList &arguments, ZExportCommand *command, QString *error)
{
    ZExportCommand parsed;
    QStringList positional;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == kExportOption) {
            if (!hasValue) {
                *error = QStringLiteral("--export needs an output file");
                return false;
            }
            parsed.output = arguments.at(++i);
        } else if (argument == QLatin1String("--dpi")) {
            bool ok = false;
            parsed.dpi = hasValue ? arguments.at(++i).toDouble(&ok) : 0;
            if (!ok || !(parsed.dpi > 0) || parsed.dpi > 10000) {
                *error = QStringLiteral("--dpi needs a resolution between 1 and 10000");
                return false;
            }
        } else if (argument == QLatin1String("--pages")) {
            static const QRegularExpression range(QStringLiteral("^(\\d{1,6})(?:-(\\d{1,6}))?$"));
            const QRegularExpressionMatch match =
                hasValue ? range.match(arguments.at(++i)) : QRegularExpressionMatch();
            if (!match.hasMatch()) {
                *error = QStringLiteral("--pages needs a page or a range A-B of pages");
                return false;
            }
            parsed.firstPage = match.captured(1).toInt();
            parsed.lastPage =
                match.captured(2).isEmpty() ? parsed.firstPage : match.captured(2).toInt();
            if (parsed.firstPage < 1 || parsed.lastPage < parsed.firstPage) {
                *error = QStringLiteral("--pages needs pages from 1 on, the first not after "
                                        "the last");
                return false;
            }
        } else if (argument.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option %1").arg(argument);
            return false;
        } else {
            positional.append(argument);
        }
    }
    if (parsed.output.isEmpty() || positional.size() != 1) {
        *error = QStringLiteral("name one output file and one document");
        return false;
    }
    parsed.document = positional.constFirst();
    *command = parsed;
    return true;
}

int zekraRunExportCommand(const QStringList &arguments)
{
    const QtMessageHandler formerHandler = qInstallMessageHandler(exportMessageHandler);
    struct RestoreHandler
    {
        QtMessageHandler handler;
        ~RestoreHandler() { qInstallMessageHandler(handler); }
    } restoreHandler { formerHandler };

    ZExportCommand command;
    QString error;
    if (!zekraParseExportCommand(arguments, &command, &error)) {
        printError(error);
        printError(QString::fromLatin1(kUsage));
        return kExportUsage;
    }
    if (ZPageExporter::formatOfPath(command.output) == ZPageExporter::Unknown) {
        printError(QStringLiteral("unknown output format \"%1\" of %2: use .pdf, .svg, .png, "
                                  ".jpg or .tif")
                       .arg(QFileInfo(command.output).suffix(), command.output));
        return kExportUsage;
    }
    const QFileInfo documentFile(command.document);
    if (!documentFile.isFile() || !documentFile.isReadable()) {
        printError(QStringLiteral("cannot read the document %1: no such readable file")
                       .arg(command.document));
        return kExportDocumentUnreadable;
    }

    // The engine goes after the core, before the program ends: its type loader thread may
    // still be compiling a component the opened document asked for (most of all when the
    // export failed at once), and left running it would reach the QML type registry while
    // the libraries' static data is destroyed at exit.
    auto engine = std::make_unique<QQmlApplicationEngine>();
    if (!zekraInitialize(engine.get(), QUrl(), true, false)) {
        printError(QStringLiteral("the core could not start"));
        return kExportCoreFailed;
    }
    qInstallMessageHandler(exportMessageHandler);

    int exitCode = kExportDone;
    {
        // What libraries print by themselves goes to the log, not beside these messages.
        const ZLibraryOutput libraryOutput(g_logger ? g_logger->logFilePath() : QString());
        ZDocument &doc = document();
        QStringList warnings;
        const QMetaObject::Connection warningWatch =
            QObject::connect(&doc, &ZDocument::warningMessage,
                             [&warnings](const QString &text) { warnings.append(text); });
        const QUrl url = QUrl::fromLocalFile(documentFile.absoluteFilePath());
        QStringList damage;
        bool opened = doc.prepareOpen(url);
        if (opened) {
            damage = doc.preparedOpenDamage(url);
            doc.confirmPreparedOpen(url);
            opened = doc.open(url);
        }
        QObject::disconnect(warningWatch);
        if (!opened) {
            printError(QStringLiteral("cannot read the document %1: %2")
                           .arg(command.document, warnings.join(QStringLiteral("; "))));
            // A temporary folder that cannot be written is a write failure, not a damaged file.
            exitCode =
                doc.lastOpenFailedOnTemporaryFolder() ? kExportFailed : kExportDocumentUnreadable;
        } else {
            // Items without a vector form are rendered by the scene graph, which needs a
            // shown window: one the user never sees (off the screen, without frame or focus),
            // on the X display or virtual display the program runs on. The offscreen platform
            // renders nothing; those items are then named as left out.
            std::unique_ptr<QQuickWindow> renderWindow;
            const QString platform = QGuiApplication::platformName();
            if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
                renderWindow = std::make_unique<QQuickWindow>();
                renderWindow->setFlags(
                    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                    Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
                renderWindow->setGeometry(-30000, -30000, 64, 64);
                renderWindow->show();
            }
            ZDesigner &editor = designer();
            ZPageExporter *exporter = editor.pageExporter();
            exporter->setHostItem(renderWindow ? renderWindow->contentItem() : nullptr);

            const int pageCount = doc.stageCount() + (doc.mainStage() ? 1 : 0);
            const int first = command.firstPage > 0 ? command.firstPage : 1;
            const int last = command.firstPage > 0 ? command.lastPage : pageCount;

            QEventLoop loop;
            bool ok = false;
            QString message;
            const QMetaObject::Connection done =
                QObject::connect(&editor, &ZDesigner::exportFinished,
                                 [&loop, &ok, &message](bool success, const QString &text) {
                                     ok = success;
                                     message = text;
                                     loop.quit();
                                 });
            const QUrl output = QUrl::fromLocalFile(QFileInfo(command.output).absoluteFilePath());
            if (editor.exportDocument(output, command.dpi, first, last))
                loop.exec();
            QObject::disconnect(done);
            exporter->setHostItem(nullptr);
            if (!ok) {
                printError(QStringLiteral("cannot export %1 to %2: %3")
                               .arg(command.document, command.output, message));
                exitCode = kExportFailed;
            } else {
                // A document that opened only in part, or parts that could not be rendered:
                // the output is written, and the user hears what it lacks.
                if (!damage.isEmpty() || !warnings.isEmpty())
                    printError(
                        QStringLiteral("left out of %1 (damaged or unknown parts): %2")
                            .arg(command.document, (damage + warnings).join(QStringLiteral("; "))));
                if (!message.isEmpty())
                    printError(message);
            }
        }
    }
    // Closes the document once every worker it started has ended.
    zekraUninitialize();
    engine.reset();
    return exitCode;
}

#include "ZCommandLineExport.h"

#include "ZLibraryOutput.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZDocumentOpener.h"
#include "editing/ZPageExporter.h"
#include "geo/MapStage/ZGeoImageExport.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/Globals.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const QString kExportOption = QStringLiteral("--export");
const QString kPagesOption = QStringLiteral("--pages");
const QString kPagePictureOption = QStringLiteral("--page-picture");

void printError(const QString &text)
{
    FILE *stream = ZLibraryOutput::programStream();
    std::fprintf(stream, "ZekraApp: %s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

// While an export runs the program prints only errors: the core's and Qt's debug lines,
// notes and warnings are dropped, critical and fatal messages still reach standard error. A
// fatal error ends the export at once with its message and exit code kExportFailed: the export
// has failed, and a core dump would only fill the user's folder. The image and other plugins'
// messages (Qt's logging categories "qt.*", such as the TIFF writer's "TIFFAppendToStrip: Write
// error") are the libraries' own words: the program says what failed in its own message.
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
        std::_Exit(kExportFailed);
}

bool environmentSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

// The map sheet a page holds, when it holds exactly one among its symbols; else null.
ZMapStage *onlyMapSheet(ZStage *page)
{
    ZMapStage *found = nullptr;
    for (ZSymbol *symbol : page->storedSymbols()) {
        auto *map = symbol ? qobject_cast<ZMapStage *>(symbol->visual()) : nullptr;
        if (!map)
            continue;
        if (found)
            return nullptr;
        found = map;
    }
    return found;
}

bool picturesLoading(const QQuickItem *root)
{
    // QQuickImageBase::Loading is 2.
    if (root->inherits("QQuickImageBase") && root->property("status").toInt() == 2)
        return true;
    const QList<QQuickItem *> children = root->childItems();
    return std::any_of(children.begin(), children.end(),
                       [](const QQuickItem *child) { return picturesLoading(child); });
}

// Lets the opened page lay itself out and its pictures load (at most a few seconds) before it
// is painted.
void settle(QQuickItem *page)
{
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    int turns = 0;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (++turns >= 3 && (!picturesLoading(page) || waited.elapsed() > 5000))
            loop.quit();
    });
    poll.start(15);
    loop.exec();
}

// chinese-texts: begin
const char *kUsage =
    "用法：ZekraApp --export 输出文件 [--dpi N] [--pages A-B] [--page-picture] 文档";
// chinese-texts: end

} // namespace

bool zekraIsExportCommand(const QStringList &arguments)
{
    return arguments.mid(1).contains(kExportOption);
}

bool zekraIsExportCommand(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "--export") == 0)
            return true;
    }
    return false;
}

void zekraPrepareExportPlatform()
{
    qInstallMessageHandler(exportMessageHandler);
    // The export paints the pages itself and needs a window only for what has no vector form
    // (effects, 3D): it runs on any platform, so one that cannot start is followed by the
    // offscreen platform (Qt tries the names of the list in turn). A platform given with
    // -platform wins over the variable; should it fail, the fatal error ends the export with
    // its message.
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) {
        if (environmentSet("DISPLAY"))
            platforms = "xcb";
        else if (environmentSet("WAYLAND_DISPLAY"))
            platforms = "wayland";
    }
    if (!platforms.split(';').contains("offscreen"))
        platforms += platforms.isEmpty() ? "offscreen" : ";offscreen";
    qputenv("QT_QPA_PLATFORM", platforms);
}

bool zekraParseExportCommand(const QStringList &arguments, ZExportCommand *command, QString *error)
{
    // chinese-texts: begin
    ZExportCommand parsed;
    QStringList positional;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == kExportOption) {
            if (!hasValue) {
                *error = QStringLiteral("--export 后缺少输出文件");
                return false;
            }
            parsed.output = arguments.at(++i);
        } else if (argument == QLatin1String("--dpi")) {
            bool ok = false;
            parsed.dpi = hasValue ? arguments.at(++i).toDouble(&ok) : 0;
            if (!ok || !(parsed.dpi > 0) || parsed.dpi > 10000) {
                *error = QStringLiteral("--dpi 需要 1 到 10000 之间的分辨率");
                return false;
            }
        } else if (argument == kPagesOption) {
            static const QRegularExpression range(QStringLiteral("^(\\d{1,6})(?:-(\\d{1,6}))?$"));
            const QRegularExpressionMatch match =
                hasValue ? range.match(arguments.at(++i)) : QRegularExpressionMatch();
            if (!match.hasMatch()) {
                *error = QStringLiteral("--pages 需要一个页码或页码范围 A-B");
                return false;
            }
            parsed.firstPage = match.captured(1).toInt();
            parsed.lastPage =
                match.captured(2).isEmpty() ? parsed.firstPage : match.captured(2).toInt();
            if (parsed.firstPage < 1 || parsed.lastPage < parsed.firstPage) {
                *error = QStringLiteral("--pages 的页码从 1 起，起始页不能在结束页之后");
                return false;
            }
        } else if (argument == kPagePictureOption) {
            parsed.pagePicture = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("未知选项 %1").arg(argument);
            return false;
        } else {
            positional.append(argument);
        }
    }
    if (parsed.output.isEmpty() || positional.size() != 1) {
        *error = QStringLiteral("请给出一个输出文件和一个文档");
        return false;
    }
    // chinese-texts: end
    parsed.document = positional.constFirst();
    *command = parsed;
    return true;
}

namespace {

// Writes the GeoTIFF of each page's one map sheet: to output, or with several pages to the
// numbered files beside it, as pictures of several pages are named. The output's exit code;
// failures and what was left out are printed.
int exportMapSheets(const QList<QPair<int, ZMapStage *>> &sheets, const ZExportCommand &command)
{
    // chinese-texts: begin
    QStringList leftOut;
    for (const auto &sheet : sheets) {
        const QString path = QFileInfo(command.output).absoluteFilePath();
        const QString file =
            sheets.size() > 1 ? ZPageExporter::numberedPath(path, sheet.first) : path;
        settle(sheet.second);
        QString message;
        QStringList sheetLeftOut;
        if (!zekraWriteGeoImage(sheet.second, file, command.dpi, &message, &sheetLeftOut)) {
            printError(QStringLiteral("无法将“%1”导出为“%2”：%3")
                           .arg(command.document, command.output, message));
            return kExportFailed;
        }
        for (const QString &item : qAsConst(sheetLeftOut))
            leftOut.append(QStringLiteral("第 %1 页的“%2”").arg(sheet.first).arg(item));
    }
    if (!leftOut.isEmpty()) {
        leftOut.removeDuplicates();
        printError(QStringLiteral("未能输出：%1").arg(leftOut.join(QStringLiteral("；"))));
    }
    // chinese-texts: end
    return kExportDone;
}

} // namespace

int zekraRunExportCommand(const QStringList &arguments)
{
    const QtMessageHandler formerHandler = qInstallMessageHandler(exportMessageHandler);
    struct RestoreHandler
    {
        QtMessageHandler handler;
        ~RestoreHandler() { qInstallMessageHandler(handler); }
    } restoreHandler { formerHandler };

    // chinese-texts: begin
    ZExportCommand command;
    QString error;
    if (!zekraParseExportCommand(arguments, &command, &error)) {
        printError(error);
        printError(QString::fromUtf8(kUsage));
        return kExportUsage;
    }
    if (ZPageExporter::formatOfPath(command.output) == ZPageExporter::Unknown) {
        printError(QStringLiteral("不支持的输出格式“%1”（%2）：请用 %3")
                       .arg(QFileInfo(command.output).suffix(), command.output,
                            ZPageExporter::suffixesText()));
        return kExportUsage;
    }
    const QFileInfo documentFile(command.document);
    if (!documentFile.isFile() || !documentFile.isReadable()) {
        printError(QStringLiteral("无法读取文档“%1”：文件不存在或不可读").arg(command.document));
        return kExportDocumentUnreadable;
    }
    // chinese-texts: end

    // The offscreen platform has no OpenGL: Qt Quick's software renderer keeps a window made
    // there from failing (it renders nothing, and the export asks none to).
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);

    // The engine goes after the core, before the program ends: its type loader thread may
    // still be compiling a component the opened document asked for (most of all when the
    // export failed at once), and left running it would reach the QML type registry while
    // the libraries' static data is destroyed at exit.
    auto engine = std::make_unique<QQmlApplicationEngine>();
    if (!zekraInitialize(engine.get(), QUrl(), true, false)) {
        // chinese-texts: begin
        printError(QStringLiteral("程序核心未能启动"));
        // chinese-texts: end
        return kExportCoreFailed;
    }
    qInstallMessageHandler(exportMessageHandler);

    int exitCode = kExportDone;
    {
        // What libraries print by themselves goes to the log, not beside these messages.
        const ZLibraryOutput libraryOutput(g_logger ? g_logger->logFilePath() : QString());
        ZDocument &doc = document();
        QStringList warnings;
        QStringList damage;
        const bool opened = ZDocumentOpener::openWithoutQuestions(
            QUrl::fromLocalFile(documentFile.absoluteFilePath()), &damage, &warnings);
        // chinese-texts: begin
        const QString leftOutText = QStringLiteral("“%1”中以下内容已损坏或无法识别，未能导出：%2");
        // chinese-texts: end
        const int pageCount = doc.stageCount() + (doc.mainStage() ? 1 : 0);
        const int first = command.firstPage > 0 ? command.firstPage : 1;
        const int last = command.firstPage > 0 ? command.lastPage : pageCount;
        // A .tif of pages that each hold one map sheet is the sheets' GeoTIFF.
        QList<QPair<int, ZMapStage *>> sheets;
        if (opened && !command.pagePicture &&
            ZPageExporter::formatOfPath(command.output) == ZPageExporter::Tiff &&
            last <= pageCount) {
            for (int number = first; number <= last; ++number) {
                ZStage *page = number == 1 ? doc.mainStage() : doc.getStageAt(number - 2);
                ZMapStage *sheet = page ? onlyMapSheet(page) : nullptr;
                if (!sheet) {
                    sheets.clear();
                    break;
                }
                sheets.append(qMakePair(number, sheet));
            }
        }
        if (!opened) {
            // chinese-texts: begin
            printError(QStringLiteral("无法读取文档“%1”：%2")
                           .arg(command.document, warnings.join(QStringLiteral("；"))));
            // chinese-texts: end
            // A temporary folder that cannot be written is a write failure, not a damaged file.
            exitCode =
                doc.lastOpenFailedOnTemporaryFolder() ? kExportFailed : kExportDocumentUnreadable;
        } else if (!sheets.isEmpty()) {
            if (!damage.isEmpty() || !warnings.isEmpty())
                printError(leftOutText.arg(command.document,
                                           (damage + warnings).join(QStringLiteral("；"))));
            exitCode = exportMapSheets(sheets, command);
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
                // chinese-texts: begin
                printError(QStringLiteral("无法将“%1”导出为“%2”：%3")
                               .arg(command.document, command.output, message));
                // chinese-texts: end
                exitCode = kExportFailed;
            } else {
                // A document that opened only in part, or parts that could not be rendered:
                // the output is written, and the user hears what it lacks.
                if (!damage.isEmpty() || !warnings.isEmpty())
                    printError(leftOutText.arg(command.document,
                                               (damage + warnings).join(QStringLiteral("；"))));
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

// Starts the core in a child process the way a test asks and prints what it finds:
//   zekra_startup_probe [--fail-step STEP]
// STEP names a start-up step ("Document"); an unknown name ends the probe with status 2.
// Prints "result=<bool>", "valid=<bool>" and "globals=<count of live globals>" lines.
#include "runtime/Globals.h"
#include "runtime/ZekraCore.h"
#include "startup/ZekraStartupStep.h"

#include "mobile/ZTmClient.h"
#include "mobile/ZTmServer.h"

#include <QApplication>
#include <QDir>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

// Runs one core start-up against empty temporary folders and reports the state it leaves behind.
// The optional step to fail is parsed first, then the folders and the failing step are set, and
// only then does zekraInitialize run. The globals are sampled straight after it and printed before
// any shutdown. A failed start still exits with 0, so a caller must read the printed lines to
// learn the outcome.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    zekra_test::StartupStep failStep = zekra_test::StartupStep::None;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--fail-step"));
    // The size test comes first so that args.at is not reached when the option is the last
    // argument: with at = 1 and two arguments, 2 >= 2 already ends the probe.
    if (at >= 0 &&
        (at + 1 >= args.size() || !zekra_test::startupStepFromName(args.at(at + 1), &failStep))) {
        QTextStream(stderr) << "unknown start-up step\n";
        return 2;
    }

    QTemporaryDir folders;
    QDir(folders.path()).mkpath(QStringLiteral("Template"));
    qputenv("ZEKRA_TEMPLATE_PATH", QFile::encodeName(folders.path() + QStringLiteral("/Template")));
    // Unlike Template, the Resource folder is only named here, not created.
    qputenv("ZEKRA_RESOURCE_PATH", QFile::encodeName(folders.path() + QStringLiteral("/Resource")));

    zekra_test::setFailingStartupStep(failStep);
    QQmlEngine engine;
    const bool result = zekraInitialize(&engine, QUrl(), true, false);

    // A snapshot of the pointers as start-up left them, so it must stay after zekraInitialize.
    // g_logger is left out and printed on its own line, so the count runs from 0 to 20.
    const void *globals[] = { g_engine,
                              g_uiStyle,
                              g_resource,
                              g_document,
                              g_designer,
                              g_history,
                              g_tooltip.data(),
                              g_mobileServer.data(),
                              g_mobileClient.data(),
                              g_clipboard,
                              g_mobileUtil,
                              g_selector,
                              g_pan,
                              g_smartShapeCreator,
                              g_smartMattingPixel,
                              g_formatBrush,
                              g_symbol2Shape,
                              g_symbolMergeTool,
                              g_mapEditor,
                              g_splashScreen };
    int live = 0;
    for (const void *global : globals)
        live += global ? 1 : 0;

    QTextStream out(stdout);
    out << "result=" << (result ? "true" : "false") << "\n";
    out << "valid=" << (zekraValid() ? "true" : "false") << "\n";
    out << "globals=" << live << "\n";
    out << "logger=" << (g_logger ? "true" : "false") << "\n";
    out.flush();
    if (result)
        zekraUninitialize();
    return 0;
}

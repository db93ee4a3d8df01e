// Installs the log-file message handler with the given log file and sends a fatal message:
//   zlogger_fatal LOGFILE
// The process must end by abort() after the line is written; "survived" on standard output
// means it did not.
#include "runtime/Globals.h"
#include "runtime/ZLogger.h"

#include <QCoreApplication>
#include <QTextStream>

#include <sys/resource.h>

int main(int argc, char **argv)
{
    // No kernel core file for the expected abort.
    struct rlimit noCore = { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);

    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    g_logger = new ZLogger(&app);
    zekra_test::setLoggerSettingsForTest(ZLogger::LL_WARN, QString::fromLocal8Bit(argv[1]));
    qInstallMessageHandler(zekraMessageHandler);
    qFatal("fatal message %d", 7);
    QTextStream(stdout) << "survived" << Qt::endl;
    return 0;
}

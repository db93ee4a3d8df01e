// The crash handler: a child process that crashes writes "core.dmp" into its current folder,
// holding the signal and a backtrace, and still dies by that signal.
#include "ZekraTestMain.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

namespace {
// Crashes the child in the given way inside folder; returns how it ended.
bool crashChild(const QString &folder, const QString &how, QProcess::ExitStatus *status, int *code)
{
    // Returns false when the child does not start or is still running after 60 s. In that case
    // status and code stay unset, so callers wrap the call in QVERIFY, which leaves the test
    // before either is read.
    QProcess child;
    child.setWorkingDirectory(folder);
    // The helper program is looked up beside the test binary, so both must be built into the same
    // directory.
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zekraapp_child"),
                { QStringLiteral("crash"), how });
    if (!child.waitForFinished(60000)) {
        child.kill();
        // Reaps the killed child before its QProcess is destroyed.
        child.waitForFinished(10000);
        return false;
    }
    *status = child.exitStatus();
    *code = child.exitCode();
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file; the callers'
    // content checks then fail on it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestZCrashHandler : public QObject
{
    Q_OBJECT

private slots:
    void reportWrittenAndSignalKept_data();
    void reportWrittenAndSignalKept();
    void laterCrashReplacesReport();
    void symbolicLinkNotFollowed();
};

void TestZCrashHandler::reportWrittenAndSignalKept_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("name");
    QTest::newRow("null pointer write") << "segv" << int(SIGSEGV) << "SIGSEGV";
    QTest::newRow("abort") << "abort" << int(SIGABRT) << "SIGABRT";
    QTest::newRow("division by zero") << "fpe" << int(SIGFPE) << "SIGFPE";
    QTest::newRow("bus error") << "bus" << int(SIGBUS) << "SIGBUS";
    QTest::newRow("illegal instruction") << "ill" << int(SIGILL) << "SIGILL";
}

void TestZCrashHandler::reportWrittenAndSignalKept()
{
    QFETCH(QString, how);
    QFETCH(int, signal);
    QFETCH(QString, name);

    QTemporaryDir folder;
    QProcess::ExitStatus status;
    int code;
    QVERIFY(crashChild(folder.path(), how, &status, &code));
    QCOMPARE(status, QProcess::CrashExit);
    // For a child ended by a signal, QProcess on Unix hands back the signal number as the exit
    // code.
    QCOMPARE(code, signal);

    const QString path = folder.path() + QStringLiteral("/core.dmp");
    const QByteArray report = readFile(path);
    // With SIGSEGV, which is 11 on Linux, the first line must read "crash: signal 11 (SIGSEGV)".
    QVERIFY2(report.startsWith("crash: signal " + QByteArray::number(signal) + " (" +
                               name.toLatin1() + ")\n"),
             report.constData());
    // backtrace_symbols_fd writes one "object(symbol+offset)[address]" line per frame; the
    // crashing program's own frames are among them.
    const int at = report.indexOf("backtrace:\n");
    // A missing heading gives -1, and 0 is impossible once the signal line comes first.
    QVERIFY2(at > 0, report.constData());
    // 11 is the length of "backtrace:\n". Trimming drops the final newline, which would otherwise
    // add an empty last frame that fails the pattern below.
    const QList<QByteArray> frames = report.mid(at + 11).trimmed().split('\n');
    QVERIFY2(frames.size() >= 3, report.constData());
    const QRegularExpression frame(QStringLiteral(R"(^.*\[0x[0-9a-f]+\]$)"));
    for (const QByteArray &line : frames)
        QVERIFY2(frame.match(QString::fromLocal8Bit(line)).hasMatch(), line.constData());
    QVERIFY2(report.contains("zekraapp_child("), report.constData());

    struct stat info;
    QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
}

void TestZCrashHandler::laterCrashReplacesReport()
{
    QTemporaryDir folder;
    QProcess::ExitStatus status;
    int code;
    QVERIFY(crashChild(folder.path(), QStringLiteral("segv"), &status, &code));
    const QByteArray first = readFile(folder.path() + QStringLiteral("/core.dmp"));
    QVERIFY(first.contains("(SIGSEGV)"));

    // Same folder as before, so the handler finds the first report already in place.
    QVERIFY(crashChild(folder.path(), QStringLiteral("bus"), &status, &code));
    QCOMPARE(code, int(SIGBUS));
    const QByteArray second = readFile(folder.path() + QStringLiteral("/core.dmp"));
    QVERIFY(second.startsWith("crash: signal " + QByteArray::number(SIGBUS) + " (SIGBUS)\n"));
    // Catches remains of the first report, as when the file is overwritten without being
    // truncated.
    QVERIFY2(!second.contains("SIGSEGV"), second.constData());
    QCOMPARE(second.count("backtrace:"), 1);
}

void TestZCrashHandler::symbolicLinkNotFollowed()
{
    QTemporaryDir folder;
    const QString victim = folder.path() + QStringLiteral("/victim.txt");
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("untouched");
    // Flushes the text to disk before the child runs.
    file.close();
    // The link takes the report's name before the crash, so writing through it would change
    // victim.txt.
    QVERIFY(QFile::link(victim, folder.path() + QStringLiteral("/core.dmp")));

    QProcess::ExitStatus status;
    int code;
    QVERIFY(crashChild(folder.path(), QStringLiteral("segv"), &status, &code));
    // Being unable to use the report's name must not alter how the child dies.
    QCOMPARE(status, QProcess::CrashExit);
    QCOMPARE(code, int(SIGSEGV));
    QCOMPARE(readFile(victim), QByteArray("untouched"));
}

ZEKRA_TEST_MAIN(TestZCrashHandler)
#include "tst_zcrashhandler.moc"

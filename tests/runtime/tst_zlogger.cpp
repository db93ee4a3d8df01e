// The logger object and the log-file message handler: line format, level filter, file
// handling, fallbacks to standard error and the abort on a fatal message.
#include "ZekraTestMain.h"

#include "runtime/Globals.h"
#include "runtime/ZLogger.h"

#include <QDate>
#include <QFile>
#include <QMetaEnum>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Sends standard error of this process to a file while it lives.
class StderrCapture
{
public:
    // Redirects at descriptor level, so text written through stdio and text written straight to
    // the descriptor are both caught.
    StderrCapture()
    {
        m_file.open();
        // Text still buffered from before belongs to the old target and must leave before the
        // switch.
        std::fflush(stderr);
        // Keeps the original target open under a second descriptor, so that finish() can put it
        // back.
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    // Restores standard error even when a failed check leaves the test function early.
    ~StderrCapture() { finish(); }

    // Can be called again: m_saved is -1 after the first call, so the restore is skipped and just
    // the file is read.
    QByteArray finish()
    {
        if (m_saved >= 0) {
            // Pushes buffered text into the file while the redirection still holds.
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
        // A second QFile opened by name has its own position and reads from the start, independent
        // of where the writes ended.
        QFile file(m_file.fileName());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

// A missing file reads as empty, which lets the tests treat "no file" and "nothing written" alike.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Calls the handler directly, so Qt's own message filtering plays no part. The default arguments
// produce the "src/a.cpp(42)  void f()" that the expected lines contain.
void handle(QtMsgType type, const char *message, const char *file = "src/a.cpp", int line = 42,
            const char *function = "void f()")
{
    // The context stores the bare pointers, which stay valid for the length of this call.
    const QMessageLogContext context(file, line, function, "default");
    zekraMessageHandler(type, context, QString::fromUtf8(message));
}
} // namespace

// Each test gets its own folder and its own global logger at the lowest level. A test may delete
// or replace that logger, as long as g_logger is empty or deletable when cleanup() runs.
class TestZLogger : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initialValuesAndPublishedEnums();
    void lineFormat();
    void levelFilter_data();
    void levelFilter();
    void messagesAppendOneLineEach();
    void missingFolderCreated();
    void noSourceLocation();
    void messageInLocalEncoding();
    void concurrentMessagesStayWhole();
    void unwritableFileFallsBackToStandardError();
    void withoutLoggerToStandardError();
    void deletedLoggerClearsGlobal();
    void fatalWritesThenAborts();
    void showInfoEmitsOnce();
    void isNotifyEnabled_data();
    void isNotifyEnabled();

private:
    // init() does not create the "log" folder, so nearly every test that writes here also relies
    // on the handler to make it.
    QString logPath() const { return m_folder->path() + QStringLiteral("/log/zekra.log"); }

    QScopedPointer<QTemporaryDir> m_folder;
};

void TestZLogger::init()
{
    m_folder.reset(new QTemporaryDir());
    QVERIFY(m_folder->isValid());
    // A logger left over from an earlier test would make the following assignment leak it.
    QVERIFY(!g_logger);
    g_logger = new ZLogger(this);
    // At LL_DEBUG no message type is filtered out; tests of the filter set their own level.
    zekra_test::setLoggerSettingsForTest(ZLogger::LL_DEBUG, logPath());
}

void TestZLogger::cleanup()
{
    // Also fine after a test that has already deleted the logger, since deleting null does
    // nothing.
    delete g_logger;
    QVERIFY(!g_logger);
}

void TestZLogger::initialValuesAndPublishedEnums()
{
    // A separate object with its defaults, untouched by the settings that init() gave the global
    // logger.
    ZLogger fresh;
    QCOMPARE(fresh.logLevel(), ZLogger::LL_WARN);
    QVERIFY(fresh.logFilePath().isEmpty());
    QVERIFY(fresh.initialize());

    const QMetaObject &meta = ZLogger::staticMetaObject;
    const QMetaEnum level = meta.enumerator(meta.indexOfEnumerator("ZLogLevel"));
    QVERIFY(level.isValid());
    // The levels have the same numbers as Qt's message types, debug 0 to fatal 3, so the two can
    // be compared directly. QtInfoMsg, which is 4, has no level here.
    QCOMPARE(level.keyToValue("LL_DEBUG"), int(QtDebugMsg));
    QCOMPARE(level.keyToValue("LL_WARN"), int(QtWarningMsg));
    QCOMPARE(level.keyToValue("LL_CRITICAL"), int(QtCriticalMsg));
    QCOMPARE(level.keyToValue("LL_FATAL"), int(QtFatalMsg));
    const QMetaEnum levels = meta.enumerator(meta.indexOfEnumerator("ZLogLevels"));
    QVERIFY(levels.isValid());
    QVERIFY(levels.isFlag());
    QCOMPARE(levels.keyCount(), 4);
}

void TestZLogger::lineFormat()
{
    // The date is taken before and after the message, so a run across midnight still finds a match
    // in one of them.
    const QString before = QDate::currentDate().toString(QStringLiteral("yyyy-dd-MM"));
    handle(QtWarningMsg, "hello world");
    const QString after = QDate::currentDate().toString(QStringLiteral("yyyy-dd-MM"));

    const QString text = QString::fromLocal8Bit(readFile(logPath()));
    // One line reads: time in brackets, level in brackets, then message, file(line) and function
    // in braces, with two spaces between the parts.
    const QRegularExpression format(
        QStringLiteral(R"(^\[(\d{4}-\d{2}-\d{2}) \d{2}:\d{2}:\d{2}\.\d{3}\])"
                       R"(  \[WARN\]  \{hello world  src/a\.cpp\(42\)  void f\(\)\}\n$)"));
    const QRegularExpressionMatch match = format.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    // Day before month.
    QVERIFY2(match.captured(1) == before || match.captured(1) == after,
             qPrintable(match.captured(1)));
}

// A message is written when its type number is not below the level: a warning (1) passes at
// LL_WARN (1), and debug (0) does not.
void TestZLogger::levelFilter_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("levelText");

    QTest::newRow("debug at warn: nothing")
        << int(ZLogger::LL_WARN) << int(QtDebugMsg) << false << QString();
    QTest::newRow("warning at warn")
        << int(ZLogger::LL_WARN) << int(QtWarningMsg) << true << "[WARN]";
    QTest::newRow("critical at warn")
        << int(ZLogger::LL_WARN) << int(QtCriticalMsg) << true << "[CRITICAL]";
    // QtInfoMsg is 4, above even LL_FATAL at 3, so it passes at each level. It has no level text,
    // so that place in the line stays empty.
    QTest::newRow("info at warn: empty level")
        << int(ZLogger::LL_WARN) << int(QtInfoMsg) << true << QString();
    QTest::newRow("debug at debug")
        << int(ZLogger::LL_DEBUG) << int(QtDebugMsg) << true << "[DEBUG]";
    QTest::newRow("warning at critical: nothing")
        << int(ZLogger::LL_CRITICAL) << int(QtWarningMsg) << false << QString();
    QTest::newRow("critical at fatal: nothing")
        << int(ZLogger::LL_FATAL) << int(QtCriticalMsg) << false << QString();
    QTest::newRow("info at fatal: empty level")
        << int(ZLogger::LL_FATAL) << int(QtInfoMsg) << true << QString();
}

void TestZLogger::levelFilter()
{
    QFETCH(int, level);
    QFETCH(int, type);
    QFETCH(bool, written);
    QFETCH(QString, levelText);

    zekra_test::setLoggerSettingsForTest(ZLogger::ZLogLevel(level), logPath());
    QCOMPARE(int(g_logger->logLevel()), level);
    handle(QtMsgType(type), "message");

    const QByteArray text = readFile(logPath());
    if (!written) {
        QVERIFY2(text.isEmpty(), text.constData());
        return;
    }
    // With an empty level text the two pairs of spaces meet, so an info line has four spaces
    // before the brace.
    const QByteArray expected = "]  " + levelText.toLatin1() + "  {message  ";
    QVERIFY2(text.contains(expected), text.constData());
}

void TestZLogger::messagesAppendOneLineEach()
{
    // QFile does not create folders, and this test needs a file in place before the first message.
    QDir().mkpath(QFileInfo(logPath()).absolutePath());
    QFile existing(logPath());
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // This line has to survive, which shows that the handler appends and does not truncate.
    existing.write("kept\n");
    existing.close();

    handle(QtWarningMsg, "first");
    handle(QtCriticalMsg, "second");

    const QList<QByteArray> lines = readFile(logPath()).split('\n');
    QCOMPARE(lines.size(), 4); // three lines and the empty rest after the last line end
    QCOMPARE(lines.at(0), QByteArray("kept"));
    QVERIFY(lines.at(1).contains("[WARN]  {first  "));
    QVERIFY(lines.at(2).contains("[CRITICAL]  {second  "));
    QVERIFY(lines.at(3).isEmpty());
}

void TestZLogger::missingFolderCreated()
{
    // Three folder levels are missing, so the whole path must be made and not just its last part.
    const QString deep = m_folder->path() + QStringLiteral("/a/b/c/zekra.log");
    zekra_test::setLoggerSettingsForTest(ZLogger::LL_WARN, deep);
    handle(QtWarningMsg, "into a new folder");
    QVERIFY(readFile(deep).contains("{into a new folder  "));
}

void TestZLogger::noSourceLocation()
{
    zekraMessageHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("msg"));
    const QByteArray text = readFile(logPath());
    QVERIFY2(text.endsWith("  [WARN]  {msg  (0)  }\n"), text.constData());
}

// The literal is split after \x9f because a hex escape takes in each hex digit that follows, and
// the "e" would become part of it.
void TestZLogger::messageInLocalEncoding()
{
    // The tests run with a UTF-8 locale.
    handle(QtWarningMsg,
           "Gr\xc3\xbc\xc3\x9f"
           "e \xe6\x96\x87\xe6\xa1\xa3");
    QVERIFY(readFile(logPath()).contains(QString::fromUtf8("{Grüße 文档  ").toLocal8Bit()));
}

void TestZLogger::concurrentMessagesStayWhole()
{
    const int threadCount = 8;
    // Being constant, this can be read in the lambda without a capture; t changes with each round
    // and is captured by value.
    const int perThread = 200;
    QList<QThread *> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.append(QThread::create([t] {
            for (int i = 0; i < perThread; ++i)
                handle(QtWarningMsg,
                       QByteArray("thread " + QByteArray::number(t) + " message " +
                                  QByteArray::number(i))
                           .constData());
        }));
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        // A thread must have finished before its object is deleted.
        QVERIFY(thread->wait(60000));
        delete thread;
    }

    const QList<QByteArray> lines = readFile(logPath()).split('\n');
    // 8 * 200 messages plus the empty rest after the last line end make 1601 pieces. Fewer would
    // mean lost lines.
    QCOMPARE(lines.size(), threadCount * perThread + 1);
    // Anchored at both ends, so two messages mixed into one line cannot match. The 23 characters
    // are the date (10), a space and the time with milliseconds (12).
    const QRegularExpression whole(
        QStringLiteral(R"(^\[[-0-9 :.]{23}\]  \[WARN\])"
                       R"(  \{thread \d+ message \d+  src/a\.cpp\(42\)  void f\(\)\}$)"));
    for (int i = 0; i < lines.size() - 1; ++i)
        QVERIFY2(whole.match(QString::fromLatin1(lines.at(i))).hasMatch(), lines.at(i).constData());
}

void TestZLogger::unwritableFileFallsBackToStandardError()
{
    // A plain file where the log folder should be: neither the folder nor the file can be
    // made (this holds for root too).
    const QString blocker = m_folder->path() + QStringLiteral("/blocker");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    zekra_test::setLoggerSettingsForTest(ZLogger::LL_WARN, blocker + QStringLiteral("/zekra.log"));

    StderrCapture capture;
    handle(QtWarningMsg, "not lost");
    // The fallback has to work again for a later message and not just for the first failure.
    handle(QtWarningMsg, "nor this");
    // Ends the capture before the checks, so that their own output goes to the real standard
    // error.
    const QByteArray err = capture.finish();
    QVERIFY2(err.contains("[WARN]  {not lost  src/a.cpp(42)  void f()}\n"), err.constData());
    QVERIFY2(err.contains("[WARN]  {nor this  "), err.constData());
}

void TestZLogger::withoutLoggerToStandardError()
{
    delete g_logger;
    QVERIFY(!g_logger);
    StderrCapture capture;
    // Without a logger there is no level to filter by, so even a debug message gets through.
    handle(QtDebugMsg, "before start-up");
    const QByteArray err = capture.finish();
    QVERIFY2(err.contains("[DEBUG]  {before start-up  src/a.cpp(42)  void f()}\n"),
             err.constData());
    QVERIFY(!QFile::exists(logPath()));
}

void TestZLogger::deletedLoggerClearsGlobal()
{
    // The logger dies with its parent (the application object in the program).
    QObject *parent = new QObject();
    // Frees the logger made by init() before the pointer is overwritten.
    delete g_logger;
    g_logger = new ZLogger(parent);
    zekra_test::setLoggerSettingsForTest(ZLogger::LL_WARN, logPath());
    // A QObject deletes its children, so the logger goes without a direct delete and the global
    // must still end up empty.
    delete parent;
    QVERIFY(!g_logger);

    StderrCapture capture;
    handle(QtWarningMsg, "after the logger");
    QVERIFY(capture.finish().contains("{after the logger  "));
    // The file path belonged to the deleted logger, so the later message must not create that
    // file.
    QVERIFY(!QFile::exists(logPath()));

    // Another logger that is not the global one leaves the global alone.
    g_logger = new ZLogger(this);
    delete new ZLogger();
    QVERIFY(g_logger);
}

void TestZLogger::fatalWritesThenAborts()
{
    // A fatal message aborts the process, so it has to happen in a child.
    QProcess child;
    // The helper program is expected beside this test's executable and takes the log path as its
    // argument.
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zlogger_fatal"),
                { logPath() });
    QVERIFY(child.waitForStarted(30000));
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // On Unix, QProcess gives the signal number as the exit code of a crashed child.
    QCOMPARE(child.exitCode(), int(SIGABRT));
    QVERIFY(!child.readAllStandardOutput().contains("survived"));

    const QByteArray text = readFile(logPath());
    // The single line is complete although the process died right after it, so it must reach the
    // file before the abort.
    QCOMPARE(text.count('\n'), 1);
    QVERIFY2(text.contains("  [FATAL]  {fatal message 7  "), text.constData());
}

void TestZLogger::showInfoEmitsOnce()
{
    QSignalSpy spy(g_logger, &ZLogger::infoChanged);
    g_logger->showInfo(QStringLiteral("opening the document"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("opening the document"));

    // Invokable from QML through the meta-object.
    QVERIFY(
        QMetaObject::invokeMethod(g_logger, "showInfo", Q_ARG(QString, QStringLiteral("hint"))));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("hint"));
}

// The comparison runs the other way from the log filter: enabled means the asked level is not
// above the configured one. At LL_WARN (1), debug (0) is enabled and critical (2) is not.
void TestZLogger::isNotifyEnabled_data()
{
    QTest::addColumn<int>("configured");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("warn asks debug") << int(ZLogger::LL_WARN) << int(ZLogger::LL_DEBUG) << true;
    QTest::newRow("warn asks warn") << int(ZLogger::LL_WARN) << int(ZLogger::LL_WARN) << true;
    QTest::newRow("warn asks critical")
        << int(ZLogger::LL_WARN) << int(ZLogger::LL_CRITICAL) << false;
    QTest::newRow("debug asks debug") << int(ZLogger::LL_DEBUG) << int(ZLogger::LL_DEBUG) << true;
    QTest::newRow("debug asks fatal") << int(ZLogger::LL_DEBUG) << int(ZLogger::LL_FATAL) << false;
    QTest::newRow("fatal asks fatal") << int(ZLogger::LL_FATAL) << int(ZLogger::LL_FATAL) << true;
}

void TestZLogger::isNotifyEnabled()
{
    QFETCH(int, configured);
    QFETCH(int, asked);
    QFETCH(bool, enabled);
    zekra_test::setLoggerSettingsForTest(ZLogger::ZLogLevel(configured), logPath());
    QCOMPARE(g_logger->isNotifyEnabled(ZLogger::ZLogLevel(asked)), enabled);
}

ZEKRA_TEST_MAIN(TestZLogger)
#include "tst_zlogger.moc"

/*
 * Formats Qt messages and appends them to the log file of the process-wide logger, with standard
 * error as the fallback. zekraMessageHandler holds s_logMutex while it reads g_logger and writes;
 * the ZLogger destructor and the test hook take the same mutex, so neither can clear the pointer
 * or change the settings in mid-message. A per-thread flag catches messages raised inside the
 * handler, which would otherwise wait for a lock their own thread holds. Status-bar texts take a
 * separate path: showInfo only emits a signal.
 */
#include "runtime/ZLogger.h"

#include "runtime/Globals.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <cstdlib>

namespace {
// Guards the process-wide logger pointer against its deletion while a message is being
// handled, and serialises the writes of messages from several threads.
QBasicMutex s_logMutex;
// Set while this thread is inside the handler: a message raised by the handler's own file
// operations goes straight to standard error instead of locking again.
thread_local bool s_inHandler = false;

const char *levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "[DEBUG]";
    case QtWarningMsg:
        return "[WARN]";
    case QtCriticalMsg:
        return "[CRITICAL]";
    case QtFatalMsg:
        return "[FATAL]";
    // Types without a case, such as QtInfoMsg, get an empty tag.
    default:
        return "";
    }
}

QByteArray formatLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QByteArray line = QDateTime::currentDateTime()
                          .toString(QStringLiteral("[yyyy-dd-MM hh:mm:ss.zzz]"))
                          .toLocal8Bit();
    line += "  ";
    line += levelText(type);
    line += "  {";
    line += message.toLocal8Bit();
    line += "  ";
    // Qt leaves file and function null when the build records no message context, as release
    // builds do by default; empty text then takes their place.
    line += context.file ? context.file : "";
    line += '(';
    line += QByteArray::number(context.line);
    line += ")  ";
    line += context.function ? context.function : "";
    line += "}\n";
    return line;
}

void writeToStandardError(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

bool appendToFile(const QString &path, const QByteArray &line)
{
    if (path.isEmpty())
        return false;
    // The folder is created and the file opened anew for each message, so a log deleted while the
    // program runs comes back with the next one.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text))
        return false;
    // A line that was written only in part counts as failed, and the handler then repeats it whole
    // on standard error.
    const bool written = file.write(line) == line.size() && file.flush();
    file.close();
    return written;
}
} // namespace

class ZLoggerTestAccess
{
public:
    static void apply(ZLogger::ZLogLevel level, const QString &path)
    {
        QMutexLocker lock(&s_logMutex);
        if (!g_logger)
            return;
        g_logger->m_logLevel = level;
        g_logger->m_logFilePath = path;
    }
};

ZLogger::ZLogger(QObject *parent) : QObject(parent) { }

ZLogger::~ZLogger()
{
    QMutexLocker lock(&s_logMutex);
    if (g_logger == this)
        g_logger = nullptr;
}

bool ZLogger::initialize()
{
    return true;
}

void ZLogger::uninitialize() { }

ZLogger::ZLogLevel ZLogger::logLevel() const
{
    return m_logLevel;
}

QString ZLogger::logFilePath() const
{
    return m_logFilePath;
}

bool ZLogger::isNotifyEnabled(ZLogLevel level) const
{
    return m_logLevel >= level;
}

void ZLogger::showInfo(const QString &info)
{
    emit infoChanged(info);
}

void zekraMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (s_inHandler) {
        writeToStandardError(formatLine(type, context, message));
        if (type == QtFatalMsg)
            std::abort();
        return;
    }
    s_inHandler = true;
    {
        QMutexLocker lock(&s_logMutex);
        if (!g_logger) {
            writeToStandardError(formatLine(type, context, message));
        } else if (int(type) >= int(g_logger->logLevel())) {
            const QByteArray line = formatLine(type, context, message);
            if (!appendToFile(g_logger->logFilePath(), line))
                writeToStandardError(line);
        }
    }
    s_inHandler = false;
    // The abort comes after the line has been flushed and the lock released. A fatal message
    // passes the level test at every setting, since its value 3 equals the highest level.
    if (type == QtFatalMsg)
        std::abort();
}

namespace zekra_test {
void setLoggerSettingsForTest(ZLogger::ZLogLevel level, const QString &path)
{
    ZLoggerTestAccess::apply(level, path);
}
} // namespace zekra_test

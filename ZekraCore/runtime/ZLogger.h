#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

// Carries status-bar information texts and holds the settings of the log-file message
// handler. QML singleton "Logger".
class ZEKRACORE_EXPORT ZLogger : public QObject
{
    Q_OBJECT
public:
    // The values equal Qt's message types debug, warning, critical and fatal, so the handler
    // compares them directly with the type of each message.
    enum ZLogLevel { LL_DEBUG = 0, LL_WARN = 1, LL_CRITICAL = 2, LL_FATAL = 3 };
    Q_ENUM(ZLogLevel)
    Q_DECLARE_FLAGS(ZLogLevels, ZLogLevel)
    Q_FLAG(ZLogLevels)

    explicit ZLogger(QObject *parent = nullptr);
    // Clears the process-wide logger pointer when it names this object, so the message
    // handler falls back to standard error instead of reaching a deleted object.
    ~ZLogger() override;

    bool initialize();
    void uninitialize();

    // Messages of a lower level than this are not written by the handler.
    ZLogLevel logLevel() const;
    // The file that the handler appends to.
    QString logFilePath() const;
    // True when the configured log level is greater than or equal to level.
    bool isNotifyEnabled(ZLogLevel level) const;

    // Emits infoChanged(info); nothing is stored.
    Q_INVOKABLE void showInfo(const QString &info);

signals:
    void infoChanged(const QString &info);

private:
    // Lets the test hook below set the fields; the class itself offers no setters.
    friend class ZLoggerTestAccess;

    ZLogLevel m_logLevel = LL_WARN;
    QString m_logFilePath;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZLogger::ZLogLevels)

// Qt message handler (for qInstallMessageHandler) that appends each message at or above the
// logger's level to its log file, one line per message, and aborts the process on a fatal
// message. Without a logger, or when the log file cannot be written, the line goes to
// standard error instead.
ZEKRACORE_EXPORT void zekraMessageHandler(QtMsgType type, const QMessageLogContext &context,
                                          const QString &message);

namespace zekra_test {
// Test hook: sets the level and log file path of the process-wide logger, if there is one.
ZEKRACORE_EXPORT void setLoggerSettingsForTest(ZLogger::ZLogLevel level, const QString &path);
} // namespace zekra_test

#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>

// Carries status-bar information texts and holds the settings of the log-file message
// handler. QML singleton "Logger".
class ZEKRACORE_EXPORT ZLogger : public QObject
{
    Q_OBJECT
public:
    enum ZLogLevel { LL_DEBUG = 0, LL_WARN = 1, LL_CRITICAL = 2, LL_FATAL = 3 };
    Q_ENUM(ZLogLevel)
    Q_DECLARE_FLAGS(ZLogLevels, ZLogLevel)
    Q_FLAG(ZLogLevels)

    explicit ZLogger(QObject *parent = nullptr);
    ~ZLogger() override;

    bool initialize();
    void uninitialize();

    Q_INVOKABLE void showInfo(const QString &info);

signals:
    void infoChanged(const QString &info);
};

#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <QVariant>

class QQmlEngine;

// The application-services object: QML engine handle, folders, settings and QML object
// services. QML singleton "Zekra".
class ZEKRACORE_EXPORT ZEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableDesign READ enableDesign CONSTANT)
    Q_PROPERTY(QString tempPath READ tempPath WRITE setTempPath NOTIFY tempPathChanged)
    Q_PROPERTY(bool isMobile READ isMobile CONSTANT)

public:
    explicit ZEngine(QObject *parent = nullptr);
    ~ZEngine() override;

    bool initialize(QQmlEngine *engine, bool enableDesign, const QString &tempPath);
    void uninitialize();
    static void setNeedClearTempPath(bool needClear);
    static bool needClearTempPath();

    void loadApplicationConfig();
    Q_INVOKABLE void saveApplicationConfig();

    void setAsMobile();
    bool isMobile() const;
    bool enableDesign() const;

    QQmlEngine *qmlEngine() const;

    QString tempPath() const;
    void setTempPath(const QString &path);

    Q_INVOKABLE QString getWriteablePath() const;

    Q_INVOKABLE QVariant contextProperty(const QString &name) const;
    Q_INVOKABLE void registerContextProperty(const QString &name, QObject *p);

signals:
    void tempPathChanged();

private:
    QQmlEngine *m_engine = nullptr;
    QString m_tempPath;
    bool m_enableDesign = false;
    QSettings m_settings;
    bool m_isMobile = false;
    static bool s_needClearTempPath;
};

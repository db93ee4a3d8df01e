#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>

// One entry of the recent-documents list: the local path of a document file and the local
// time of its last use ("yyyy.MM.dd hh:mm:ss.zzz"). The document owns its entries and hands
// them to QML as plain objects; `time` reads the time without its milliseconds.
class ZEKRACORE_EXPORT ZRecentDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY fileChanged)
    Q_PROPERTY(QString time READ timeWithoutMilliSeconds NOTIFY fileChanged)

public:
    ZRecentDocument();
    ZRecentDocument(const QString &url, const QString &time);
    // Copies the path and the time; the copy has no parent.
    ZRecentDocument(const ZRecentDocument &other);
    ZRecentDocument &operator=(const ZRecentDocument &other);

    // The local path of the document file (a path, not a URL).
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    // The full stored time, with milliseconds.
    QString time() const { return m_time; }
    void setTime(const QString &time);
    // The stored time without its fractional seconds: "2026.03.01 10:20:30.123" reads
    // "2026.03.01 10:20:30". A time without fractional seconds is returned whole.
    QString timeWithoutMilliSeconds() const;

signals:
    void fileChanged();

private:
    QString m_url;
    QString m_time;
};

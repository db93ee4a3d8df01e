#pragma once

#include "Store/ZPackage.h"
#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>

class QNetworkAccessManager;
class QNetworkReply;

// The client of the store's review of uploaded packages: lists the packages waiting for
// review, passed or rejected, and passes, rejects, puts online, takes offline or deletes one
// package by its MD5; for an author, lists the account's own uploads with the notices of the
// reviewer's decisions on them. A library class for an administration page and the personal
// centre; it is not registered with QML.
//
// One reply runs at a time. A request made meanwhile waits and goes out, in order, once the
// running reply has ended; a request equal to one already waiting is dropped. Replies are
// dispatched on their "statusCode" compared as a whole: only a list reply (s000014) changes
// the reviewer; the code of every reply read is kept in lastStatusCode(). Every request ends in
// answered(), with the reply's text, or {"statusCode":"s100001"} when no reply came (no
// connection, a timeout, a reply that is not JSON, a redirection), so a page can show each
// answer and each failure.
//
// Ownership: the listed packages are children of the reviewer; a replaced list's packages are
// deleted after packagesChanged() has told the page to drop them.
class ZEKRACORE_EXPORT ZPackagesReviewer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> packages READ packagesObj NOTIFY packagesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The latest notices of the account's own list ("mine"), newest first: objects with md5,
    // name, decision ("pass", "nopass", "online", "offline", "delete"), reason and at.
    Q_PROPERTY(QVariantList notices READ notices NOTIFY packagesChanged)
public:
    static constexpr int PageSize = 50;

    explicit ZPackagesReviewer(QObject *parent = nullptr);
    ~ZPackagesReviewer() override;

    // Requests the "reviewing" list; true.
    bool initialize();

    QList<ZPackage *> packages() const { return m_packages; }
    QList<QObject *> packagesObj() const;
    // Pages of PageSize packages the last list reply announced.
    int pageCount() const { return m_pageCount; }
    // The "statusCode" of the last reply read, empty before the first.
    QString lastStatusCode() const { return m_lastStatusCode; }

    // A reply runs.
    bool requesting() const;
    // A reply runs or requests wait.
    bool busy() const { return requesting() || !m_waiting.isEmpty(); }
    // Requests waiting behind the running reply.
    int waitingCount() const { return m_waiting.size(); }

    QVariantList notices() const { return m_notices; }

    // "reviewing" (waiting for review), "reviewed" (passed), "unreviewed" (rejected) or "mine"
    // (the logged-in account's own uploads, in any state); any other type asks for the bare
    // server address.
    Q_INVOKABLE void requestPackages(const QString &type);
    Q_INVOKABLE void passReview(const QString &packageMd5);
    // reason, when given, is kept by the server with the rejection.
    Q_INVOKABLE void nopassReview(const QString &packageMd5, const QString &reason = QString());
    // The reason the listed package with packageMd5 was rejected for; empty when none.
    Q_INVOKABLE QString reviewReason(const QString &packageMd5) const
    {
        return m_reasons.value(packageMd5);
    }
    // The review status of the listed package with packageMd5: 0 waiting, 1 passed, -1
    // rejected; 0 for one not listed.
    Q_INVOKABLE int reviewStatus(const QString &packageMd5) const
    {
        return m_statuses.value(packageMd5);
    }
    // Whether the listed package with packageMd5 is online (in the catalogue).
    Q_INVOKABLE bool isOnline(const QString &packageMd5) const
    {
        return m_online.contains(packageMd5);
    }
    Q_INVOKABLE void onlineReview(const QString &packageMd5);
    // Takes a passed package out of the catalogue; it stays passed.
    Q_INVOKABLE void offlineReview(const QString &packageMd5);
    Q_INVOKABLE void deleteReview(const QString &packageMd5);
    // The server offers no download of an upload: only logged.
    Q_INVOKABLE void downloadReview(const QString &packageMd5);

    // Sends path after host by method rt (RT_TYPE) with content as a form body, or queues it
    // while a reply runs. Nothing goes out without a known server address.
    void request(const QString &host, const QString &path, int rt,
                 const QString &content = QString());
    // As request(), with what answered() reports for it.
    void request(const QString &host, const QString &path, int rt, const QString &content,
                 const QString &operation, const QString &packageMd5);
    // Aborts the running reply, which then reports nothing; the next waiting request goes.
    void cancelRequest();
    // Empties the list; its packages are deleted after packagesChanged().
    void clearPackages();
    // Reads a list reply's message: {"count": N, "packages": [...]}. False, with the list
    // unchanged and packagesChanged() emitted, for any other value.
    bool parsePackages(const QJsonValue &value);

signals:
    void packagesChanged();
    void busyChanged();
    // A request ended. operation is the list's type ("reviewing", "reviewed", "unreviewed")
    // or "pass", "nopass", "online", "offline", "delete"; packageMd5 is empty for a list; reply is
    // the reply's text, {"statusCode":"s100001"} when none came. A cancelled request says nothing.
    void answered(const QString &operation, const QString &packageMd5, const QString &reply);

private:
    struct Request
    {
        QString host;
        QString path;
        int rt = 0;
        QString content;
        QString operation;
        QString md5;

        bool operator==(const Request &other) const
        {
            return host == other.host && path == other.path && rt == other.rt &&
                content == other.content;
        }
    };

    void send(const Request &request);
    void sendNext();
    void slotReadyRead();
    void slotFinished();
    // Reads a reply; false when it is not a JSON object.
    bool parseResponse(const QByteArray &buffer);
    void setBusy();

    QList<ZPackage *> m_packages;
    QHash<QString, QString> m_reasons;
    QHash<QString, int> m_statuses;
    QSet<QString> m_online;
    QVariantList m_notices;
    int m_pageCount = 0;
    QString m_lastStatusCode;

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QList<Request> m_waiting;
    QByteArray m_buffer;
    bool m_cancelled = false;
    bool m_busy = false;
    QString m_operation;
    QString m_md5;
};

#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// A request object of the store pages, and the fetch of a dropped web image. QML type
// "ZHttpRequest".
//
// At most one reply runs at a time; a request or multipart post made meanwhile waits in a
// queue of at most queueMax entries (the oldest is dropped beyond it) and goes out when the
// running reply ends. queueMax 1 aborts the running reply for the new request; 0 never
// queues. replyInfo holds the text of the last completed reply, reported at every reply even
// when the text repeats, or the path of the last saved image. A request that failed (no
// connection, a timeout, a redirection, a reply without a status code) reports FailureReply,
// the reply of a failed connection; an aborted request and a failed image download never
// change it. requestFinished() comes first when a reply ends, before anything changes.
class ZEKRACORE_EXPORT ZHttpRequest : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString replyInfo READ replyInfo WRITE setReplyInfo NOTIFY replyInfoChanged)
    Q_PROPERTY(int queueMax READ queueMax WRITE setQueueMax NOTIFY queueMaxChanged)
    Q_PROPERTY(bool requesting READ requesting NOTIFY requestingChanged)
public:
    // The largest image that downImage accepts; a larger reply is aborted.
    static constexpr qint64 MaxImageBytes = 50 * 1024 * 1024;
    // The reply text of a request that failed: status code "s100001".
    static const QString FailureReply;

    explicit ZHttpRequest(QObject *parent = nullptr);
    ~ZHttpRequest() override;

    QString replyInfo() const { return m_replyInfo; }
    // Reported only when the text differs.
    void setReplyInfo(const QString &info);
    int queueMax() const { return m_queueMax; }
    // A negative value counts as 0; waiting requests beyond the new limit are dropped, oldest
    // first.
    void setQueueMax(int queueMax);
    bool requesting() const;
    // The requests waiting, oldest first.
    int waitingCount() const { return m_waiting.size(); }

    // Sends path after host by method rt (RT_TYPE) with the form text content, or queues it
    // while a reply runs. A request equal to the oldest waiting one is not queued again.
    Q_INVOKABLE void request(const QString &host, const QString &path, int rt,
                             const QString &content);
    // Posts content as the one multipart form field name; queued like request while a reply
    // runs.
    Q_INVOKABLE void putData(const QString &host, const QString &path, const QString &content,
                             const QString &name);
    // Aborts the running reply without a change of replyInfo; the oldest waiting request
    // goes out next.
    Q_INVOKABLE void cancelRequest();

    // Fetches an image over http or https into a new file of the temporary folder. When the
    // reply decodes as an image it is written there and replyInfo becomes the file's path.
    // Does nothing while a reply runs, for other schemes, and for a suffix no image writer
    // handles; a reply over MaxImageBytes is aborted and writes nothing.
    Q_INVOKABLE void downImage(const QUrl &url);

signals:
    void replyInfoChanged();
    void requestFinished();
    void queueMaxChanged();
    void requestingChanged();

private:
    struct Waiting
    {
        QString host;
        QString path;
        int rt = 0;
        QString content;
        // Set for a multipart post: the name of its one field.
        bool multipart = false;
        QString name;

        bool operator==(const Waiting &other) const
        {
            return host == other.host && path == other.path && rt == other.rt &&
                content == other.content && multipart == other.multipart && name == other.name;
        }
    };

    QNetworkAccessManager *manager();
    // Queues a request made while a reply runs; false when no reply runs.
    bool queueWhileRunning(const Waiting &waiting);
    void enQueue(const Waiting &waiting);
    void deQueue();
    void send(const Waiting &waiting);
    void start(QNetworkReply *reply);
    void onReadyRead();
    void onFinished();
    void saveDownloadedImage();
    // True when reply is a JSON object with a status code.
    static bool hasStatusCode(const QByteArray &reply);

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_buffer;
    QString m_replyInfo;
    QList<Waiting> m_waiting;
    int m_queueMax = 5;
    bool m_cancelled = false;
    // Format of the image file to write, from the URL's suffix; empty for a text request.
    QString m_imageSuffix;
    bool m_tooLarge = false;
};

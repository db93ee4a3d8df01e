#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// One request to the store server, and the fetch of a dropped web image. QML type
// "ZHttpRequest".
//
// At most one reply runs at a time. replyInfo holds the text of the last completed reply or the
// path of the last saved image; a failed request never changes it.
class ZEKRACORE_EXPORT ZHttpRequest : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString replyInfo READ replyInfo WRITE setReplyInfo NOTIFY replyInfoChanged)
    Q_PROPERTY(bool requesting READ requesting NOTIFY requestingChanged)
public:
    // The largest image that downImage accepts; a larger reply is aborted.
    static constexpr qint64 MaxImageBytes = 50 * 1024 * 1024;

    explicit ZHttpRequest(QObject *parent = nullptr);
    ~ZHttpRequest() override;

    QString replyInfo() const { return m_replyInfo; }
    void setReplyInfo(const QString &info);
    bool requesting() const;

    // Fetches an image over http or https into a new file of the temporary folder. When the
    // reply decodes as an image it is written there and replyInfo becomes the file's path.
    // Does nothing while a reply runs, for other schemes, and for a suffix no image writer
    // handles; a reply over MaxImageBytes is aborted and writes nothing.
    Q_INVOKABLE void downImage(const QUrl &url);

signals:
    void replyInfoChanged();
    void requestFinished();
    void requestingChanged();

private:
    void onReadyRead();
    void onFinished();
    void saveDownloadedImage();

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_buffer;
    QString m_replyInfo;
    // Format of the image file to write, from the URL's suffix; empty for a text request.
    QString m_imageSuffix;
    bool m_tooLarge = false;
};

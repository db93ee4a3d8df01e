#include "Store/ZHttpRequest.h"

#include "runtime/Globals.h"
#include "runtime/ZEngine.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

ZHttpRequest::ZHttpRequest(QObject *parent) : QObject(parent) { }

ZHttpRequest::~ZHttpRequest()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void ZHttpRequest::setReplyInfo(const QString &info)
{
    if (info == m_replyInfo)
        return;
    m_replyInfo = info;
    emit replyInfoChanged();
}

bool ZHttpRequest::requesting() const
{
    return !m_reply.isNull();
}

void ZHttpRequest::downImage(const QUrl &url)
{
    if (m_reply) {
        qDebug() << "One request is running";
        return;
    }
    // Only web images are fetched: any other scheme (file, ftp, data, qrc) is refused.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning() << "refused image url" << url.toString(QUrl::RemoveUserInfo);
        return;
    }
    const QString fileName = url.fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    if (!QImageWriter::supportedImageFormats().contains(suffix.toLatin1())) {
        qWarning() << "no image writer for" << suffix;
        return;
    }

    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    m_buffer.clear();
    m_tooLarge = false;
    m_imageSuffix = suffix;
    QNetworkRequest request(url);
    m_reply = m_manager->get(request);
    connect(m_reply.data(), &QNetworkReply::readyRead, this, &ZHttpRequest::onReadyRead);
    connect(m_reply.data(), &QNetworkReply::finished, this, &ZHttpRequest::onFinished);
    emit requestingChanged();
}

void ZHttpRequest::onReadyRead()
{
    if (!m_reply || m_tooLarge)
        return;
    const QByteArray chunk = m_reply->readAll();
    if (!m_imageSuffix.isEmpty() && m_buffer.size() + chunk.size() > MaxImageBytes) {
        qWarning() << "image larger than" << MaxImageBytes << "bytes, download stopped";
        m_tooLarge = true;
        m_buffer.clear();
        m_reply->abort();
        return;
    }
    m_buffer.append(chunk);
}

void ZHttpRequest::onFinished()
{
    QNetworkReply *reply = m_reply.data();
    if (!reply)
        return;
    if (!m_tooLarge)
        onReadyRead();
    m_reply = nullptr;
    emit requestFinished();

    const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (m_tooLarge) {
        // Already reported; nothing is written.
    } else if (reply->error() != QNetworkReply::NoError) {
        qWarning() << "Request failed:" << reply->errorString();
    } else if (redirect.isValid()) {
        qDebug() << "redirection url" << redirect.toUrl();
    } else if (!m_imageSuffix.isEmpty()) {
        saveDownloadedImage();
    } else {
        m_replyInfo = QString::fromUtf8(m_buffer);
        emit replyInfoChanged();
    }
    reply->deleteLater();
    m_buffer.clear();
    m_imageSuffix.clear();
    m_tooLarge = false;
    emit requestingChanged();
}

void ZHttpRequest::saveDownloadedImage()
{
    QBuffer source(&m_buffer);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning() << "downloaded data is no image:" << reader.errorString();
        return;
    }
    const QString tempPath = g_engine ? g_engine->tempPath() : QString();
    if (tempPath.isEmpty())
        return;
    // A new file each time, created exclusively, so an existing file is never overwritten.
    QTemporaryFile file(tempPath +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss")) +
                        QStringLiteral("-XXXXXX.") + m_imageSuffix);
    file.setAutoRemove(false);
    if (!file.open()) {
        qWarning() << "cannot create" << file.fileTemplate() << file.errorString();
        return;
    }
    QImageWriter writer(&file, m_imageSuffix.toLatin1());
    if (!writer.write(image)) {
        qWarning() << "cannot write" << file.fileName() << writer.errorString();
        file.remove();
        return;
    }
    file.close();
    m_replyInfo = QFileInfo(file.fileName()).absoluteFilePath();
    emit replyInfoChanged();
}

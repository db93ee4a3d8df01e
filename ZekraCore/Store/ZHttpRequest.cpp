/*
 * Runs one network request at a time for a page and publishes its result as the replyInfo text.
 * request() and putData() send at once when idle and otherwise join a bounded queue; downImage()
 * uses the same reply slot but is refused while it is taken. The reply's data collects in m_buffer
 * through onReadyRead(), and onFinished() judges it, publishes an answer, a failure code or the
 * path of a saved image, frees the slot and sends the next waiting request. A non-empty
 * m_imageSuffix is what tells an image download from a store request.
 */
#include "Store/ZHttpRequest.h"

#include "Store/ZJsonHelper.h"
#include "Store/ZNetHelper.h"
#include "Store/ZNetworkCookieJar.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

namespace {
// A form field name as a multipart header carries it: quotes and line breaks are escaped the
// way browsers escape them, so a name cannot end its header or start another one.
QByteArray dispositionName(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}
} // namespace

const QString ZHttpRequest::FailureReply = QStringLiteral("{\"statusCode\":\"s100001\"}");

ZHttpRequest::ZHttpRequest(QObject *parent) : QObject(parent) { }

ZHttpRequest::~ZHttpRequest()
{
    // Emptied before the reply is given up, so that deQueue() could find nothing more to send.
    m_waiting.clear();
    abandonRunningReply(m_reply, this);
}

void ZHttpRequest::setReplyInfo(const QString &info)
{
    if (info == m_replyInfo)
        return;
    m_replyInfo = info;
    emit replyInfoChanged();
}

void ZHttpRequest::setQueueMax(int queueMax)
{
    // A maximum of 0 means that nothing waits: a request made while another runs is dropped.
    queueMax = qMax(0, queueMax);
    if (queueMax == m_queueMax)
        return;
    m_queueMax = queueMax;
    // The oldest go first: lowering the maximum to 1 with A, B and C waiting keeps C.
    while (m_waiting.size() > m_queueMax)
        m_waiting.removeFirst();
    emit queueMaxChanged();
}

bool ZHttpRequest::requesting() const
{
    return !m_reply.isNull();
}

QNetworkAccessManager *ZHttpRequest::manager()
{
    // Created on first use and then shared by store requests and image downloads, so a change to
    // its cookie jar carries over from one to the other.
    if (!m_manager)
        m_manager = ZNetHelper::createManager(this);
    return m_manager;
}

void ZHttpRequest::request(const QString &host, const QString &path, int rt, const QString &content)
{
    const Waiting waiting { host, path, rt, content, false, QString() };
    if (!queueWhileRunning(waiting))
        send(waiting);
}

void ZHttpRequest::putData(const QString &host, const QString &path, const QString &content,
                           const QString &name)
{
    // The multipart branch of send() always posts and does not read the request type given here.
    const Waiting waiting { host, path, RT_POST, content, true, name };
    if (!queueWhileRunning(waiting))
        send(waiting);
}

void ZHttpRequest::cancelRequest()
{
    if (!m_reply)
        return;
    // Set before abort(), which emits finished() and may do so before returning; onFinished()
    // needs the flag to discard the reply instead of publishing it.
    m_cancelled = true;
    m_reply->abort();
}

bool ZHttpRequest::queueWhileRunning(const Waiting &waiting)
{
    if (!m_reply)
        return false;
    qDebug() << "One request is running";
    // Only the oldest waiting request is compared: with A and B waiting, another A is ignored but
    // another B is queued again. The result is true either way, so the caller does not send it.
    if (m_waiting.isEmpty() || !(m_waiting.first() == waiting))
        enQueue(waiting);
    return true;
}

void ZHttpRequest::enQueue(const Waiting &waiting)
{
    m_waiting.append(waiting);
    while (m_waiting.size() > m_queueMax)
        m_waiting.removeFirst();
    // With room for one request only, the newest request replaces the running one.
    if (m_queueMax == 1 && m_reply) {
        // The new request is already in the queue at this point, because onFinished() picks it up
        // through deQueue() once the abort ends the running reply.
        m_cancelled = true;
        m_reply->abort();
    }
}

void ZHttpRequest::deQueue()
{
    if (m_waiting.isEmpty() || m_reply)
        return;
    send(m_waiting.takeFirst());
}

void ZHttpRequest::send(const Waiting &waiting)
{
    m_buffer.clear();
    m_cancelled = false;
    m_tooLarge = false;
    // Without this, a store reply following an image download would be taken for an image, limited
    // in size and decoded.
    m_imageSuffix.clear();
    QNetworkAccessManager *network = manager();
    if (!waiting.multipart) {
        qDebug() << "request" << waiting.host << ZNetHelper::loggedPath(waiting.path);
        start(ZNetHelper::send(network, waiting.host, waiting.path, waiting.rt, waiting.content));
        return;
    }
    qDebug() << "put data" << waiting.host << ZNetHelper::loggedPath(waiting.path);
    ZNetHelper::copyLoginCookies(network);
    auto *body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data;name=\"") + dispositionName(waiting.name) + '"');
    part.setBody(waiting.content.toUtf8());
    body->append(part);
    QNetworkReply *reply =
        network->post(ZNetHelper::buildRequest(waiting.host, waiting.path), body);
    // The body has to outlive the upload, which goes on after this method returns; as a child of
    // the reply it is deleted with it.
    body->setParent(reply);
    start(reply);
}

void ZHttpRequest::start(QNetworkReply *reply)
{
    if (!reply)
        return;
    // Stored before the signals are connected and announced, since onFinished() ignores a sender
    // that is not m_reply and requesting() reads it.
    m_reply = reply;
    followReply(reply, this, &ZHttpRequest::onReadyRead, &ZHttpRequest::onFinished);
    emit requestingChanged();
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
    // "photo.PNG" gives "png", and a name without a dot is taken whole. The suffix later picks the
    // image writer and ends the file name, so only formats that can be written pass.
    const QString suffix = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    if (!QImageWriter::supportedImageFormats().contains(suffix.toLatin1())) {
        qWarning() << "no image writer for" << suffix;
        return;
    }

    QNetworkAccessManager *network = manager();
    // An image comes from anywhere on the web: no login cookie and no store user agent go
    // with it.
    if (auto *jar = qobject_cast<ZNetworkCookieJar *>(network->cookieJar()))
        jar->setCookies({});
    m_buffer.clear();
    m_cancelled = false;
    m_tooLarge = false;
    QNetworkRequest request(url);
    // A redirect is not followed; it arrives as a finished reply, which onFinished() counts as
    // failed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(ZNetHelper::transferTimeout());
    QNetworkReply *reply = network->get(request);
    m_imageSuffix = suffix;
    start(reply);
}

void ZHttpRequest::onReadyRead()
{
    if (!m_reply || m_tooLarge)
        return;
    const QByteArray chunk = m_reply->readAll();
    // Tested before appending, so the buffer never grows past the limit; an image of exactly
    // MaxImageBytes is still accepted. Store replies have no limit here.
    if (!m_imageSuffix.isEmpty() && m_buffer.size() + chunk.size() > MaxImageBytes) {
        qWarning() << "image larger than" << MaxImageBytes << "bytes, download stopped";
        // The flag comes before abort() because onFinished() may run inside that call. Nothing may
        // touch the reply afterwards, as it may already be released.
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
    // Drops a late signal from an earlier reply. It also means this slot works only when called
    // through a signal.
    if (!reply || sender() != reply)
        return;
    // The reply still holds the slot, so a request made by a handler is queued. With a maximum of
    // 1 that also sets m_cancelled, which is why the flag is read only after this signal.
    emit requestFinished();
    // A handler of requestFinished may have destroyed the running reply with its manager.
    if (m_reply != reply)
        return;

    if (m_cancelled) {
        // deQueue() does nothing while a reply is held, so the slot is freed first.
        m_reply = nullptr;
        reply->deleteLater();
        m_buffer.clear();
        m_imageSuffix.clear();
        m_cancelled = false;
        m_tooLarge = false;
        deQueue();
        emit requestingChanged();
        return;
    }

    // Fetches what arrived since the last readyRead. This can itself pass the size limit, so
    // m_tooLarge is tested again below.
    if (!m_tooLarge)
        onReadyRead();
    const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    const bool image = !m_imageSuffix.isEmpty();
    bool failed = false;
    // The order of the cases matters. A store reply with an HTTP error such as 404 still counts as
    // an answer when its body carries a status code, while an image with any error has failed.
    if (m_tooLarge) {
        // Already reported; nothing is written.
    } else if (reply->error() != QNetworkReply::NoError && (image || !hasStatusCode(m_buffer))) {
        // The error text names the whole URL; the log keeps its query out.
        qDebug() << "Request failed:" << reply->error()
                 << reply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        failed = true;
    } else if (redirect.isValid()) {
        qDebug() << "redirection url" << redirect.toUrl().toString(QUrl::RemoveQuery);
        failed = true;
    } else if (image) {
        saveDownloadedImage();
    } else if (!hasStatusCode(m_buffer)) {
        // A proxy's page or a cut reply: the server did not answer.
        qDebug() << "Request failed: the reply carries no status code"
                 << reply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        failed = true;
    } else {
        // Assigned directly because setReplyInfo() stays silent for an equal text; here a second
        // identical reply still notifies the page.
        m_replyInfo = QString::fromUtf8(m_buffer);
        emit replyInfoChanged();
    }
    // A page waits on replyInfo: a store request that failed answers with the code of a
    // failed connection, so the page says so instead of staying empty.
    if (failed && !image) {
        m_replyInfo = FailureReply;
        emit replyInfoChanged();
    }
    // Requests made by replyInfoChanged handlers up to here have joined the queue, and deQueue()
    // below can now send the first one.
    m_reply = nullptr;
    reply->deleteLater();
    m_buffer.clear();
    m_imageSuffix.clear();
    m_tooLarge = false;
    deQueue();
    emit requestingChanged();
}

bool ZHttpRequest::hasStatusCode(const QByteArray &reply)
{
    return !ZJsonHelper::statusCodeOf(reply).isEmpty();
}

void ZHttpRequest::saveDownloadedImage()
{
    QBuffer source(&m_buffer);
    source.open(QIODevice::ReadOnly);
    // No format is given, so the reader goes by the content: JPEG data from a URL ending in .png
    // is decoded and then saved as PNG.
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
    // The path is published below and the file must still exist after this method returns. For the
    // same reason a failed write has to remove it by hand.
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
    // Closed before the path is announced, so that a handler opening the file finds all its data
    // written.
    file.close();
    m_replyInfo = QFileInfo(file.fileName()).absoluteFilePath();
    emit replyInfoChanged();
}

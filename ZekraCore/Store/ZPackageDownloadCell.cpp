/*
 * Downloads one package to a temporary file, checks it against the catalogue's size and MD5 and
 * imports it into the resource library. start() leads through downloadRequest() to
 * startDownload(); the reply's data is written and hashed as it arrives, and downloadFinished()
 * decides between redirection, failure and import. A redirection starts again with the same file
 * and cleared counters. Success, failure and cancelling a running download all end in
 * removeCell(), which works once, deletes the file and takes the cell out of the downloader.
 */
#include "Store/ZPackageDownloadCell.h"

#include "Store/StoreExport.h"
#include "Store/ZNetHelper.h"
#include "Store/ZPackage.h"
#include "Store/ZPackagesDownloader.h"
#include "Store/ZStore.h"
#include "Store/ZUser.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

#include <cmath>

namespace {
const QString kPackagesPath = QStringLiteral("/api/v1/store/packages/");
// The most of a store reply in place of a package that is read: a refusal is a few bytes.
constexpr int kStoreReplyMax = 64 * 1024;
} // namespace

// A null package gives size 0 and an empty MD5, which downloadRequest() refuses.
ZPackageDownloadCell::ZPackageDownloadCell(ZPackagesDownloader *downloader, ZPackage *package)
    : ZPackageDownloadCell(downloader, package ? package->id() : -1,
                           package ? package->md5() : QString(), package ? package->authorId() : -1,
                           package ? package->size() : 0)
{ }

ZPackageDownloadCell::ZPackageDownloadCell(ZPackagesDownloader *downloader, qlonglong packageId,
                                           const QString &md5, qlonglong uid, double size)
    : QObject(downloader), m_downloader(downloader), m_packageId(packageId), m_md5(md5), m_uid(uid),
      m_size(size)
{ }

ZPackageDownloadCell::~ZPackageDownloadCell()
{
    // Destroyed with a reply running (the engine going away): the reply must not call back.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
        m_reply = nullptr;
    }
    removeFile();
}

void ZPackageDownloadCell::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

bool ZPackageDownloadCell::redirectAllowed(const QUrl &from, const QUrl &to, int redirection)
{
    // The count starts at 1, so redirection number MaxRedirects is still followed and the next is
    // refused.
    if (redirection < 1 || redirection > MaxRedirects || !to.isValid() || to.host().isEmpty())
        return false;
    const QString scheme = to.scheme().toLower();
    // https is accepted from either scheme. Plain http to localhost passes only when the
    // redirecting address was plain http too.
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // Plain http only below plain http, and only to this machine: a login cookie or a package
    // never crosses a network in the clear.
    return from.scheme().toLower() == QLatin1String("http") &&
        ZNetHelper::isLoopbackHost(to.host());
}

void ZPackageDownloadCell::start()
{
    // A cell serves one download: m_removed stays set after the end, so it cannot be started
    // again.
    if (m_reply || m_file || m_removed) {
        qWarning() << "ZPackageDownloadCell::start: already started" << m_packageId;
        return;
    }
    // Without a session the server records no install; the account of the next login gets it.
    m_loggedOut = !userPtr() || !userPtr()->logined();
    // Package 42 is requested as "/api/v1/store/packages/42". An empty server address is passed on
    // and becomes a failure in downloadRequest().
    downloadRequest(netHelper().packageServiceHost(), kPackagesPath + QString::number(m_packageId));
}

void ZPackageDownloadCell::downloadRequest(const QString &host, const QString &path)
{
    // Points to string literals only, so the deferred call below can still read it after this
    // method has returned.
    const char *refusal = nullptr;
    // Without a positive size the body cannot be checked, and the progress would not be a
    // fraction.
    if (!(m_size > 0) || !std::isfinite(m_size) || m_md5.isEmpty())
        refusal = "no catalogue size or md5";
    else if (host.isEmpty())
        refusal = "no server address";
    if (!refusal) {
        m_filePath = QDir(zekra().tempPath())
                         .filePath(QUuid::createUuid().toString() + QStringLiteral(".zpk"));
        m_file = new QFile(m_filePath, this);
        // NewOnly makes opening fail if the file exists. The path is cleared then, so removeFile()
        // cannot delete a file this cell did not create.
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            delete m_file;
            m_file = nullptr;
            m_filePath.clear();
            refusal = "the temporary file cannot be created";
        }
    }
    if (refusal) {
        // Reported from the event loop: the caller is still adding the cell to its lists.
        QTimer::singleShot(0, this, [this, refusal] { fail(refusal); });
        return;
    }
    m_url = QUrl(host + path, QUrl::TolerantMode);
    m_cancelled = false;
    m_manager = ZNetHelper::createManager(this);
    startDownload(m_url);
}

void ZPackageDownloadCell::startDownload(const QUrl &url)
{
    // Runs for each hop, so every request carries the login cookies as they are at that moment.
    ZNetHelper::copyLoginCookies(m_manager);
    // Only the user agent, the timeout and the ban on automatic redirections are wanted from the
    // frame; the full address is set next. Qt must not follow redirections itself, or
    // redirectAllowed() would not be asked.
    QNetworkRequest request = ZNetHelper::buildRequest(QString(), QString());
    request.setUrl(url);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &ZPackageDownloadCell::downloadFinished);
    connect(m_reply, &QNetworkReply::readyRead, this, &ZPackageDownloadCell::downloadReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this,
            &ZPackageDownloadCell::updateDownloadProgress);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &ZPackageDownloadCell::slotError);
}

bool ZPackageDownloadCell::isRedirection() const
{
    return m_reply && m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
}

bool ZPackageDownloadCell::isStoreReply() const
{
    // Searched for inside the header, since a charset may follow the type, as in
    // "application/json; charset=utf-8".
    return m_reply &&
        m_reply->header(QNetworkRequest::ContentTypeHeader)
            .toString()
            .contains(QLatin1String("application/json"), Qt::CaseInsensitive);
}

void ZPackageDownloadCell::downloadReadyRead()
{
    if (!m_reply || !m_file || m_overflow)
        return;
    // Read before the tests below, so the body of a redirection or a cancelled download is drained
    // and dropped.
    const QByteArray data = m_reply->readAll();
    // The body of a redirection is not the package.
    if (isRedirection() || m_cancelled)
        return;
    if (isStoreReply()) {
        // A refusal ({"statusCode", "message"}) is small; more is not read.
        if (m_storeReply.size() + data.size() <= kStoreReplyMax)
            m_storeReply += data;
        return;
    }
    // Tested before writing, so the file cannot outgrow the catalogue size: with 900 of 1000 bytes
    // written, a block of 150 ends the download. The flag is set before abort(), which can emit
    // finished at once and so run fail(); m_reply and m_file may be null afterwards, hence the
    // immediate return.
    if (m_written + data.size() > qint64(m_size)) {
        m_overflow = true;
        m_reply->abort();
        return;
    }
    if (m_file->write(data) != data.size()) {
        m_overflow = true;
        m_reply->abort();
        return;
    }
    // Hashes exactly the bytes written, in order, so the file need not be read again for its MD5.
    m_hash.addData(data);
    m_written += data.size();
}

void ZPackageDownloadCell::updateDownloadProgress(qint64 bytesRead, qint64 totalBytes)
{
    Q_UNUSED(totalBytes);
    if (m_cancelled || m_packageId < 0 || isRedirection())
        return;
    // Measured against the catalogue size, which downloadRequest() made sure is positive: 250 of
    // 1000 bytes give 0.25.
    const double progress = qMin(1.0, double(bytesRead) / m_size);
    qDebug() << "_packageSize" << m_size << "progress" << progress;
    setProgress(progress);
}

void ZPackageDownloadCell::slotError(QNetworkReply::NetworkError error)
{
    // Only logged; finished follows an error, and downloadFinished() handles it.
    qDebug() << "QNetworkReply::slotError" << error;
}

void ZPackageDownloadCell::downloadFinished()
{
    if (!m_reply)
        return;
    // The order of the tests matters. Cancelling and an overflow both abort the reply, and an HTTP
    // refusal also sets its error, so each is recognised before the general network error.
    if (m_cancelled) {
        removeCell();
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qDebug() << "ZPackageDownloadCell::downloadFinished" << status;
    if (isStoreReply() && !isRedirection()) {
        // The server refused the package with a status code, e.g. for an expired session.
        const QJsonValue code =
            QJsonDocument::fromJson(m_storeReply).object().value(QStringLiteral("statusCode"));
        // A code that is not a JSON string, or a body that does not parse, is reported as an empty
        // code.
        fail("the store answered in place of the package",
             code.isString() ? code.toString() : QString());
        return;
    }
    if (m_overflow) {
        fail("more bytes than the catalogue size, or a write error");
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        // No connection, a time-out or an answer cut off: the server was not reached as it
        // should be, which the pages say as they do for any request.
        fail("network error", QStringLiteral("s100001"));
        return;
    }
    const QVariant target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (target.isValid()) {
        // A relative target is resolved against the address that sent it, so m_url has to move on
        // with each accepted hop.
        const QUrl next = m_url.resolved(target.toUrl());
        if (!redirectAllowed(m_url, next, ++m_redirections)) {
            fail("redirection refused");
            return;
        }
        m_url = next;
        // Detached before startDownload() puts the next reply in its place.
        releaseReply();
        // File, position, hash and byte count are reset together; they must describe the same
        // bytes when the final check compares them.
        m_file->resize(0);
        m_file->seek(0);
        m_hash.reset();
        m_written = 0;
        qDebug() << "Redirect down" << ZNetHelper::loggedPath(m_url.toString());
        startDownload(m_url);
        return;
    }
    // Flushed explicitly because close() returns no result, and a full disk may show only now.
    if (!m_file->flush()) {
        fail("write error");
        return;
    }
    m_file->close();
    const QString digest = QString::fromLatin1(m_hash.result().toHex());
    // Too many bytes were stopped while reading; this also catches too few. The digest is
    // lower-case hex, so case is ignored in case the catalogue's is not.
    if (m_written != qint64(m_size) || digest.compare(m_md5, Qt::CaseInsensitive) != 0) {
        fail("size or md5 differs from the catalogue");
        return;
    }
    qDebug() << "Download is success";
    // The import reads the temporary file, so it has to come before removeCell(), which deletes
    // it.
    auto *package = qobject_cast<ZResourcePackage *>(
        resource().importPackage(QUrl::fromLocalFile(m_filePath), QUrl()));
    if (!package) {
        fail("import failed");
        return;
    }
    package->setAuthorId(m_uid);
    store().setPackageInstalled(m_md5);
    // Copied first because removeCell() sets m_packageId to -1.
    const qlonglong id = m_packageId;
    const bool loggedOut = m_loggedOut;
    removeCell();
    if (loggedOut && m_downloader)
        m_downloader->rememberFreeInstall(id);
}

void ZPackageDownloadCell::fail(const char *reason, const QString &code)
{
    if (m_removed)
        return;
    // The id is kept for the signal, which goes out after the cell has left the downloader.
    // Members are still used after removeCell(), so removeDownload() must not delete the cell on
    // the spot.
    const qlonglong id = m_packageId;
    qDebug() << "Download is failure" << id << reason << code;
    removeCell();
    emit failed(id, code);
}

void ZPackageDownloadCell::cancelDownload(bool remove)
{
    // While a reply runs, abort() leads to downloadFinished(), which sees m_cancelled and removes
    // the cell whatever remove says; the flag must therefore be set first. Otherwise remove
    // decides.
    if (m_reply && m_reply->isRunning()) {
        m_cancelled = true;
        m_progress = -1;
        m_packageId = -1;
        m_md5.clear();
        m_reply->abort();
        return;
    }
    m_cancelled = true;
    m_packageId = -1;
    m_md5.clear();
    if (remove)
        removeCell();
}

void ZPackageDownloadCell::releaseReply()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    // Deleted later because this is reached from the reply's own signals, where deleting the
    // sender at once would crash.
    m_reply->deleteLater();
    m_reply = nullptr;
}

void ZPackageDownloadCell::removeFile()
{
    if (m_file) {
        // Closed before removal, since Windows does not delete an open file. The cleared members
        // make a second call, from the destructor, do nothing.
        m_file->close();
        delete m_file;
        m_file = nullptr;
    }
    if (!m_filePath.isEmpty()) {
        QFile::remove(m_filePath);
        m_filePath.clear();
    }
}

void ZPackageDownloadCell::removeCell()
{
    if (m_removed)
        return;
    // Set first, so a nested or repeated call returns at once.
    m_removed = true;
    removeFile();
    releaseReply();
    m_packageId = -1;
    if (m_downloader)
        m_downloader->removeDownload(this);
}

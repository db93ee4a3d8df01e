/*
 * Publishes a library package in two separate calls that share one work folder. checkedPackage
 * fills the folder and stores the MD5 in the package, and post later reads both, so post needs a
 * completed check before it. Once the request is sent, the reply's signals take over: postProgress
 * computes the figures, and postFinished passes the server's answer to the account and ends the
 * publishing state. While a reply or the publishing flag is set, both calls return without doing
 * anything.
 */
#include "Store/ZPackagePublisher.h"

#include "Store/StoreExport.h"
#include "Store/ZJsonHelper.h"
#include "Store/ZNetHelper.h"
#include "Store/ZPackage.h"
#include "Store/ZUser.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"

#include <JlCompress.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>

namespace {
// Equals 100 * 1024 * 1024. A file of exactly this size still passes, because the check uses
// greater than.
constexpr qint64 MaxPackageBytes = 104857600;

// Gives local failures the form of a JSON reply, for example {"statusCode":"s110400"}. The code is
// inserted without escaping, so it must not contain quotes or backslashes.
QString statusText(const QString &code)
{
    return QStringLiteral("{\"statusCode\":\"%1\"}").arg(code);
}

// Without an account there is no channel to report on and the code is dropped.
void report(const QString &code)
{
    if (ZUser *account = userPtr())
        account->setReplyInfo(statusText(code));
}

// Builds a part that streams its file from disk during the upload instead of holding it in memory.
// The part does not own its device, so the file is made a child of owner and stays alive as long
// as the multipart body does.
QHttpPart filePart(const QByteArray &disposition, const QString &path, QHttpMultiPart *owner)
{
    QHttpPart part;
    part.setRawHeader("Content-Type", "application/octet-stream");
    part.setRawHeader("Content-Disposition", disposition);
    auto *file = new QFile(path, owner);
    file->open(QIODevice::ReadOnly);
    part.setBodyDevice(file);
    return part;
}
// Whether the package folder holds content: a file inside one of its kinds' folders other
// than that folder's index. A new package with only its cover holds none. Links are not
// followed, as packing leaves them out.
bool folderHasContent(const QString &folder)
{
    // QDir takes an empty path as the current directory, so without this test an unrelated folder
    // would be searched.
    if (folder.isEmpty())
        return false;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        // The relative path has a slash only for a file inside a subfolder: "images/a.png" counts
        // as content, while "cover.png" and "images/index.json" do not.
        const QString relative = root.relativeFilePath(path);
        if (relative.contains(QLatin1Char('/')) && info.fileName() != QLatin1String("index.json"))
            return true;
    }
    return false;
}
} // namespace

bool genereatePackageMd5(ZPackage *package, const QString &path)
{
    const QFileInfo info(path);
    if (!package || !info.exists()) {
        report(QStringLiteral("s110400"));
        return false;
    }
    // The size is tested before hashing, so an oversized file is turned away without being read.
    if (info.size() > MaxPackageBytes) {
        qDebug() << "package too large" << info.size();
        report(QStringLiteral("s110402"));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The hash reads from the open file itself, so the package is never loaded into one buffer.
    // The package's md5 is replaced only after the whole file has been read.
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return false;
    const QString md5 = QString::fromLatin1(hash.result().toHex());
    package->setMd5(md5);
    qDebug() << "package md5" << path << md5;
    return true;
}

ZPackagePublisher::ZPackagePublisher(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      m_compressor([](const QString &zip, const QString &folder) {
          // The last argument includes subfolders in the zip.
          return JlCompress::compressDir(zip, folder, true);
      })
{ }

ZPackagePublisher::~ZPackagePublisher()
{
    qDebug() << "Exucute ZPackagePublisher::~ZPackagePublisher";
    // An upload still running ends here without a report: its reply is neither finished nor
    // delivered to a half-destroyed publisher.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        // Deleting the reply also deletes the multipart body parented to it and closes the files
        // it was reading, so this comes before the work folder is removed.
        delete m_reply.data();
    }
    removeWorkFolder();
}

// Only sets the flag that isInitialized returns. The network manager is created later, by the
// first post.
bool ZPackagePublisher::initialize()
{
    m_initialized = true;
    return true;
}

void ZPackagePublisher::uninitialize()
{
    m_initialized = false;
}

void ZPackagePublisher::setPublishing(bool publishing)
{
    if (m_publishing == publishing)
        return;
    m_publishing = publishing;
    emit publishingChanged();
}

void ZPackagePublisher::setUploadProgress(double uploadProgress)
{
    if (m_uploadProgress == uploadProgress)
        return;
    m_uploadProgress = uploadProgress;
    emit uploadProgressChanged();
}

// Speed, elapsed time and remaining time share the signal of the upload progress, so one emission
// makes bindings read all four figures again.
void ZPackagePublisher::setUploadSpeed(double uploadSpeed)
{
    if (m_uploadSpeed == uploadSpeed)
        return;
    m_uploadSpeed = uploadSpeed;
    emit uploadProgressChanged();
}

void ZPackagePublisher::setElapseTime(double elapseTime)
{
    if (m_elapseTime == elapseTime)
        return;
    m_elapseTime = elapseTime;
    emit uploadProgressChanged();
}

void ZPackagePublisher::setRemainTime(double remainTime)
{
    if (m_remainTime == remainTime)
        return;
    m_remainTime = remainTime;
    emit uploadProgressChanged();
}

// An empty function is ignored, because calling it later would throw std::bad_function_call. The
// previous clock stays in use.
void ZPackagePublisher::setClock(Clock clock)
{
    if (clock)
        m_clock = std::move(clock);
}

void ZPackagePublisher::setCompressor(Compressor compressor)
{
    if (compressor)
        m_compressor = std::move(compressor);
}

QString ZPackagePublisher::postProtocol()
{
    if (m_protocol.isEmpty()) {
        // Without an engine the folder is "config" beside the executable. The file name is
        // appended directly, so the folder has to end with a slash.
        const QString folder = g_engine
            ? g_engine->configPath()
            : QCoreApplication::applicationDirPath() + QStringLiteral("/config/");
        QFile file(folder + QStringLiteral("postProtocol.txt"));
        if (file.open(QIODevice::ReadOnly))
            m_protocol = QString::fromUtf8(file.readAll());
    }
    return m_protocol;
}

// Either condition is enough. The publishing property can also be written from QML, so setting it
// to true blocks a check or a post even when no reply exists.
bool ZPackagePublisher::postRunning() const
{
    return m_reply || m_publishing;
}

// The path is forgotten afterwards, so repeated calls do nothing. The test for an empty path
// matters: QDir would take it as the current directory and the recursive removal would start
// there.
void ZPackagePublisher::removeWorkFolder()
{
    if (!m_workFolder.isEmpty() && QFileInfo::exists(m_workFolder))
        QDir(m_workFolder).removeRecursively();
    m_workFolder.clear();
}

// The folder goes first, so code that reacts to the reported status already finds workFolder
// empty.
void ZPackagePublisher::fail(const QString &code)
{
    removeWorkFolder();
    report(code);
}

void ZPackagePublisher::checkedPackage(ZPackage *package, QObject *localPackage)
{
    if (postRunning()) {
        qDebug() << "Posting is running, please waiting to this post finished";
        return;
    }
    // A work folder of an earlier check that was never posted goes first.
    removeWorkFolder();
    // The earlier work folder is already gone at this point, so a call refused here or below also
    // ends the chance to post the previous check.
    auto *library = qobject_cast<ZResourcePackage *>(localPackage);
    if (!package || !library || !g_engine || !zekraValid()) {
        qDebug() << "Need package input";
        return;
    }
    // An empty package would reach the store as an install that brings nothing.
    if (!library->resUrl().isLocalFile() || !folderHasContent(library->resUrl().toLocalFile())) {
        qDebug() << "the package holds no content to publish";
        report(QStringLiteral("s110406"));
        return;
    }
    const QString folder = QDir(g_engine->tempPath())
                               .absoluteFilePath(QUuid::createUuid().toString(QUuid::WithBraces));
    // Creates the work folder and its "des" subfolder in one call. post refuses to run when "des"
    // is missing.
    if (!QDir().mkpath(folder + QStringLiteral("/des"))) {
        report(QStringLiteral("s110400"));
        return;
    }
    // Set only once the folder exists. From here on, each failing exit has to remove it again,
    // while success leaves it in place for post.
    m_workFolder = folder;
    const QString packageFile = folder + QStringLiteral("/package.zpk");
    // A reported success is not enough: the exported file must also exist, since it is hashed next
    // and uploaded later.
    if (!resource().exportPackage(QUrl::fromLocalFile(packageFile), library->guid()) ||
        !QFileInfo::exists(packageFile)) {
        qDebug() << "Export package is failure!";
        fail(QStringLiteral("s110400"));
        return;
    }
    // The function reports its own status codes, so only the folder is removed here; calling fail
    // would send a further code.
    if (!genereatePackageMd5(package, packageFile)) {
        removeWorkFolder();
        return;
    }
    // Both values become part of a query string and are therefore encoded. The md5 is the one just
    // computed from the exported file.
    user().requestLE(
        QStringLiteral("/api/v1/store/reviews/packageStatus?md5=%1&localGuid=%2")
            .arg(ZNetHelper::encoded(package->md5()), ZNetHelper::encoded(library->guid())));
}

void ZPackagePublisher::post(ZPackage *package, int iconIndex, QObject *localPackage,
                             bool updateDes)
{
    if (postRunning()) {
        qDebug() << "Posting is running, please waiting to this post finished";
        return;
    }
    if (!package || !qobject_cast<ZResourcePackage *>(localPackage)) {
        qDebug() << "Need package input";
        return;
    }
    // These names must match the ones checkedPackage creates. The package file is required only
    // when it will be uploaded, so an update of the description passes without it.
    const QString desFolder = m_workFolder + QStringLiteral("/des");
    const QString packageFile = m_workFolder + QStringLiteral("/package.zpk");
    if (m_workFolder.isEmpty() || !QFileInfo(desFolder).isDir() ||
        (!updateDes && !QFileInfo::exists(packageFile))) {
        qDebug() << "Need package input";
        fail(QStringLiteral("s110400"));
        return;
    }

    // Each picture is named after its position in the overview list, and entries that are not
    // local files are skipped without renumbering. With three overviews of which the second is
    // missing, names becomes "/0.png" and "/2.png". iconIndex counts in the same list, so skipped
    // entries do not shift it; if it points to a skipped entry, no icon is written.
    QStringList names;
    const QStringList overviews = package->overviews();
    for (int i = 0; i < overviews.size(); ++i) {
        const QString source = localFileFromUrlText(overviews.at(i));
        const QFileInfo info(source);
        if (source.isEmpty() || !info.isFile())
            continue;
        const QString name = QStringLiteral("/%1.%2").arg(i).arg(info.suffix());
        ZMath::scaleImage(1200, 520, source, desFolder + name);
        names.append(name);
        if (i == iconIndex)
            ZMath::scaleImage(185, 185, source, desFolder + QStringLiteral("/icon.png"));
    }

    // The zip lies beside "des" and not inside it, so it cannot become part of its own content.
    const QString zipFile = desFolder + QStringLiteral(".zip");
    if (!m_compressor(zipFile, desFolder) || !QFileInfo::exists(zipFile)) {
        qDebug() << "Compress dir is failure!";
        fail(QStringLiteral("s110400"));
        return;
    }

    const QString host = netHelper().packageServiceHost();
    if (host.isEmpty()) {
        qDebug() << "can't connect to server";
        fail(QStringLiteral("s100001"));
        return;
    }

    // "overviews" lists the picture names as they appear in the zip, separated by commas, and tags
    // are joined with "#", so "a" and "b" are sent as "a#b".
    const QJsonObject info {
        { QStringLiteral("localGuid"), package->localGuid() },
        { QStringLiteral("name"), package->name() },
        { QStringLiteral("description"), package->description() },
        { QStringLiteral("tags"), package->tags().join(QLatin1Char('#')) },
        { QStringLiteral("price"), package->price() },
        { QStringLiteral("categoryTitle"), package->cateTitle() },
        { QStringLiteral("categoryUse"), package->cateUse() },
        { QStringLiteral("categoryColor"), package->cateColor() },
        { QStringLiteral("categorySubTitle"), package->cateSubTitle() },
        { QStringLiteral("softVersion"), g_engine ? g_engine->version() : 0.0 },
        { QStringLiteral("md5"), package->md5() },
        { QStringLiteral("overviews"), names.join(QLatin1Char(',')) },
        { QStringLiteral("forMobile"), package->forMobile() },
    };

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart infoPart;
    infoPart.setRawHeader("Content-Disposition", "form-data;name=\"packageInfo\"");
    infoPart.setBody(ZJsonHelper::toCompactString(info).toUtf8());
    multiPart->append(infoPart);
    multiPart->append(
        filePart("form-data; name=\"des\"; filename=\"des.zip\"", zipFile, multiPart));
    if (!updateDes)
        multiPart->append(filePart("form-data;name=\"package\";filename=\"package.zpk\"",
                                   packageFile, multiPart));
    qDebug() << "package file" << updateDes;

    if (!m_manager)
        m_manager = ZNetHelper::createManager(this);
    // The manager is kept between uploads while the login may change, so the cookies are copied
    // before each request.
    ZNetHelper::copyLoginCookies(m_manager);
    QNetworkRequest request =
        ZNetHelper::buildRequest(host, QStringLiteral("/api/v1/store/reviews"));
    // post does not take ownership of the multipart body, which must outlive the transfer.
    // Parenting it to the reply frees the body and its open files together with the reply.
    m_reply = m_manager->post(request, multiPart);
    multiPart->setParent(m_reply);
    connect(m_reply, &QNetworkReply::finished, this, &ZPackagePublisher::postFinished);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &ZPackagePublisher::postProgress);

    startProgress();
    setPublishing(true);
}

void ZPackagePublisher::startProgress()
{
    m_startTime = m_clock();
    m_lastProgressTime = m_startTime;
    m_lastBytesSent = 0;
}

// Example: the first report comes after 500 ms with 1024000 of 5120000 bytes sent. The speed is
// 1024000 / 500 * 1000 / 1024 = 2000 KiB per second, 4000 KiB are left, so 2 seconds remain, and
// the progress is 0.2. The figures are written directly to their fields, and setUploadProgress at
// the end emits the shared signal when the fraction has changed.
void ZPackagePublisher::postProgress(qint64 bytesSent, qint64 bytesTotal)
{
    const qint64 now = m_clock();
    const qint64 interval = now - m_lastProgressTime;
    // A report in the same millisecond as the previous one keeps the speed, and the next
    // interval is measured from the earlier report.
    if (interval > 0) {
        // A count lower than the previous one gives a speed of zero, not a negative one.
        const double delta = qMax(0.0, double(bytesSent) - m_lastBytesSent);
        m_uploadSpeed = delta / double(interval) * 1000.0 / 1024.0;
        m_lastProgressTime = now;
        m_lastBytesSent = double(bytesSent);
    }
    // Integer division drops the fraction: 2999 ms give 2 seconds.
    m_elapseTime = double((now - m_startTime) / 1000);
    // An unknown total arrives as -1 and gives nothing left, as does a rest below 1 KiB. With
    // bytes left but a speed of zero, the previous estimate stays, which avoids a division by
    // zero.
    const qint64 left = bytesTotal > bytesSent ? (bytesTotal - bytesSent) / 1024 : 0;
    if (left == 0)
        m_remainTime = 0;
    else if (m_uploadSpeed > 0)
        m_remainTime = double(left) / m_uploadSpeed;
    qDebug() << "postProgress" << bytesSent << bytesTotal << m_uploadSpeed << m_elapseTime
             << m_remainTime;
    setUploadProgress(bytesTotal > 0 ? double(bytesSent) / double(bytesTotal) : 0.0);
}

// Runs for success, network failure and abort alike. The publishing flag is lowered only at the
// end, so a handler that reacts to the account's reply by calling checkedPackage or post is still
// turned away.
void ZPackagePublisher::postFinished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (reply) {
        reply->disconnect(this);
        // The reply is still emitting finished, so it must not be deleted directly.
        reply->deleteLater();
        // Qt also sets an error for HTTP statuses of 400 and above, so such an answer is reported
        // as s100001 and its body is not passed on.
        if (reply->error() != QNetworkReply::NoError) {
            qDebug() << "Post failed:" << reply->errorString();
            report(QStringLiteral("s100001"));
        } else {
            const QByteArray body = reply->readAll();
            qDebug() << "Post: " << body;
            if (ZUser *account = userPtr())
                account->setReplyInfo(QString::fromUtf8(body));
        }
    }
    removeWorkFolder();
    setPublishing(false);
    setUploadProgress(0);
}

void ZPackagePublisher::cancelPost()
{
    m_uploadProgress = 0;
    // abort emits finished before it returns, so postFinished has already run when the next line
    // is reached. The two calls below then change nothing; they matter when a package was checked
    // but no upload is running.
    if (m_reply)
        m_reply->abort();
    removeWorkFolder();
    setPublishing(false);
}

void ZPackagePublisher::slotError(QNetworkReply::NetworkError error)
{
    qDebug() << "QNetworkReply::slotError" << error;
}

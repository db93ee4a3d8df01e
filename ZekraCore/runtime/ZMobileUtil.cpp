#include "runtime/ZMobileUtil.h"

#include "runtime/ZDocumentHost.h"
#include "runtime/ZEngine.h"
#include "runtime/ZFileChooser.h"
#include "runtime/ZGrabImage.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZSafeFile.h"
#include "runtime/ZShellHost.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QQuickItem>
#include <QTemporaryFile>
#include <QVariant>

namespace {

std::function<QQuickItem *()> s_mainStageProvider;

// The item that stands for the document when an operation gets no local file: the document's
// main stage, reached through its meta-object. Null when the document is empty or has none.
QQuickItem *mainStageItem()
{
    if (s_mainStageProvider)
        return s_mainStageProvider();
    ZDocumentHost *host = zekraValid() ? ZDocumentHost::installed() : nullptr;
    if (!host)
        return nullptr;
    QObject &doc = *host->documentObject();
    if (doc.property("empty").toBool())
        return nullptr;
    return qobject_cast<QQuickItem *>(doc.property("mainStage").value<QObject *>());
}

// Writes the content of source to target, replacing target only once the whole copy is
// written: a failed copy leaves an existing target as it was. source and target may be the
// same file.
bool copyReplacing(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    ZSafeFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof(buffer));
        if (read < 0) {
            *error = in.errorString();
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        if (out.write(buffer, read) != read) {
            *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace

ZMobileUtil::ZMobileUtil(QObject *parent) : QObject(parent) { }
ZMobileUtil::~ZMobileUtil() = default;

void ZMobileUtil::getImageUrl(QObject *callbackObject, const QString &callbackMethod, int type)
{
    m_pictureType = type;
    m_pictureCallback = nullptr;
    m_callbackObject = callbackObject;
    m_callbackMethod = callbackMethod;
    pickPicture();
}

void ZMobileUtil::getImageUrl(PictureCallback callback, int type)
{
    m_pictureType = type;
    m_pictureCallback = std::move(callback);
    m_callbackObject = nullptr;
    m_callbackMethod.clear();
    pickPicture();
}

bool ZMobileUtil::saveImage(const QUrl &url)
{
    qDebug().noquote() << QStringLiteral("SAVE_IMAGE:") + url.toLocalFile();
    return withImageFile(url, &ZMobileUtil::saveStep);
}

bool ZMobileUtil::saveImage()
{
    return saveImage(QUrl());
}

void ZMobileUtil::toast(const QString &text, int duration)
{
    if (ZShellHost *shell = ZShellHost::installed())
        shell->showMessage(text, duration);
}

bool ZMobileUtil::shareToWeChartFriend(const QUrl &url)
{
    return withImageFile(url, &ZMobileUtil::shareStep);
}

bool ZMobileUtil::shareToMoments(const QUrl &url)
{
    return withImageFile(url, &ZMobileUtil::shareStep);
}

bool ZMobileUtil::shareToWeibo(const QUrl &url)
{
    return withImageFile(url, &ZMobileUtil::shareStep);
}

bool ZMobileUtil::shareToQQ(const QUrl &url)
{
    return withImageFile(url, &ZMobileUtil::shareStep);
}

bool ZMobileUtil::shareToQZone(const QUrl &url)
{
    return withImageFile(url, &ZMobileUtil::shareStep);
}

bool ZMobileUtil::shareToTecentWeibo(const QUrl &url)
{
    return withImageFile(url, &ZMobileUtil::shareStep);
}

void ZMobileUtil::pickPicture()
{
    // The dialog runs a nested event loop, in which this object may be deleted.
    const QPointer<ZMobileUtil> self(this);
    const QString path = ZFileChooser::instance()->openFileName(QString(), QString(), QString());
    if (!self || path.isEmpty() || !QFile::exists(path))
        return;
    deliverPicture(QUrl::fromLocalFile(path));
}

void ZMobileUtil::deliverPicture(const QUrl &url)
{
    if (m_pictureCallback) {
        // A copy: the callback may ask for the next picture, which replaces the member.
        const PictureCallback callback = m_pictureCallback;
        callback(m_pictureType, url);
        return;
    }
    if (m_callbackObject && !m_callbackMethod.isEmpty()) {
        QMetaObject::invokeMethod(m_callbackObject.data(), m_callbackMethod.toUtf8().constData(),
                                  Qt::DirectConnection, Q_ARG(QVariant, m_pictureType),
                                  Q_ARG(QVariant, url));
    }
}

bool ZMobileUtil::grabMainStageToFile(FileContinuation continuation)
{
    QQuickItem *stage = mainStageItem();
    if (!stage)
        return false;
    const QPointer<ZMobileUtil> self(this);
    auto onImage = [self, continuation = std::move(continuation)](const QImage &image) {
        if (!self)
            return;
        if (image.isNull()) {
            qWarning() << "The main stage could not be rendered";
            return;
        }
        const QString folder = zekraValid() ? zekra().tempPath() : QString();
        if (folder.isEmpty()) {
            qWarning() << "No temporary folder for the picture of the main stage";
            return;
        }
        // A name of its own for every grab: a later grab that arrives while this one's
        // continuation waits in a dialog cannot overwrite this picture.
        QTemporaryFile file(QDir(folder).filePath(QStringLiteral("grab-XXXXXX.png")));
        if (!file.open() || !image.save(&file, "PNG", imageWriteQuality(QStringLiteral("png"))) ||
            !file.flush()) {
            qWarning().noquote() << "Cannot write the picture of the main stage to"
                                 << file.fileName() << ":" << file.errorString();
            return;
        }
        file.close();
        continuation(file.fileName());
        // The file is removed with file.
    };
    return ZGrabImage::instance().grabItem(stage, onImage, true);
}

bool ZMobileUtil::withImageFile(const QUrl &url,
                                const std::function<bool(const QString &file)> &step)
{
    const QString file = url.toLocalFile();
    if (file.isEmpty())
        return grabMainStageToFile([step](const QString &grabbed) { step(grabbed); });
    return step(file);
}

bool ZMobileUtil::saveStep(const QString &file)
{
    const QString target =
        ZFileChooser::instance()->saveFileName(tr("Save File"), QString(), tr("Images (*.png)"));
    if (target.isEmpty())
        return true; // the user chose not to save
    QString error;
    if (!copyReplacing(file, target, &error)) {
        qWarning().noquote() << "Cannot save the image" << file << "to" << target << ":" << error;
        return false;
    }
    toast(tr("save image to ") + target, 2000);
    return true;
}

bool ZMobileUtil::shareStep(const QString &file)
{
    Q_UNUSED(file)
    qDebug() << "share sdk can't support desktop";
    return true;
}

void zekra_test::setMainStageProvider(std::function<QQuickItem *()> provider)
{
    s_mainStageProvider = std::move(provider);
}

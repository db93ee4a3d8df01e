#include "mobile/ZTmClient.h"

#include "document/ZDocument.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "mobile/ZQrDecoder.h"
#include "mobile/ZTmClientConnector.h"
#include "mobile/ZTmCommands.h"
#include "mobile/ZTmPairing.h"
#include "mobile/ZTmPayload.h"
#include "resource/ZResource.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZMobileUtil.h"
#include "runtime/ZTemporaryDir.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QFile>
#include <QQuickItemGrabResult>

#include <cstring>
#include <memory>

namespace {

constexpr int kMaxRefusal = 200;

const char kPictureTooLarge[] = "Picture too large,send failed.";
const char kDocumentTooLarge[] = "Document too large,favorite failed.";

const int kToastDuration = 2000;

// The extension a picture is sent with: from the path's last "." to its end (the whole path
// without a "."), ".jpg" when that is not exactly 4 characters long.
QString sentExtension(const QString &path)
{
    const QString extension = path.mid(qMax(path.lastIndexOf(QLatin1Char('.')), 0));
    return extension.size() == 4 ? extension : QStringLiteral(".jpg");
}

// Reads a whole file of at most ZTmPayload::kMaxPicture bytes. False when it cannot be read;
// tooLarge tells when it was refused for its size.
bool readSendable(const QString &path, QByteArray *bytes, bool *tooLarge)
{
    *tooLarge = false;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > ZTmPayload::kMaxPicture) {
        *tooLarge = true;
        return false;
    }
    // One byte more than allowed tells a file that grew since its size was read.
    *bytes = file.read(ZTmPayload::kMaxPicture + 1);
    if (bytes->size() > ZTmPayload::kMaxPicture) {
        bytes->clear();
        *tooLarge = true;
        return false;
    }
    return file.error() == QFileDevice::NoError;
}

// Writes bytes as the whole content of the file; false when it could not be written whole.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

} // namespace

ZTmClient::ZTmClient(QObject *parent) : ZTmTerminal(new ZTmClientConnector(), parent) { }

ZTmClient::~ZTmClient() = default;

QString ZTmClient::link(QQuickItemGrabResult *result)
{
    if (!result)
        return QString();
    return linkImage(result->image());
}

QString ZTmClient::linkImage(const QImage &image)
{
    if (image.isNull())
        return QString();
    const QString text = ZQrDecoder::decode(image);
    linkText(text);
    return text;
}

bool ZTmClient::linkText(const QString &text)
{
    QString address;
    quint16 port = 0;
    QByteArray token;
    if (state() != Idle || !ZTmPairing::parsePairingText(text, &address, &port, &token))
        return false;
    static_cast<ZTmClientConnector *>(connector())->setPairing(port, token);
    start(address);
    return state() == Waiting;
}

int ZTmClient::linkTimeout() const
{
    return static_cast<ZTmClientConnector *>(connector())->linkTimeout();
}

void ZTmClient::setLinkTimeout(int ms)
{
    static_cast<ZTmClientConnector *>(connector())->setLinkTimeout(ms);
}

// --- Senders ---

void ZTmClient::cmdAddImage(const QUrl &url)
{
    sendPicture(ZTmCommand::AddImage, url);
}

void ZTmClient::cmdAddCanvas(const QUrl &url)
{
    sendPicture(ZTmCommand::AddCanvas, url);
}

void ZTmClient::cmdAddTexture(const QUrl &url)
{
    sendPicture(ZTmCommand::AddTexture, url);
}

void ZTmClient::cmdSetBackground(const QUrl &url)
{
    sendPicture(ZTmCommand::SetBackground, url);
}

void ZTmClient::cmdCreateDocument(const QUrl &url)
{
    sendPicture(ZTmCommand::CreateDocument, url);
}

void ZTmClient::cmdSetPenShape(const QUrl &url)
{
    sendPicture(ZTmCommand::SetPenShape, url);
}

void ZTmClient::cmdPickColors(const QColor &c0, const QColor &c1, const QColor &c2,
                              const QColor &c3, const QColor &c4, const QColor &c5,
                              const QColor &c6, const QColor &c7)
{
    if (state() != Linked)
        return;
    send(ZTmCommand::PickColors, ZTmPayload::encodeColors({ c0, c1, c2, c3, c4, c5, c6, c7 }));
}

void ZTmClient::cmdRequestShareImage()
{
    m_serverShareImage = QUrl();
    emit serverShareImageChanged();
    if (state() != Linked)
        return;
    send(ZTmCommand::RequestShareImage, QByteArray());
}

void ZTmClient::cmdSendDocument()
{
    if (state() != Linked || !zekraValid() || !g_document)
        return;
    // A folder of its own, so the package file is gone again whatever happens.
    ZTemporaryDir folder(zekra().tempPath() + QStringLiteral("XXXXXX"));
    if (!folder.isValid())
        return;
    const QString path = folder.path() + QStringLiteral("/document.zpk");
    if (!g_document->save(QUrl::fromLocalFile(path), true))
        return;
    QByteArray bytes;
    bool tooLarge = false;
    if (!readSendable(path, &bytes, &tooLarge)) {
        if (tooLarge)
            qCritical() << kDocumentTooLarge;
        return;
    }
    qDebug() << "SENDING:" << bytes.size();
    sendChecked(ZTmCommand::ClientDocument, bytes, kDocumentTooLarge);
}

void ZTmClient::cmdCreateShape(const QPainterPath &path)
{
    if (state() != Linked)
        return;
    send(ZTmCommand::CreateShape, ZTmPayload::encodePath(path));
}

void ZTmClient::sendPicture(const char *command, const QUrl &url)
{
    if (state() != Linked)
        return;
    const QString path = url.toLocalFile();
    QByteArray bytes;
    bool tooLarge = false;
    if (!readSendable(path, &bytes, &tooLarge)) {
        if (tooLarge)
            qCritical() << kPictureTooLarge << path;
        return;
    }
    sendChecked(command, ZTmPayload::encodePicture(sentExtension(path), bytes), kPictureTooLarge);
}

bool ZTmClient::sendChecked(const char *command, const QByteArray &payload, const char *refusal)
{
    if (!ZTmPayload::fitsLink(ZTmPayload::messageSize(command, payload.size()))) {
        qCritical() << refusal;
        return false;
    }
    send(command, payload);
    return true;
}

// --- Grabbed pictures ---

QUrl ZTmClient::saveGrabResult(QQuickItemGrabResult *result, const QString &filename)
{
    if (!result)
        return QUrl();
    QString path = filename;
    const QUrl asUrl(filename);
    if (asUrl.isLocalFile())
        path = asUrl.toLocalFile();
    if (path.isEmpty())
        path = createTempFilePath(QStringLiteral(".png"));
    if (path.isEmpty() || !result->image().save(path, nullptr, 100)) {
        qWarning() << "can't save the grabbed picture to" << path;
        return QUrl();
    }
    return QUrl::fromLocalFile(path);
}

QUrl ZTmClient::saveGrabResult(QQuickItemGrabResult *result)
{
    return saveGrabResult(result, QString());
}

QColor ZTmClient::pickColor(QQuickItemGrabResult *result, int x, int y, int radius)
{
    return pickImageColor(result ? result->image() : QImage(), x, y, radius);
}

QColor ZTmClient::pickColor(QQuickItemGrabResult *result, int x, int y)
{
    return pickColor(result, x, y, 3);
}

QColor ZTmClient::pickImageColor(const QImage &image, int x, int y, int radius)
{
    const QColor none(255, 255, 255, 0);
    if (image.isNull())
        return none;
    const int n = qMax(radius, 1);
    const int h = n / 2;
    // In 64 bits: the corners of a square near the ends of the int range do not wrap.
    const qint64 left = qint64(x) - h;
    const qint64 top = qint64(y) - h;
    if (left < 0 || top < 0 || left + n > image.width() || top + n > image.height())
        return none;
    // The square's own pixels, not premultiplied.
    const QImage square =
        image.copy(int(left), int(top), n, n).convertToFormat(QImage::Format_ARGB32);
    // Each pixel counts by its alpha: a transparent pixel has no colour (its red, green and
    // blue are left overs, black in most pictures), and a square with no opaque part at all
    // is transparent.
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    qint64 weight = 0;
    for (int row = 0; row < n; ++row) {
        const auto *line = reinterpret_cast<const QRgb *>(square.constScanLine(row));
        for (int column = 0; column < n; ++column) {
            const int alpha = qAlpha(line[column]);
            red += qint64(qRed(line[column])) * alpha;
            green += qint64(qGreen(line[column])) * alpha;
            blue += qint64(qBlue(line[column])) * alpha;
            weight += alpha;
        }
    }
    if (weight == 0)
        return none;
    return QColor(int(red / weight), int(green / weight), int(blue / weight), 255);
}

// --- Received commands ---

void ZTmClient::onRecieve(const char *command, const QByteArray &data)
{
    if (std::strcmp(command, ZTmCommand::DocumentNameChanged) == 0)
        setDocumentName(QString::fromUtf8(data));
    else if (std::strcmp(command, ZTmCommand::SendShareImage) == 0)
        receiveShareImage(data);
    else if (std::strcmp(command, ZTmCommand::ServerFavoriteSymbol) == 0)
        receiveFavoriteSymbols(data);
    else if (std::strcmp(command, ZTmCommand::ServerFavoriteDocument) == 0)
        receiveFavoriteDocument(data);
    else if (std::strcmp(command, ZTmCommand::Refused) == 0)
        receiveRefusal(data);
}

void ZTmClient::receiveRefusal(const QByteArray &data)
{
    QString reason = QString::fromUtf8(data.left(kMaxRefusal * 4)).left(kMaxRefusal);
    if (!reason.isEmpty() && reason.at(reason.size() - 1).isHighSurrogate())
        reason.chop(1);
    if (reason.isEmpty())
        return;
    emit refused(reason);
    ZMobileUtil::toast(reason, kToastDuration);
}

void ZTmClient::receiveShareImage(const QByteArray &data)
{
    // The desktop had no page to show: the view learns so before the (empty) file comes.
    if (data.isEmpty()) {
        m_serverShareImage = QUrl(QStringLiteral("NULL"));
        emit serverShareImageChanged();
    }
    const QString path = createTempFilePath(QStringLiteral(".png"));
    if (!writeWhole(path, data)) {
        if (!path.isEmpty())
            QFile::remove(path);
        return;
    }
    if (!m_shareImageFile.isEmpty())
        QFile::remove(m_shareImageFile);
    m_shareImageFile = path;
    m_serverShareImage = QUrl::fromLocalFile(path);
    emit serverShareImageChanged();
}

void ZTmClient::receiveFavoriteSymbols(const QByteArray &data)
{
    QList<QByteArray> packages;
    if (!ZTmPayload::decodePackages(data, &packages)) {
        qWarning() << "a favourite symbol list that is not one was dropped";
        return;
    }
    if (!zekraValid())
        return;
    // Each package is written into a folder of its own, so a package that is no container and
    // is read as an index itself reaches no other received file.
    ZTemporaryDir folder(zekra().tempPath() + QStringLiteral("XXXXXX"));
    const QString path =
        folder.isValid() ? folder.path() + QStringLiteral("/symbol.zpk") : QString();
    for (const QByteArray &package : qAsConst(packages)) {
        if (writeWhole(path, package)) {
            // The reader unpacks the container into a new folder, bounded and without leaving
            // it, and keeps the folder for the files the symbol uses.
            std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
            if (symbol && symbol->loadFromUrl(QUrl::fromLocalFile(path), true)) {
                resource().collectSymbol(symbol.get(), QStringLiteral("ServerSymbol"),
                                         resource().favoritySymbolPackageGuid(), QString());
            } else {
                qWarning() << "a favourite symbol from the desktop could not be read";
            }
        }
        ZMobileUtil::toast(QStringLiteral("收到一个PC端符号收藏"), kToastDuration);
    }
}

void ZTmClient::receiveFavoriteDocument(const QByteArray &data)
{
    if (data.isEmpty() || !g_designer)
        return;
    // A document file, so that the designer opens it as a document and not as a picture.
    const QString path = createTempFilePath(QStringLiteral(".zis"));
    if (!writeWhole(path, data)) {
        if (!path.isEmpty())
            QFile::remove(path);
        return;
    }
    // Opened untitled: nothing saves into the temporary folder without asking, and the file
    // goes when the document closes.
    const QUrl url = QUrl::fromLocalFile(path);
    if (g_document)
        g_document->markOpenUntitled(url);
    g_designer->delayOpen(url);
    ZMobileUtil::toast(QStringLiteral("收到一个PC端文档收藏"), kToastDuration);
}

// --- State ---

void ZTmClient::onWaiting()
{
    setDocumentName(QString());
}

void ZTmClient::onLinked()
{
    setDocumentName(QString());
}

void ZTmClient::onIdle()
{
    setDocumentName(QString());
}

void ZTmClient::setDocumentName(const QString &name)
{
    if (name == m_documentName)
        return;
    m_documentName = name;
    emit documentNameChanged();
}

void ZTmClient::setServerShareImage(const QUrl &url)
{
    if (url == m_serverShareImage)
        return;
    m_serverShareImage = url;
    emit serverShareImageChanged();
}

/*
 * Resolves URLs to local files, tests whether they read as pictures and starts a link from the QR
 * code in one. Both picture methods go through localFile, where an empty result means there is no
 * local file.
 */
#include "ZCompanion.h"

#include "mobile/ZTmClient.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

ZCompanion::ZCompanion(ZTmClient *client, const QUrl &pairPicture, const QUrl &photo,
                       QObject *parent)
    : QObject(parent), m_client(client), m_pairPicture(pairPicture), m_photo(photo)
{ }

QString ZCompanion::localFile(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    // A plain path handed over from QML arrives as a URL without a scheme.
    if (url.scheme().isEmpty())
        return url.path();
    return QString();
}

bool ZCompanion::isPicture(const QUrl &url)
{
    const QString file = localFile(url);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    // canRead does not decode the whole picture, so a file accepted here can still fail to load in
    // pairFromPicture.
    QImageReader reader(file);
    return reader.canRead();
}

int ZCompanion::pairFromPicture(const QUrl &url)
{
    // A missing client also counts as Busy. Starting from Idle is what gives the state check after
    // linkImage its meaning.
    if (!m_client || m_client->state() != ZTmTerminal::Idle)
        return Busy;
    const QString file = localFile(url);
    const QImage image = file.isEmpty() ? QImage() : QImage(file);
    if (image.isNull()) {
        qWarning() << "can't read the pairing picture" << url;
        return PictureUnreadable;
    }
    const QString text = m_client->linkImage(image);
    if (text.isEmpty())
        return NoCode;
    // linkImage starts the link only from a pairing code.
    if (m_client->state() == ZTmTerminal::Idle)
        return NotPairingCode;
    return PairStarted;
}

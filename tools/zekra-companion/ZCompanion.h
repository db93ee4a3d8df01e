#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class ZTmClient;

// What the companion's window needs beyond the core's QML types: the pictures named on the
// command line and pairing from a picture file (a photographed or saved QR code, or a picture
// grabbed from the camera). QML type "Companion" of module "ZekraCompanion" 1.0 for its enum;
// the one object is the context property "companion".
class ZCompanion : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl pairPicture READ pairPicture CONSTANT)
    Q_PROPERTY(QUrl photo READ photo CONSTANT)
public:
    enum PairResult {
        // The picture held a pairing code and the link attempt started.
        PairStarted = 0,
        // The file could not be read as a picture.
        PictureUnreadable,
        // The picture holds no QR code that could be read.
        NoCode,
        // A QR code was read, but it is not a pairing code.
        NotPairingCode,
        // The terminal is already linked or linking.
        Busy
    };
    Q_ENUM(PairResult)

    // pairPicture and photo: the pictures named on the command line (empty when none).
    ZCompanion(ZTmClient *client, const QUrl &pairPicture, const QUrl &photo,
               QObject *parent = nullptr);

    QUrl pairPicture() const { return m_pairPicture; }
    QUrl photo() const { return m_photo; }

    // Reads the QR code in the picture file at url (a local file URL or path) and starts the
    // link with it.
    Q_INVOKABLE int pairFromPicture(const QUrl &url);
    // Whether url names a local file that reads as a picture.
    Q_INVOKABLE static bool isPicture(const QUrl &url);

    // The local file of a command-line argument or a QML URL: file URLs and plain paths.
    static QString localFile(const QUrl &url);

private:
    ZTmClient *m_client;
    QUrl m_pairPicture;
    QUrl m_photo;
};

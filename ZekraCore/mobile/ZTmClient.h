#pragma once

#include "runtime/ZekraCoreExport.h"

#include "mobile/ZTmTerminal.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QQuickItemGrabResult>
#include <QString>
#include <QUrl>

// The mobile end of the link, QML singleton "TmClient" in mobile mode: links to the desktop
// whose pairing code it read, sends it pictures, colours, shapes and the open document, and
// takes the desktop document's name, a picture of its page and favourites back.
//
// The senders do nothing unless the terminal is Linked. A picture file or document larger
// than 16 MiB is refused with a critical log message and nothing is sent.
class ZEKRACORE_EXPORT ZTmClient : public ZTmTerminal
{
    Q_OBJECT
    Q_PROPERTY(QString documentName READ documentName NOTIFY documentNameChanged)
    Q_PROPERTY(QUrl serverShareImage READ serverShareImage NOTIFY serverShareImageChanged)
public:
    explicit ZTmClient(QObject *parent = nullptr);
    ~ZTmClient() override;

    QString documentName() const { return m_documentName; }
    // The latest picture of the desktop's page: empty after a request, "NULL" when the desktop
    // had none, else the file it was written to.
    QUrl serverShareImage() const { return m_serverShareImage; }

    // Reads the QR code in a grabbed camera picture and links as linkImage does.
    Q_INVOKABLE QString link(QQuickItemGrabResult *result);
    // Reads the QR code in the picture; when it holds a pairing text and the terminal is
    // Idle, starts the link with its address, port and token. Returns the text read (empty
    // when none).
    QString linkImage(const QImage &image);
    // Starts the link from a pairing text; false when the text is not one or the terminal is
    // not Idle.
    bool linkText(const QString &text);

    // How long a link attempt waits for the desktop's acceptance (2000 ms by default).
    int linkTimeout() const;
    void setLinkTimeout(int ms);

    // Send the local file of url as a picture: its extension (the text from the path's last
    // "." on, ".jpg" when that is not 4 characters long) and its bytes. Nothing is sent when
    // the file cannot be read.
    Q_INVOKABLE void cmdAddImage(const QUrl &url);
    Q_INVOKABLE void cmdAddCanvas(const QUrl &url);
    Q_INVOKABLE void cmdAddTexture(const QUrl &url);
    Q_INVOKABLE void cmdSetBackground(const QUrl &url);
    Q_INVOKABLE void cmdCreateDocument(const QUrl &url);
    Q_INVOKABLE void cmdSetPenShape(const QUrl &url);
    // Sends the eight colours in this order.
    Q_INVOKABLE void cmdPickColors(const QColor &c0, const QColor &c1, const QColor &c2,
                                   const QColor &c3, const QColor &c4, const QColor &c5,
                                   const QColor &c6, const QColor &c7);
    // Empties serverShareImage (serverShareImageChanged) and asks the desktop for a picture of
    // its page.
    Q_INVOKABLE void cmdRequestShareImage();
    // Saves the open document as a package (a copy: the document keeps its location) and
    // sends it; nothing is sent when the save fails.
    Q_INVOKABLE void cmdSendDocument();
    // Sends a shape the desktop adds to its page.
    void cmdCreateShape(const QPainterPath &path);

    // Saves the grabbed image with quality 100 into filename (a path or a file URL; the
    // format follows its suffix), or into a new temporary ".png" file when filename is empty.
    // The file's URL, or an empty URL when nothing could be saved.
    Q_INVOKABLE QUrl saveGrabResult(QQuickItemGrabResult *result, const QString &filename);
    Q_INVOKABLE QUrl saveGrabResult(QQuickItemGrabResult *result);
    // The average colour of the radius x radius square around (x, y) of the grabbed image
    // (see pickImageColor).
    Q_INVOKABLE QColor pickColor(QQuickItemGrabResult *result, int x, int y, int radius);
    Q_INVOKABLE QColor pickColor(QQuickItemGrabResult *result, int x, int y);
    // With n = max(radius, 1) and h = n / 2, the square from (x - h, y - h) to
    // (x + n - h - 1, y + n - h - 1): the integer averages of its pixels' red, green and blue,
    // each pixel weighted by its alpha, with alpha 255. Transparent white when the image is
    // null, the square does not lie entirely inside it or every pixel of it is transparent.
    static QColor pickImageColor(const QImage &image, int x, int y, int radius);

signals:
    void documentNameChanged();
    void serverShareImageChanged();
    // The desktop did not carry out a command; reason is its text (shown as plain text).
    void refused(const QString &reason);

protected:
    void onWaiting() override;
    void onLinked() override;
    void onIdle() override;
    void onRecieve(const char *command, const QByteArray &data) override;

    void setDocumentName(const QString &name);
    void setServerShareImage(const QUrl &url);

private:
    void sendPicture(const char *command, const QUrl &url);
    // Sends the payload unless the whole message would be larger than the desktop takes.
    bool sendChecked(const char *command, const QByteArray &payload, const char *refusal);
    void receiveShareImage(const QByteArray &data);
    void receiveFavoriteSymbols(const QByteArray &data);
    void receiveFavoriteDocument(const QByteArray &data);
    void receiveRefusal(const QByteArray &data);

    QString m_documentName;
    QUrl m_serverShareImage;
    // The file the last picture of the desktop's page was written to; removed when the next
    // one replaces it.
    QString m_shareImageFile;
};

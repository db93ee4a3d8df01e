#pragma once

#include "runtime/ZekraCoreExport.h"

#include "mobile/ZTmTerminal.h"

#include <QByteArray>
#include <QImage>
#include <QUrl>

class ZPage;
class ZSymbol;

// The desktop end of the mobile link, QML singleton "TmServer": listens for the mobile while
// the link is switched on and takes its messages once it presented the session's token.
//
// Once linked it carries out what the mobile sends (pictures for the page, colours, shapes,
// documents, a request for a picture of the page) on the open document, tells the mobile the
// document's name, and sends it favourites (favorite()). Received files are written to new
// files in the folder "tm" of the temporary folder; a picture is kept only when it reads as
// one, under one of the extensions ".png", ".jpg", ".bmp" and ".gif". A document the mobile
// sends never replaces the open one directly: openDocumentRequested lets the shell ask about
// unsaved changes first; it opens untitled (ZDocument::markOpenUntitled). Pictures and shapes
// go where the user looks: centred on the part of the page the view shows, inside the page,
// scaled down to the page's size when larger.
class ZEKRACORE_EXPORT ZTmServer : public ZTmTerminal
{
    Q_OBJECT
public:
    explicit ZTmServer(QObject *parent = nullptr);
    ~ZTmServer() override;

    // How long a connected peer has to present the token (2000 ms by default).
    int helloTimeout() const;
    void setHelloTimeout(int ms);

    // Sends the selected symbols to the mobile as favourite symbols, or without a selection
    // the open document as a favourite document. Nothing is sent when a package cannot be
    // written, or when the packages together (the document) are larger than 16 MiB.
    Q_INVOKABLE void favorite();

signals:
    // A received document (".zis") or picture (a new document made from it) asks to be
    // opened in place of the open document. The main window connects it to its open action,
    // which asks about unsaved changes first. With nothing connected the server queues the
    // open itself, and only when the open document has no unsaved changes.
    void openDocumentRequested(const QUrl &url);

public slots:
    // While Linked, sends the document's file name ("DocumentNameChanged").
    void onDocumentChanged();

protected:
    void onLinked() override;
    void onRecieve(const char *command, const QByteArray &data) override;

private:
    // The picture of a picture-file payload written into a new temporary file; an empty URL
    // when the payload is malformed, the file cannot be written or does not read as a picture.
    QUrl receivePicture(const QByteArray &data);
    // The design page, with the received picture in *url; null (and nothing received) without a
    // design page, or null when the picture cannot be received.
    ZPage *receivePictureForPage(const QByteArray &data, QUrl *url);
    // The received bytes written into a new temporary file with the extension; empty when it
    // cannot be written.
    QUrl writeTempFile(const QString &extension, const QByteArray &bytes);
    void requestOpen(const QUrl &url);
    void sendDocumentName();
    // Sends the message unless it is larger than the mobile accepts; then logs message
    // critical and sends nothing.
    bool sendChecked(const char *command, const QByteArray &data, const char *tooLarge);

    void addImage(const QByteArray &data);
    // The picture at url as a new image symbol of the page, placed where the user looks (see
    // placeOnPage) and selected; null when it has no size or no symbol could be made.
    ZSymbol *addPictureSymbol(ZPage *page, const QUrl &url);
    // Tells the user on the desktop (the status bar) and on the mobile why a command was not
    // carried out.
    void refuse(const QString &reason);
    void setPenShape(const QByteArray &data);
    void addCanvas(const QByteArray &data);
    void addTexture(const QByteArray &data);
    void setBackground(const QByteArray &data);
    void createShape(const QByteArray &data);
    void pickColors(const QByteArray &data);
    void requestShareImage();
    void receiveDocument(const QByteArray &data);
    // The grab of the request serial finished with image (null when it failed).
    void grabImageComplete(quint64 serial, const QImage &image);

    void favoriteDocument();
    void favoriteSymbols();

    // The serial of the share-image grab whose answer is awaited; earlier grabs are ignored
    // when they finish.
    quint64 m_pendingGrab = 0;
    quint64 m_nextGrab = 0;
};

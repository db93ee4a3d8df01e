#pragma once

#include "runtime/ZekraCoreExport.h"

#include "mobile/ZTmTerminal.h"

#include <QImage>
#include <QQuickItemGrabResult>
#include <QString>
#include <QUrl>

// The mobile end of the link, QML singleton "TmClient" in mobile mode: links to the desktop
// whose pairing code it read and shows the desktop document's name.
class ZEKRACORE_EXPORT ZTmClient : public ZTmTerminal
{
    Q_OBJECT
    Q_PROPERTY(QString documentName READ documentName NOTIFY documentNameChanged)
    Q_PROPERTY(QUrl serverShareImage READ serverShareImage NOTIFY serverShareImageChanged)
public:
    explicit ZTmClient(QObject *parent = nullptr);
    ~ZTmClient() override;

    QString documentName() const { return m_documentName; }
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

signals:
    void documentNameChanged();
    void serverShareImageChanged();

protected:
    void onWaiting() override;
    void onLinked() override;
    void onIdle() override;

    void setDocumentName(const QString &name);
    void setServerShareImage(const QUrl &url);

private:
    QString m_documentName;
    QUrl m_serverShareImage;
};

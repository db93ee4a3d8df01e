#include "mobile/ZTmClient.h"

#include "mobile/ZQrDecoder.h"
#include "mobile/ZTmClientConnector.h"
#include "mobile/ZTmPairing.h"

#include <QQuickItemGrabResult>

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

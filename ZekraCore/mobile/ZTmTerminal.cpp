/*
 * Holds the link's state for the user interface and stands between the connector and the command
 * handlers. Starting opens the connector, publishes the port and pairing text and goes to Waiting;
 * the connector then moves the terminal to Linked and back to Idle. Every change of state runs
 * through setState(), which calls the matching hook before the signals and drops the pairing data
 * on Idle.
 */
#include "mobile/ZTmTerminal.h"

#include "mobile/ZTmConnector.h"
#include "mobile/ZTmPairing.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QHostInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {

int wholePercent(double progress)
{
    return static_cast<int>(progress * 100);
}

} // namespace

ZTmTerminal::ZTmTerminal(QObject *parent) : ZTmTerminal(nullptr, parent) { }

ZTmTerminal::ZTmTerminal(ZTmConnector *connector, QObject *parent)
    : QObject(parent), m_connector(connector), m_localName(QHostInfo::localHostName())
{
    if (m_connector) {
        m_connector->setParent(this);
        m_connector->setTerminal(this);
    }
}

ZTmTerminal::~ZTmTerminal()
{
    // The connector's sockets must not call back into a terminal being destroyed.
    if (m_connector)
        m_connector->setTerminal(nullptr);
    delete m_connector;
}

void ZTmTerminal::setLocalName(const QString &name)
{
    if (name == m_localName)
        return;
    m_localName = name;
    emit localNameChanged();
}

void ZTmTerminal::setPassword(const QString &password)
{
    if (password.size() != 4)
        return;
    for (const QChar c : password) {
        if (!c.isNumber())
            return;
    }
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

QString ZTmTerminal::connectResult() const
{
    return m_connector ? m_connector->connectResult() : QString();
}

void ZTmTerminal::start(const QString &hostName)
{
    if (!m_connector || m_state != Idle)
        return;
    const bool started = m_connector->start(hostName);
    // Read even after a failed start, which may have closed the old port; the pairing text below
    // needs the new one.
    updatePort();
    if (!started) {
        // The state stays Idle, so setState() will not announce the reason.
        emit connectResultChanged();
        return;
    }
    const QByteArray token = m_connector->token();
    if (!token.isEmpty()) {
        m_pairingText = ZTmPairing::pairingText(localAddress(), quint16(m_port), token);
        m_qrModules = 0;
        m_qrImage = QUrl();
        emit pairingChanged();
    }
    // Comes last, so that onWaiting() and the slots of stateChanged find the port and pairing text
    // in place.
    setState(Waiting);
}

void ZTmTerminal::start()
{
    start(m_localName);
}

void ZTmTerminal::stop()
{
    if (!m_connector)
        return;
    if (m_state == Idle) {
        // After a link ended the desktop keeps listening until the shell starts the next
        // session or stops.
        if (m_connector->port() != 0) {
            m_connector->stop();
            updatePort();
        }
        return;
    }
    m_connector->stop();
    updatePort();
    // Changes nothing if the connector has already ended the link while stopping.
    endLink();
}

QString ZTmTerminal::localAddress() const
{
    return ZTmPairing::localAddress();
}

QUrl ZTmTerminal::addressQRcode(int width, int height, const QColor &fg, const QColor &bg)
{
    if (!m_qrImage.isEmpty() || m_pairingText.isEmpty())
        return m_qrImage;
    const QVector<QVector<bool>> modules = ZTmPairing::qrModules(m_pairingText);
    const QImage image = ZTmPairing::drawQrImage(modules, width, height, fg, bg);
    // A failure is not cached, so the next call tries to draw again.
    if (image.isNull())
        return QUrl();
    const QString path = createTempFilePath(QStringLiteral(".png"));
    if (path.isEmpty() || !image.save(path, "PNG"))
        return QUrl();
    m_qrModules = modules.size();
    m_qrImage = QUrl::fromLocalFile(path);
    return m_qrImage;
}

int ZTmTerminal::addressQRmodules()
{
    // Counts the modules without drawing a file; 0 means not counted yet in this session.
    if (m_qrModules == 0 && !m_pairingText.isEmpty())
        m_qrModules = ZTmPairing::qrModules(m_pairingText).size();
    return m_qrModules;
}

QString ZTmTerminal::createTempFilePath(const QString &extendName)
{
    QString root = g_engine ? g_engine->tempPath() : QString();
    if (root.isEmpty())
        root = zekraTempFolder();
    if (root.isEmpty() || !QDir(root).mkpath(QStringLiteral("tm")))
        return QString();
    // The reserved directory lends its random name to the file and is removed again (empty)
    // when it goes out of scope.
    const QTemporaryDir reserved(QDir(root).filePath(QStringLiteral("tm/XXXXXX")));
    if (!reserved.isValid())
        return QString();
    // The file lies beside the reserved directory, not in it: tm/aB3xYz leads to a name like
    // tm/aB3xYzQw9Lk2.png. That lets the directory go while the file stays.
    QTemporaryFile file(reserved.path() + QStringLiteral("XXXXXX") + extendName);
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    const QString path = file.fileName();
    file.close();
    return path;
}

QString ZTmTerminal::createTempFilePath()
{
    return createTempFilePath(QStringLiteral(".png"));
}

void ZTmTerminal::send(const char *command, const QByteArray &data)
{
    if (!m_connector || !command)
        return;
    // The data may hold colons but the command may not, since dispatch() cuts at the first one.
    QByteArray message(command);
    message.append(':');
    message.append(data);
    setProgress(0);
    m_connector->send(message.constData(), message.size());
    setProgress(0);
}

void ZTmTerminal::dispatch(const char *bytes, int size)
{
    if (!bytes || size <= 0)
        return;
    const char *colon = static_cast<const char *>(memchr(bytes, ':', size_t(size)));
    if (!colon || colon == bytes || colon - bytes > ZTmConnector::kMaxCommandName)
        return;
    char command[ZTmConnector::kMaxCommandName + 1];
    const int nameSize = int(colon - bytes);
    memcpy(command, bytes, size_t(nameSize));
    command[nameSize] = '\0';
    // For "Text:a:b" the command is "Text" and the data the 3 bytes "a:b". The data is a copy, but
    // command points into this call's stack, so a handler that keeps it must copy it.
    onRecieve(command, QByteArray(colon + 1, size - nameSize - 1));
    setProgress(0);
}

void ZTmTerminal::setState(State state)
{
    if (state == m_state)
        return;
    // Set before the hooks run, so they already see the new state.
    m_state = state;
    switch (state) {
    case Linked:
        onLinked();
        break;
    case Idle:
        endSession();
        onIdle();
        break;
    case Waiting:
        onWaiting();
        break;
    }
    emit connectResultChanged();
    emit stateChanged();
}

void ZTmTerminal::setRemoteName(const QString &name)
{
    if (name == m_remoteName)
        return;
    m_remoteName = name;
    emit remoteNameChanged();
}

void ZTmTerminal::setProgress(double progress)
{
    // Only whole percents are announced: going from 0.251 to 0.258 stores the value silently,
    // while 0.262 signals.
    const bool changed = wholePercent(progress) != wholePercent(m_progress);
    m_progress = progress;
    if (changed)
        emit progressChanged();
}

void ZTmTerminal::endLink()
{
    // The name goes first, so slots reacting to Idle see it empty.
    setRemoteName(QString());
    setState(Idle);
}

void ZTmTerminal::updatePort()
{
    const int port = m_connector ? m_connector->port() : 0;
    if (port == m_port)
        return;
    m_port = port;
    emit portChanged();
}

void ZTmTerminal::endSession()
{
    m_qrModules = 0;
    m_qrImage = QUrl();
    // Without a pairing text there was nothing shown that could change, so no signal is sent.
    if (m_pairingText.isEmpty())
        return;
    m_pairingText.clear();
    emit pairingChanged();
}

void ZTmTerminal::onWaiting() { }
void ZTmTerminal::onLinked() { }
void ZTmTerminal::onIdle() { }
void ZTmTerminal::onRecieve(const char *, const QByteArray &) { }

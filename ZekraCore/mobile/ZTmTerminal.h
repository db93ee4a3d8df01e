#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>

class ZTmConnector;

// One end of the link with the mobile app: owns the transport (a connector), keeps the link
// state and the names shown to the user, and turns whole received messages into calls of
// onRecieve. A terminal made without a connector ignores start, stop and send.
//
// A link session runs from start() to the link's end or stop(). On the desktop each session
// has its own random token, carried by the pairing text and its QR code; the mobile must
// present it before anything it sends is taken.
class ZEKRACORE_EXPORT ZTmTerminal : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString localName READ localName NOTIFY localNameChanged)
    Q_PROPERTY(QString remoteName READ remoteName NOTIFY remoteNameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString connectResult READ connectResult NOTIFY connectResultChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(int port READ port NOTIFY portChanged)
    Q_PROPERTY(QString pairingText READ pairingText NOTIFY pairingChanged)
public:
    enum State { Idle = 0, Waiting = 1, Linked = 2 };
    Q_ENUM(State)

    explicit ZTmTerminal(QObject *parent = nullptr);
    // Takes ownership of the connector.
    explicit ZTmTerminal(ZTmConnector *connector, QObject *parent = nullptr);
    ~ZTmTerminal() override;

    int state() const { return m_state; }
    QString localName() const { return m_localName; }
    void setLocalName(const QString &name);
    QString remoteName() const { return m_remoteName; }
    QString password() const { return m_password; }
    // Takes exactly four number characters; anything else is ignored. Nothing uses it.
    void setPassword(const QString &password);
    QString connectResult() const;
    double progress() const { return m_progress; }
    int port() const { return m_port; }
    QString pairingText() const { return m_pairingText; }
    ZTmConnector *connector() const { return m_connector; }

    // Opens the link (from Idle only): the desktop starts listening on the port of the
    // setting "link/port" with a new session; the mobile connects to the host. A desktop that
    // cannot listen stays Idle and reports why in connectResult.
    Q_INVOKABLE void start(const QString &hostName);
    Q_INVOKABLE void start();
    // Closes the link and stops listening; nothing happens when already stopped.
    Q_INVOKABLE void stop();
    // The desktop's address put into the pairing text.
    Q_INVOKABLE QString localAddress() const;
    // The current session's pairing QR code as a PNG file, drawn once per session (later calls
    // return the same file whatever their arguments); empty without a session.
    Q_INVOKABLE QUrl addressQRcode(int width, int height, const QColor &fg, const QColor &bg);
    // Modules per side of the current session's QR code, 0 without a session.
    Q_INVOKABLE int addressQRmodules();
    // A new empty file in the folder "tm" of the temporary folder, named with the extension.
    Q_INVOKABLE QString createTempFilePath(const QString &extendName);
    Q_INVOKABLE QString createTempFilePath();

    // Sends one message "command:data"; progress follows its frames and returns to 0.
    void send(const char *command, const QByteArray &data);
    // One whole received message: the command name before the first ":" goes with the bytes
    // after it to onRecieve; then progress returns to 0.
    void dispatch(const char *bytes, int size);

    // Used by the connectors.
    void setState(State state);
    void setRemoteName(const QString &name);
    void setProgress(double progress);
    // The link ended: the remote name is forgotten and the terminal is Idle.
    void endLink();
    // Re-reads the connector's listening port.
    void updatePort();

signals:
    void stateChanged();
    void localNameChanged();
    void remoteNameChanged();
    void passwordChanged();
    void connectResultChanged();
    void progressChanged();
    void portChanged();
    void pairingChanged();

protected:
    virtual void onWaiting();
    virtual void onLinked();
    virtual void onIdle();
    virtual void onRecieve(const char *command, const QByteArray &data);

private:
    void endSession();

    ZTmConnector *m_connector = nullptr;
    QString m_localName;
    QString m_remoteName;
    QString m_password = QStringLiteral("8146");
    State m_state = Idle;
    double m_progress = 0;
    int m_port = 0;
    QString m_pairingText;
    int m_qrModules = 0;
    QUrl m_qrImage;
};

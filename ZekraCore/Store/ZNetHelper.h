#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDateTime>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QStringList>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTimer;

// The request method of every store client; any other value sends a GET.
enum RT_TYPE { RT_GET = 0, RT_PUT = 1, RT_POST = 2, RT_DELETE = 3 };

// Looks a host name up without blocking and calls done once, on the thread of context, with
// the addresses found (empty when none). A look-up whose context is gone calls nothing.
using ZHostLookup = std::function<void(const QString &host, QObject *context,
                                       std::function<void(const QStringList &addresses)> done)>;

// The store server's address, the machine id and the one way every store client builds and
// sends its requests. QML singleton "NetHelper".
//
// The server is named by ZEKRA_STORE_URL, else the setting "store/url", else
// "http://127.0.0.1:51018". Plain http goes only to a loopback host ("localhost", 127.0.0.0/8,
// [::1]), decided from the text without a look-up; any other host needs https. A host given by
// name (also "localhost") counts once a look-up, which never blocks, found an address; an
// address literal counts at once. A request made while that look-up runs waits for its answer
// (whenAddressKnown) instead of failing for want of an address.
class ZEKRACORE_EXPORT ZNetHelper : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultPort = 51018;
    static constexpr int LookupThrottleSeconds = 120;
    static constexpr int CheckIntervalMs = 600000;
    static constexpr int TransferTimeoutMs = 20000;

    explicit ZNetHelper(QObject *parent = nullptr);
    ~ZNetHelper() override;

    // Reads the machine id and the local host name, starts the first look-up of the server
    // (without waiting for it) and the periodic check.
    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

    // The machine id: a braced UUID kept under the setting "registered", made at the first
    // read. When the settings cannot be written it is made once for the running process.
    QString readHardId();
    Q_INVOKABLE QString hardId() const { return m_hardId; }
    Q_INVOKABLE QString hostName() const { return m_hostName; }
    Q_INVOKABLE int hardType() const { return 0; }

    // Starts a look-up of the server's host, at most once in LookupThrottleSeconds; nothing
    // for an address literal, a loopback host or a refused address.
    void parseServerHost();
    // The server's origin ("http://127.0.0.1:51018", with the host as configured), or an empty
    // text while its address is refused or still unresolved. Every store client and page puts
    // its paths after it.
    Q_INVOKABLE QString packageServiceHost();
    // The periodic check, run every CheckIntervalMs: looks the server's host name up again and
    // forgets its address when none is found, so the next packageServiceHost() looks it up
    // (within the 120 s rule). A found address is not taken over.
    void checkServer();
    // True while a look-up of the server's host has not answered.
    bool lookupRunning() const { return m_lookupRunning; }
    // Calls done once the server's address is known or cannot be: at once when no look-up
    // runs, else when the running look-up answers, at the latest after the transfer timeout.
    // Nothing is called once context is gone.
    void whenAddressKnown(QObject *context, std::function<void()> done);

    // The configured server address as written: ZEKRA_STORE_URL, else the setting
    // "store/url", else the default.
    static QString configuredUrl();
    // The origin of url when it may be used, else empty. *lookupHost receives the host name
    // that needs a look-up, empty for an address literal or a loopback host.
    static QString allowedOrigin(const QString &url, QString *lookupHost = nullptr);
    // True for "localhost" and for the loopback addresses, from the text alone.
    static bool isLoopbackHost(const QString &host);

    // The request frame.
    //
    // A value percent-encoded for a path segment, a query or a form body: everything but
    // letters, digits and "-._~" is encoded, so "&", "=", "/" and spaces stay inside it.
    static QString encoded(const QString &value);
    Q_INVOKABLE QString encodeValue(const QString &value) const { return encoded(value); }
    // "name=value&..." with every name and value encoded.
    static QString formText(const QList<QPair<QString, QString>> &fields);
    // "Kestrow Mobile 1.0" on the mobile engine, else "Kestrow 1.0".
    static QString userAgent();
    // The transfer timeout of every store request, in milliseconds.
    static int transferTimeout();
    // A network access manager, child of parent, with a ZNetworkCookieJar installed.
    static QNetworkAccessManager *createManager(QObject *parent);
    // Fills the manager's jar with the account's cookies while the user is logged in, and
    // empties it otherwise.
    static void copyLoginCookies(QNetworkAccessManager *manager);
    // A request for host followed by path, with the user agent and the transfer timeout;
    // redirections are not followed.
    static QNetworkRequest buildRequest(const QString &host, const QString &path);
    // Sends a form request by method rt with the login cookies; a non-empty content goes as
    // its UTF-8 bytes with their Content-Length (PUT and POST).
    static QNetworkReply *send(QNetworkAccessManager *manager, const QString &host,
                               const QString &path, int rt, const QString &content);
    // Sends a built request by method rt; a non-empty body goes with its Content-Length and
    // contentType (PUT and POST).
    static QNetworkReply *sendRequest(QNetworkAccessManager *manager, QNetworkRequest request,
                                      int rt, const QByteArray &body, const QString &contentType);
    // The cookie header (empty for none) the QML engine's managers send with requests to
    // origin: the login session, for pictures only their author and the reviewer may see.
    static void setPictureSession(const QString &origin, const QByteArray &cookie);
    // The path as log lines show it: without its query.
    static QString loggedPath(const QString &path);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Follows a change of the configured address: a new origin starts unresolved.
    void refreshOrigin();
    void startLookup(bool check);
    void releaseWaiters();

    bool m_initialized = false;
    QString m_hardId;
    QString m_hostName;
    QString m_configured;
    bool m_configuredRead = false;
    QString m_origin;
    QString m_lookupHost;
    QString m_address;
    QDateTime m_lastLookup;
    int m_generation = 0;
    int m_checkTimer = 0;
    bool m_lookupRunning = false;
    QList<QPair<QPointer<QObject>, std::function<void()>>> m_waiters;
    QTimer *m_waitLimit = nullptr;
};

// The network access of a QML engine (QQmlEngine::setNetworkAccessManagerFactory()): the
// store pages' pictures and whatever else QML fetches. Its managers give every request without
// a timeout of its own the store's transfer timeout, so a picture that stalls fails instead of
// loading for ever, and send no request pipelined behind another: Qt Quick asks to pipeline
// its pictures, which servers and proxies often get wrong by dropping the later requests.
// create() runs on the thread of the manager's parent (the picture loader has its own).
class ZEKRACORE_EXPORT ZQmlNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
};

// The reply of a store client's finished signal when it is the client's running reply (sender
// is it): running is cleared first, so a request made while the answer is read waits its turn,
// and the reply no longer reaches receiver and is deleted later. Null for any other sender.
ZEKRACORE_EXPORT QNetworkReply *takeFinishedReply(QPointer<QNetworkReply> &running,
                                                  const QObject *sender, QObject *receiver);
// Ends a store client's running reply, if any, as the client goes: the reply no longer reaches
// receiver, is aborted and deleted later.
ZEKRACORE_EXPORT void abandonRunningReply(QPointer<QNetworkReply> &running, QObject *receiver);
// Logs the errors reply reports while receiver lives.
ZEKRACORE_EXPORT void logReplyErrors(QNetworkReply *reply, QObject *receiver);
// Follows a store client's new running reply: its data and its end reach the client's slots,
// its errors are logged.
template <class Client>
void followReply(QNetworkReply *reply, Client *client, void (Client::*readyRead)(),
                 void (Client::*finished)())
{
    QObject::connect(reply, &QNetworkReply::readyRead, client, readyRead);
    QObject::connect(reply, &QNetworkReply::finished, client, finished);
    logReplyErrors(reply, client);
}

namespace zekra_test {
// Test hook: replaces the host look-up of the store address; an empty function restores the
// system's asynchronous look-up.
ZEKRACORE_EXPORT void setHostLookup(ZHostLookup lookup);
// Test hook: the transfer timeout of store requests in milliseconds; 0 restores 20 s.
ZEKRACORE_EXPORT void setStoreTransferTimeout(int milliseconds);
} // namespace zekra_test

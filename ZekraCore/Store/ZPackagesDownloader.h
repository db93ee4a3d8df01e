#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class ZPackage;
class ZPackageDownloadCell;

// The downloader of store packages, QML singleton "Downloader": runs at most MaxRunning
// package downloads (ZPackageDownloadCell) at a time and keeps further ones waiting, oldest
// first. The cells are its Qt children.
class ZEKRACORE_EXPORT ZPackagesDownloader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> downloadList READ downloadList NOTIFY downloadListChanged)

public:
    static constexpr int MaxRunning = 5;

    explicit ZPackagesDownloader(QObject *parent = nullptr);
    ~ZPackagesDownloader() override;

    bool initialize();
    // Cancels the running downloads and forgets the waiting ones.
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

    // Starts a download of the package, or queues it while MaxRunning run; nothing for an id
    // already running or waiting, and nothing for a package without an id or md5 that would
    // start at once.
    Q_INVOKABLE void addDownload(ZPackage *package);
    Q_INVOKABLE void addDownload1(qlonglong packageId, const QString &md5, qlonglong uid,
                                  double fileSize);
    // Aborts a running download (the next waiting one starts) or forgets a waiting one;
    // reports nothing.
    Q_INVOKABLE void cancelDownload(qlonglong packageId);

    // The running cells followed by the waiting ones.
    QList<QObject *> downloadList() const;
    QList<ZPackageDownloadCell *> runningCells() const;
    QList<ZPackageDownloadCell *> waitingCells() const;

    // Removes finished running cells and starts waiting ones while fewer than MaxRunning run.
    void checkDownload();
    // Takes a cell out of the lists and deletes it later; a running one makes room for the
    // oldest waiting cell.
    void removeDownload(ZPackageDownloadCell *cell);

    // Free packages installed while logged out are recorded for the account of the next login,
    // so that its install records hold them. The ids wait in freeInstallsPath() (written
    // through a temporary file) until the server has recorded them or refused them for good;
    // a failed request keeps them for the login after.
    void rememberFreeInstall(qlonglong packageId);
    // Asks the server to record each waiting id for the logged-in account; nothing while
    // logged out or while a request for the id runs.
    void recordFreeInstalls();
    QList<qlonglong> freeInstalls() const;
    static QString freeInstallsPath();

signals:
    void downloadListChanged();
    // A download ended without installing its package: a network error, a store reply in
    // place of the package (an expired session, a refusal), a size or MD5 that differs from
    // the catalogue, a refused redirection or a failed import. code as for
    // ZPackageDownloadCell::failed.
    void downloadFailed(qlonglong packageId, const QString &code);
    // The server recorded a package installed while logged out for the logged-in account.
    void freeInstallRecorded(qlonglong packageId);

private:
    bool knows(qlonglong packageId) const;
    void appendDownload(qlonglong packageId, const QString &md5, qlonglong uid, double size);
    void appendWaiting(qlonglong packageId, const QString &md5, qlonglong uid, double size);
    void removeWaiting(ZPackageDownloadCell *cell);
    void add(qlonglong packageId, const QString &md5, qlonglong uid, double size);

    bool m_initialized = false;
    // Set while uninitialize() cancels: a removed cell then starts no waiting one.
    bool m_stopping = false;
    mutable QMutex m_mutex;
    QList<ZPackageDownloadCell *> m_running;
    QList<ZPackageDownloadCell *> m_waiting;
    QNetworkAccessManager *m_recordManager = nullptr;
    QList<qlonglong> m_recording;
};

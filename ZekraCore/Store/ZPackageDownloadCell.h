#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QFile;
class QNetworkAccessManager;
class ZPackage;
class ZPackagesDownloader;

// One package download of the store: fetches "/api/v1/store/packages/<id>" into a file
// created exclusively in the temporary folder, follows redirections itself (at most
// MaxRedirects, to http or https only, never from https down to http), and imports the file
// into the resource library only when its size and MD5 equal the catalogue's. The file is
// removed in every case. A failure (network, size, MD5, import, or a store reply in place of
// the package, such as an expired session) emits failed() with the failure's status code; a
// cancel emits nothing.
class ZEKRACORE_EXPORT ZPackageDownloadCell : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qlonglong packageId READ packageId CONSTANT)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    static constexpr int MaxRedirects = 10;

    ZPackageDownloadCell(ZPackagesDownloader *downloader, ZPackage *package);
    ZPackageDownloadCell(ZPackagesDownloader *downloader, qlonglong packageId, const QString &md5,
                         qlonglong uid, double size);
    ~ZPackageDownloadCell() override;

    // Sends the package request to the store server.
    void start();
    void downloadRequest(const QString &host, const QString &path);
    // Aborts a running reply (the finish handling then removes the cell); without one marks
    // the cell finished and, when remove is true, removes it from the downloader.
    void cancelDownload(bool remove);
    // Removes the temporary file, releases the reply and hands the cell back to the downloader.
    void removeCell();

    bool isValid() const { return m_packageId >= 0; }
    qlonglong packageId() const { return m_packageId; }
    QString md5() const { return m_md5; }
    qlonglong uid() const { return m_uid; }
    double size() const { return m_size; }
    // True while a reply runs.
    bool isRunning() const { return m_reply != nullptr; }
    // The temporary package file's path, empty before the start.
    QString filePath() const { return m_filePath; }

    double progress() const { return m_progress; }
    void setProgress(double progress);

    // Whether the redirection number `redirection` (1 for the first) from `from` to `to` is
    // followed: to an http or https address only, never from https to http, plain http only to
    // a loopback host, and at most MaxRedirects times.
    static bool redirectAllowed(const QUrl &from, const QUrl &to, int redirection);

signals:
    void progressChanged();
    // The download failed; the cell is already removed. code is the store's status code of
    // the failure: "s100001" when the server could not be reached or did not answer in time,
    // the code of the store's reply when the server answered with one in place of the package
    // ("s110001" for a session it no longer knows), empty for a damaged package.
    void failed(qlonglong packageId, const QString &code);

private slots:
    void downloadReadyRead();
    void downloadFinished();
    void updateDownloadProgress(qint64 bytesRead, qint64 totalBytes);
    void slotError(QNetworkReply::NetworkError error);

private:
    void startDownload(const QUrl &url);
    // Removes the cell and reports the failure with its status code.
    void fail(const char *reason, const QString &code = QString());
    // True when the current reply is a store reply (JSON) rather than the package.
    bool isStoreReply() const;
    bool isRedirection() const;
    void releaseReply();
    void removeFile();

    QPointer<ZPackagesDownloader> m_downloader;
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    QFile *m_file = nullptr;
    QString m_filePath;
    QUrl m_url;
    qlonglong m_packageId = -1;
    QString m_md5;
    qlonglong m_uid = -1;
    double m_size = 0;
    double m_progress = 0;
    bool m_cancelled = false;
    bool m_removed = false;
    // More bytes than the catalogue size arrived.
    bool m_overflow = false;
    int m_redirections = 0;
    // The download was asked for without a session.
    bool m_loggedOut = false;
    qint64 m_written = 0;
    // The body of a store reply that came in place of the package (kept up to a small size).
    QByteArray m_storeReply;
    QCryptographicHash m_hash { QCryptographicHash::Md5 };
};

#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class ZPackage;

// Publishes one of the user's library packages to the store for review, QML singleton
// "Publisher" and QML type "ZPackagePublisher".
//
// checkedPackage exports the package into a fresh work folder of the temporary folder, takes
// its MD5 and asks the server whether it is known; post scales the preview pictures and the
// icon into the work folder's "des", zips it and uploads the description, the zipped pictures
// and, unless only the description is updated, the package file as one multipart POST. Every
// answer, also the local failures, reaches the account's reply channel (ZUser::replyInfo) as
// {"statusCode": code}: s110400 when the package cannot be exported or its pictures cannot be
// zipped, s110402 for a package over 100 MiB, s100001 for a failed upload. The work folder is
// removed when an upload ends, is cancelled, or a step before it fails.
class ZEKRACORE_EXPORT ZPackagePublisher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool publishing READ publishing WRITE setPublishing NOTIFY publishingChanged)
    Q_PROPERTY(double uploadProgress READ uploadProgress WRITE setUploadProgress NOTIFY
                   uploadProgressChanged)
    // KiB per second over the last progress interval.
    Q_PROPERTY(
        double uploadSpeed READ uploadSpeed WRITE setUploadSpeed NOTIFY uploadProgressChanged)
    // Whole seconds since the upload started.
    Q_PROPERTY(double elapseTime READ elapseTime WRITE setElapseTime NOTIFY uploadProgressChanged)
    // Estimated seconds left.
    Q_PROPERTY(double remainTime READ remainTime WRITE setRemainTime NOTIFY uploadProgressChanged)
public:
    // Milliseconds of a monotonic or wall clock; only differences are used.
    using Clock = std::function<qint64()>;
    // Zips the folder (second argument) into the zip file (first argument); false on failure.
    using Compressor = std::function<bool(const QString &, const QString &)>;

    explicit ZPackagePublisher(QObject *parent = nullptr);
    ~ZPackagePublisher() override;

    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

    bool publishing() const { return m_publishing; }
    void setPublishing(bool publishing);
    // -1 before the first upload, then the fraction sent.
    double uploadProgress() const { return m_uploadProgress; }
    void setUploadProgress(double uploadProgress);
    double uploadSpeed() const { return m_uploadSpeed; }
    void setUploadSpeed(double uploadSpeed);
    double elapseTime() const { return m_elapseTime; }
    void setElapseTime(double elapseTime);
    double remainTime() const { return m_remainTime; }
    void setRemainTime(double remainTime);

    // The absolute path of the current work folder, empty when there is none.
    QString workFolder() const { return m_workFolder; }

    // The clock the progress figures read; the default is the wall clock. Replaced by tests.
    void setClock(Clock clock);
    // The routine that zips the description folder; the default is QuaZip's. Replaced by
    // tests.
    void setCompressor(Compressor compressor);

    // The publishing agreement, "postProtocol.txt" of the configuration folder, read once;
    // empty while the file is missing (read again at the next call).
    Q_INVOKABLE QString postProtocol();
    // Exports localPackage (a library package) into a new work folder, sets package's md5 from
    // the exported file and asks the server about it; the answer arrives in the account. A
    // package without content (nothing in its kinds' folders but their indexes) is not
    // exported: the account is told "s110406".
    Q_INVOKABLE void checkedPackage(ZPackage *package, QObject *localPackage);
    // Uploads the package checked last. iconIndex names the overview that also becomes the
    // icon; updateDes leaves the package file out.
    Q_INVOKABLE void post(ZPackage *package, int iconIndex, QObject *localPackage, bool updateDes);
    // Aborts the running upload (reported as a failed one) and removes the work folder.
    Q_INVOKABLE void cancelPost();

    // Starts the progress figures: the start and the last report are now, nothing sent.
    void startProgress();

signals:
    void publishingChanged();
    void uploadProgressChanged();

private slots:
    void postFinished();
    void postProgress(qint64 bytesSent, qint64 bytesTotal);
    void slotError(QNetworkReply::NetworkError error);

private:
    bool postRunning() const;
    void removeWorkFolder();
    // Reports code on the account's channel and removes the work folder.
    void fail(const QString &code);

    bool m_initialized = false;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_workFolder;
    bool m_publishing = false;
    double m_uploadProgress = -1;
    double m_uploadSpeed = 0;
    double m_elapseTime = 0;
    double m_remainTime = 0;
    qint64 m_startTime = 0;
    qint64 m_lastProgressTime = 0;
    double m_lastBytesSent = 0;
    QString m_protocol;
    Clock m_clock;
    Compressor m_compressor;
};

// Sets package's md5 (lower-case hex) from the file at path. A missing file reports s110400
// and a file over 104857600 bytes s110402 on the account's channel; false then, and also
// when the file cannot be read.
ZEKRACORE_EXPORT bool genereatePackageMd5(ZPackage *package, const QString &path);

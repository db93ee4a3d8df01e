/*
 * Queues package downloads in two lists under one mutex: cells in the running list, limited by
 * MaxRunning, and cells waiting in order of arrival. A cell leaving the running list passes its
 * slot to the first waiting one. Cells are started and signals emitted with the mutex released,
 * because both can lead back into this class. Separately, a JSON file keeps the free installs
 * still to be recorded: rememberFreeInstall adds an id, recordFreeInstalls posts the ids for a
 * logged-in account, and a final answer removes them.
 */
#include "Store/ZPackagesDownloader.h"

#include "Store/StoreExport.h"
#include "Store/ZJsonHelper.h"
#include "Store/ZNetHelper.h"
#include "Store/ZPackage.h"
#include "Store/ZPackageDownloadCell.h"
#include "Store/ZUser.h"
#include "runtime/ZSafeFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {
const QString kInstallsPath = QStringLiteral("/api/v1/store/packages/installs/");
const QString kRecorded = QStringLiteral("s000000");
// The package is unknown or not free: asking again would change nothing.
const QString kUnknownPackage = QStringLiteral("s110000");
const QString kNotFree = QStringLiteral("s110002");

// A missing file or malformed JSON gives an empty list, because each step of the chain falls back
// to an empty value.
QList<qlonglong> readFreeInstalls()
{
    QList<qlonglong> ids;
    QFile file(ZPackagesDownloader::freeInstallsPath());
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    const QJsonArray array = QJsonDocument::fromJson(file.readAll())
                                 .object()
                                 .value(QStringLiteral("packages"))
                                 .toArray();
    for (const QJsonValue value : array) {
        // A value that is not a number becomes -1 and is dropped, as are zero and duplicates: [5,
        // "x", 5, 0] gives only 5.
        const qlonglong id = qlonglong(value.toDouble(-1));
        if (id > 0 && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// An empty list is stored as no file at all, so an already missing file counts as success.
bool writeFreeInstalls(const QList<qlonglong> &ids)
{
    const QString path = ZPackagesDownloader::freeInstallsPath();
    if (ids.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QJsonArray array;
    for (qlonglong id : ids)
        array.append(double(id));
    const QByteArray bytes =
        QJsonDocument(QJsonObject { { QStringLiteral("packages"), array } }).toJson();
    ZSafeFile file(path);
    // A short write is treated like a failed open, and commit is then not reached.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        qWarning() << "the free installs to record cannot be written";
        return false;
    }
    return file.commit();
}
} // namespace

ZPackagesDownloader::ZPackagesDownloader(QObject *parent) : QObject(parent) { }

ZPackagesDownloader::~ZPackagesDownloader()
{
    // The cells are children: deleting them here, while the lists still name them, keeps a
    // cell's destructor from reaching a half-destroyed downloader.
    QList<ZPackageDownloadCell *> cells;
    {
        QMutexLocker locker(&m_mutex);
        cells = m_running + m_waiting;
        m_running.clear();
        m_waiting.clear();
    }
    qDeleteAll(cells);
}

bool ZPackagesDownloader::initialize()
{
    m_initialized = true;
    m_stopping = false;
    return true;
}

void ZPackagesDownloader::uninitialize()
{
    m_initialized = false;
    // Keeps removeDownload and checkDownload from starting waiting cells while the running ones
    // are being cancelled.
    m_stopping = true;
    QList<ZPackageDownloadCell *> waiting;
    {
        QMutexLocker locker(&m_mutex);
        waiting.swap(m_waiting);
    }
    // These cells were never started, so there is no reply to abort.
    for (ZPackageDownloadCell *cell : qAsConst(waiting))
        cell->deleteLater();
    // The loop walks over a copy, since a cancelled cell is taken out of m_running during the
    // loop.
    for (ZPackageDownloadCell *cell : runningCells()) {
        if (cell->isRunning())
            cell->cancelDownload(true);
    }
    {
        QMutexLocker locker(&m_mutex);
        m_running.clear();
    }
    m_stopping = false;
    emit downloadListChanged();
}

// Lists running cells first and then the waiting ones in the order they will start.
QList<QObject *> ZPackagesDownloader::downloadList() const
{
    QMutexLocker locker(&m_mutex);
    QList<QObject *> list;
    list.reserve(m_running.size() + m_waiting.size());
    for (ZPackageDownloadCell *cell : m_running)
        list.append(cell);
    for (ZPackageDownloadCell *cell : m_waiting)
        list.append(cell);
    return list;
}

// Returns a copy, so callers can loop over it without the lock while cells leave the list.
QList<ZPackageDownloadCell *> ZPackagesDownloader::runningCells() const
{
    QMutexLocker locker(&m_mutex);
    return m_running;
}

QList<ZPackageDownloadCell *> ZPackagesDownloader::waitingCells() const
{
    QMutexLocker locker(&m_mutex);
    return m_waiting;
}

bool ZPackagesDownloader::knows(qlonglong packageId) const
{
    QMutexLocker locker(&m_mutex);
    for (ZPackageDownloadCell *cell : m_running + m_waiting) {
        if (cell->packageId() == packageId)
            return true;
    }
    return false;
}

// A null package adds nothing and only fills free slots from the waiting list.
void ZPackagesDownloader::addDownload(ZPackage *package)
{
    if (!package) {
        checkDownload();
        return;
    }
    add(package->id(), package->md5(), package->authorId(), package->size());
}

void ZPackagesDownloader::addDownload1(qlonglong packageId, const QString &md5, qlonglong uid,
                                       double fileSize)
{
    qDebug() << "ooooooooooooo";
    add(packageId, md5, uid, fileSize);
}

// Waiting cells get free slots before the new package is considered, so a newcomer cannot overtake
// them. A package already running or waiting is ignored.
void ZPackagesDownloader::add(qlonglong packageId, const QString &md5, qlonglong uid, double size)
{
    checkDownload();
    if (knows(packageId))
        return;
    if (runningCells().size() < MaxRunning)
        appendDownload(packageId, md5, uid, size);
    else
        appendWaiting(packageId, md5, uid, size);
}

void ZPackagesDownloader::appendDownload(qlonglong packageId, const QString &md5, qlonglong uid,
                                         double size)
{
    // The finished file is compared with this MD5, so a download without one could not be
    // accepted.
    if (packageId < 0 || md5.isEmpty())
        return;
    auto *cell = new ZPackageDownloadCell(this, packageId, md5, uid, size);
    connect(cell, &ZPackageDownloadCell::failed, this, &ZPackagesDownloader::downloadFailed);
    {
        // The cell enters the list before it starts, so that a start that fails at once can still
        // be removed by removeDownload and free its slot.
        QMutexLocker locker(&m_mutex);
        m_running.append(cell);
    }
    cell->start();
    qDebug() << "start download" << packageId;
    emit downloadListChanged();
}

void ZPackagesDownloader::appendWaiting(qlonglong packageId, const QString &md5, qlonglong uid,
                                        double size)
{
    auto *cell = new ZPackageDownloadCell(this, packageId, md5, uid, size);
    connect(cell, &ZPackageDownloadCell::failed, this, &ZPackagesDownloader::downloadFailed);
    {
        QMutexLocker locker(&m_mutex);
        m_waiting.append(cell);
    }
    emit downloadListChanged();
}

void ZPackagesDownloader::removeWaiting(ZPackageDownloadCell *cell)
{
    {
        QMutexLocker locker(&m_mutex);
        // A cell no longer in the list may have been started since the caller looked it up, so it
        // must not be deleted here.
        if (!m_waiting.removeOne(cell))
            return;
    }
    cell->deleteLater();
    emit downloadListChanged();
}

// Removing an invalid cell can already start a waiting one through removeDownload; the loop below
// then fills the slots that are still free.
void ZPackagesDownloader::checkDownload()
{
    for (ZPackageDownloadCell *cell : runningCells()) {
        if (!cell->isValid())
            removeDownload(cell);
    }
    if (m_stopping)
        return;
    // Each round takes the lock only to move one cell and releases it before start, which may call
    // back into the downloader.
    forever
    {
        ZPackageDownloadCell *next = nullptr;
        {
            QMutexLocker locker(&m_mutex);
            if (m_running.size() >= MaxRunning || m_waiting.isEmpty())
                break;
            next = m_waiting.takeFirst();
            m_running.append(next);
        }
        next->start();
        emit downloadListChanged();
    }
}

void ZPackagesDownloader::removeDownload(ZPackageDownloadCell *cell)
{
    if (!cell)
        return;
    ZPackageDownloadCell *next = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        // Removing a waiting cell frees no slot, so nothing is started. For a running cell the
        // successor is moved under the same lock, so no other call can take the slot in between.
        if (!m_running.removeOne(cell)) {
            m_waiting.removeOne(cell);
        } else if (!m_stopping && !m_waiting.isEmpty()) {
            next = m_waiting.takeFirst();
            m_running.append(next);
        }
    }
    // The call can come from the cell itself, whose methods are then still on the stack, so
    // deletion waits for the event loop.
    cell->deleteLater();
    if (next)
        next->start();
    emit downloadListChanged();
}

// A running cell has to abort its reply and clean up through its own cancelDownload, whereas a
// waiting one is simply dropped.
void ZPackagesDownloader::cancelDownload(qlonglong packageId)
{
    if (packageId < 0)
        return;
    for (ZPackageDownloadCell *cell : runningCells()) {
        if (cell->packageId() == packageId) {
            cell->cancelDownload(true);
            return;
        }
    }
    for (ZPackageDownloadCell *cell : waitingCells()) {
        if (cell->packageId() == packageId) {
            removeWaiting(cell);
            return;
        }
    }
}

QString ZPackagesDownloader::freeInstallsPath()
{
    return QFileInfo(ZUser::userConfigPath()).dir().filePath(QStringLiteral("freeInstalls.json"));
}

QList<qlonglong> ZPackagesDownloader::freeInstalls() const
{
    return readFreeInstalls();
}

// The id is written to the file before any request is made, so it survives a failed request or the
// end of the program.
void ZPackagesDownloader::rememberFreeInstall(qlonglong packageId)
{
    if (packageId <= 0)
        return;
    QList<qlonglong> ids = readFreeInstalls();
    if (!ids.contains(packageId)) {
        ids.append(packageId);
        writeFreeInstalls(ids);
    }
    // A login that ended while the package was downloading records it at once.
    recordFreeInstalls();
}

void ZPackagesDownloader::recordFreeInstalls()
{
    ZUser *account = userPtr();
    // Without a login or a server address the ids stay in the file for a later call.
    if (!account || !account->logined())
        return;
    const QString host = netHelper().packageServiceHost();
    if (host.isEmpty())
        return;
    if (!m_recordManager)
        m_recordManager = ZNetHelper::createManager(this);
    for (qlonglong id : readFreeInstalls()) {
        // Skips ids whose request is still unanswered, so overlapping calls do not post the same
        // install twice.
        if (m_recording.contains(id))
            continue;
        m_recording.append(id);
        QNetworkReply *reply = ZNetHelper::send(
            m_recordManager, host, kInstallsPath + QString::number(id), RT_POST, QString());
        // With this as the context object, the handler is dropped if the downloader is destroyed
        // first.
        connect(reply, &QNetworkReply::finished, this, [this, reply, id] {
            reply->deleteLater();
            m_recording.removeAll(id);
            const QString code = ZJsonHelper::statusCodeOf(reply->readAll());
            qDebug() << "free install record answered" << id << code;
            // Kept for the next login: no connection, an expired session, a server error.
            if (code != kRecorded && code != kUnknownPackage && code != kNotFree)
                return;
            // The file is read again because its list may have changed while the request ran. If 7
            // is answered after 9 was added, writing back an older list would lose 9.
            QList<qlonglong> ids = readFreeInstalls();
            ids.removeAll(id);
            writeFreeInstalls(ids);
            // An unknown package or one that is not free also leaves the file, but without the
            // signal, as nothing was recorded.
            if (code == kRecorded)
                emit freeInstallRecorded(id);
        });
    }
}

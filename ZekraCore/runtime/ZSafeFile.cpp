/*
 * Replaces files so that the target name holds either the old content or the whole new one. open
 * creates a temporary file in the target's folder, writes go there, and commit syncs it and
 * renames it over the target; any other ending removes it. The first failure is kept as the
 * reason, blocks further writes and makes commit fail. The ZSafeWrite functions build whole-file
 * writes, copies and settings updates on this, and a mutex-guarded test hook can force a write to
 * fail after a given number of bytes.
 */
#include "runtime/ZSafeFile.h"

#include "runtime/ZErrorReason.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The test hook's failure: its limit, error number and folder, read when a file is opened.
QMutex g_safeFailMutex;
// Negative means no forced failure; 0 already fails the first write that has any bytes.
qint64 g_safeFailAfter = -1;
int g_safeFailError = ENOSPC;
QString g_safeFailFolder;

// chinese-texts: begin
QString safeNotRegularText(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("这是一个文件夹，不是文件");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("这是一个设备，不是普通文件，不能写入");
    return QStringLiteral("这不是普通文件（管道、套接字等），不能写入");
}

// Given by commit when the device is not open and no earlier failure explains why.
QString safeNotOpenText()
{
    return QStringLiteral("文件没有打开");
}

QString safeCancelledText()
{
    return QStringLiteral("写入被取消");
}

// The settings check uses this when the file reads back wrong but a probe write finds no system
// error.
QString safeReadBackText()
{
    return QStringLiteral("写入的内容读回时不一致");
}
// chinese-texts: end

// The file a write to path replaces: path itself, or, when path is a symbolic link, the file
// at its end (which need not exist yet). A link that cannot be resolved (a loop) stays path.
QString safeFinalPath(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    // A missing path or one that is no link is its own final path. lstat looks at the link itself,
    // where stat would follow it.
    if (lstat(native.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    QFileInfo link(path);
    // Follows one link per round, so a -> b -> c ends at c. The limit of 40 ends a loop of links,
    // which is still a link afterwards and so gives path back.
    for (int depth = 0; depth < 40 && link.isSymLink(); ++depth)
        link.setFile(link.symLinkTarget());
    return link.isSymLink() ? path : link.absoluteFilePath();
}

// Why the file at path (followed through links) cannot be replaced, or an empty string; mode
// receives its permission bits when it is a regular file (-1 when it does not exist).
QString safeTargetProblem(const QString &path, int *mode)
{
    *mode = -1;
    struct stat info;
    // Any failure of stat counts as no problem and leaves mode at -1. A folder that may not be
    // entered, for example, then shows as an error when the temporary file is created in it.
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString(); // missing: created
    if (!S_ISREG(info.st_mode))
        return safeNotRegularText(info.st_mode);
    *mode = int(info.st_mode & 07777);
    return QString();
}

// Writes all size bytes or returns false with the error number in error. A short write continues
// at the first byte not yet taken, an interrupted one is repeated, and size 0 succeeds without a
// system call.
bool safeWriteFully(int fd, const char *data, qint64 size, int *error)
{
    qint64 done = 0;
    while (done < size) {
        // One call asks for at most 1 GiB (1 << 30), so 2.5 GiB takes at least three rounds.
        const ssize_t n = ::write(fd, data + done, size_t(qMin<qint64>(size - done, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        // No progress and no errno: going on could loop forever, so it is reported as an
        // input/output error.
        if (n == 0) {
            *error = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// Syncs the folder that holds path, so that a rename into it survives a crash. Best effort:
// file systems that cannot sync a folder say so with EINVAL, and the file itself is synced.
void safeSyncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::fsync(fd) != 0 && errno != EINVAL)
        qWarning() << "can't sync the folder" << folder << qt_error_string(errno);
    ::close(fd);
}

} // namespace

ZSafeFile::ZSafeFile(const QString &target, QObject *parent) : QIODevice(parent), m_target(target)
{ }

// A file destroyed without a successful commit leaves the target as it was and no temporary file
// behind.
ZSafeFile::~ZSafeFile()
{
    cancel();
}

// Prepares the temporary file; the target itself is not touched before commit. The mode must
// include WriteOnly, and a file already open is refused without changing its state. Clearing the
// reason, error number and byte count lets the same object be opened again after it was finished
// or cancelled.
bool ZSafeFile::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly))
        return false;
    m_reason.clear();
    m_errno = 0;
    m_written = 0;
    {
        const QMutexLocker lock(&g_safeFailMutex);
        const QString folder = QDir::cleanPath(QFileInfo(m_target).absolutePath());
        // The hook's limit is copied here, so a later change does not affect this file. An empty
        // hook folder matches every target; otherwise the target's own folder must be equal to it,
        // and subfolders do not match.
        m_failAfter =
            g_safeFailFolder.isEmpty() || folder == g_safeFailFolder ? g_safeFailAfter : -1;
    }
    if (m_target.isEmpty()) {
        failWith(ENOENT);
        return false;
    }
    // Resolving links first makes the rename replace the file at the end of the link, not the link
    // itself.
    m_final = safeFinalPath(QFileInfo(m_target).absoluteFilePath());
    int existingMode = -1;
    const QString problem = safeTargetProblem(m_final, &existingMode);
    if (!problem.isEmpty()) {
        fail(problem);
        qWarning() << "refusing to write" << m_target << "(not a regular file)";
        return false;
    }
    // A file the user may not write is not replaced either (as QSaveFile refuses it).
    if (existingMode >= 0 && ::access(QFile::encodeName(m_final).constData(), W_OK) != 0) {
        failWith(errno);
        return false;
    }
    // The temporary file must lie in the final file's own folder, because rename cannot move a
    // file between file systems.
    const QString folder = QFileInfo(m_final).absolutePath();
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Draws six of the 62 letters and digits for each name. Only a name already taken leads to
    // another attempt; any other error, such as a folder without write permission, ends at once.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        QString name = QStringLiteral(".zekra-");
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
        name += QStringLiteral(".tmp");
        const QString candidate = folder + QLatin1Char('/') + name;
        // O_EXCL makes the check for an existing name and the creation one step, so a file of
        // somebody else is never opened. 0666 is narrowed by the umask, which gives a new target
        // the usual permissions.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = candidate;
        } else if (errno != EEXIST) {
            failWith(errno);
            return false;
        }
    }
    if (m_fd < 0) {
        failWith(EEXIST);
        return false;
    }
    // The rename puts a new file in place of the old one, so the old permission bits have to be
    // copied. Failing to do so is only logged.
    if (existingMode >= 0 && ::fchmod(m_fd, mode_t(existingMode)) != 0)
        qWarning() << "can't keep the permissions of" << m_final << qt_error_string(errno);
    // Only the read and write flags pass, so Append, Truncate and Text have no effect. Unbuffered
    // keeps QIODevice from holding data back, so a write error is known when write returns.
    QIODevice::open((mode & ReadWrite) | Unbuffered);
    return true;
}

// Finishes the write: sync, close, check the target again, rename, sync the folder. On any failure
// the temporary file is removed and the target keeps its old content. The device is closed
// afterwards either way, so a second commit returns false.
bool ZSafeFile::commit()
{
    if (!isOpen() || m_fd < 0) {
        if (m_reason.isEmpty())
            fail(safeNotOpenText());
        return false;
    }
    // The data must be on the disk before the rename; otherwise a crash could leave the target
    // name on an incomplete file.
    if (m_reason.isEmpty() && ::fsync(m_fd) != 0)
        failWith(errno);
    // The member is reset before closing, so a later cancel cannot close the same descriptor
    // number twice. Some file systems report a write error only at close, hence the check.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && m_reason.isEmpty())
        failWith(errno);
    // The base version is called by name, since the class's own close would cancel and remove the
    // temporary file.
    QIODevice::close();
    if (!m_reason.isEmpty()) {
        removeTemporary();
        return false;
    }
    // The target may have become something else since it was opened.
    int existingMode = -1;
    const QString problem = safeTargetProblem(m_final, &existingMode);
    if (!problem.isEmpty()) {
        fail(problem);
        removeTemporary();
        return false;
    }
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_final).constData()) != 0) {
        failWith(errno);
        removeTemporary();
        return false;
    }
    // The temporary name no longer exists; clearing it leaves the destructor nothing to remove.
    m_temporary.clear();
    safeSyncFolderOf(m_final);
    return true;
}

// Drops the write and may be called at any time, also repeatedly or after commit. The recorded
// reason stays, so callers can still read it afterwards.
void ZSafeFile::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    removeTemporary();
    if (isOpen())
        QIODevice::close();
}

// A plain close discards what was written; only commit puts it in place.
void ZSafeFile::close()
{
    cancel();
}

// Records a failure that has no system error number. The first reason wins, so a follow-up error
// cannot hide the cause.
void ZSafeFile::fail(const QString &reason)
{
    if (!m_reason.isEmpty())
        return;
    m_reason = reason;
    setErrorString(reason);
}

// Leaves the device open but makes every further write and the commit fail, unless an earlier
// failure already does.
void ZSafeFile::cancelWriting()
{
    fail(safeCancelledText());
}

// Changes the temporary file, whose permissions the target takes over at the rename. The given set
// replaces the bits copied in open; bits beyond read, write and execute are cleared.
bool ZSafeFile::setPermissions(QFileDevice::Permissions permissions)
{
    if (m_fd < 0)
        return false;
    // Qt's owner and user bits both stand for the owner.
    mode_t mode = 0;
    if (permissions & (QFileDevice::ReadOwner | QFileDevice::ReadUser))
        mode |= S_IRUSR;
    if (permissions & (QFileDevice::WriteOwner | QFileDevice::WriteUser))
        mode |= S_IWUSR;
    if (permissions & (QFileDevice::ExeOwner | QFileDevice::ExeUser))
        mode |= S_IXUSR;
    if (permissions & QFileDevice::ReadGroup)
        mode |= S_IRGRP;
    if (permissions & QFileDevice::WriteGroup)
        mode |= S_IWGRP;
    if (permissions & QFileDevice::ExeGroup)
        mode |= S_IXGRP;
    if (permissions & QFileDevice::ReadOther)
        mode |= S_IROTH;
    if (permissions & QFileDevice::WriteOther)
        mode |= S_IWOTH;
    if (permissions & QFileDevice::ExeOther)
        mode |= S_IXOTH;
    return ::fchmod(m_fd, mode) == 0;
}

void ZSafeFile::failWith(int error)
{
    if (!m_reason.isEmpty())
        return;
    m_errno = error;
    m_reason = ZErrorReason::ofErrno(error, ZErrorReason::Access::Write);
    setErrorString(m_reason);
}

void ZSafeFile::removeTemporary()
{
    if (m_temporary.isEmpty())
        return;
    // A missing file is no error: writeSettings renames the temporary file away on purpose.
    if (::unlink(QFile::encodeName(m_temporary).constData()) != 0 && errno != ENOENT)
        qWarning() << "can't remove the temporary file" << m_temporary << qt_error_string(errno);
    m_temporary.clear();
}

qint64 ZSafeFile::size() const
{
    struct stat info;
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return 0;
    return qint64(info.st_size);
}

// Moves the descriptor first and then QIODevice's own position, so that both agree; readData and
// writeData work at the descriptor's offset.
bool ZSafeFile::seek(qint64 pos)
{
    if (m_fd < 0 || pos < 0 || ::lseek(m_fd, off_t(pos), SEEK_SET) < 0)
        return false;
    return QIODevice::seek(pos);
}

qint64 ZSafeFile::readData(char *data, qint64 maxSize)
{
    if (m_fd < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::read(m_fd, data, size_t(qMin<qint64>(maxSize, 1 << 30)));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return -1;
    }
}

// Takes all of the data or returns -1. After one failure every later write is refused, so a file
// with a gap can never be committed.
qint64 ZSafeFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || !m_reason.isEmpty())
        return -1;
    qint64 allowed = size;
    // With a limit of 100 and 80 bytes written, a write of 50 is cut to 20, and the cut then
    // counts as the failure. Bytes are counted as written, so overwriting after a seek counts
    // again.
    if (m_failAfter >= 0)
        allowed = qBound<qint64>(0, m_failAfter - m_written, size);
    int error = 0;
    if (!safeWriteFully(m_fd, data, allowed, &error)) {
        failWith(error);
        return -1;
    }
    m_written += allowed;
    if (allowed < size) {
        int error = ENOSPC;
        {
            const QMutexLocker lock(&g_safeFailMutex);
            error = g_safeFailError;
        }
        failWith(error);
        return -1;
    }
    return size;
}

namespace ZSafeWrite {

QString targetProblem(const QString &path)
{
    int mode = -1;
    return safeTargetProblem(safeFinalPath(QFileInfo(path).absoluteFilePath()), &mode);
}

// Finds out why writing beside path fails by trying it with 64 KiB; empty when that works. The
// probe is never committed, so its destructor removes the file and the target is not changed.
QString probeWriteFailure(const QString &path)
{
    ZSafeFile probe(path);
    const QByteArray bytes(64 * 1024, ' ');
    if (!probe.open(QIODevice::WriteOnly) || probe.write(bytes) != bytes.size())
        return probe.reason();
    // Some file systems allocate space late, so a full disk may show only at the sync.
    if (::fsync(probe.handle()) != 0)
        return ZErrorReason::ofErrno(errno, ZErrorReason::Access::Write);
    return QString();
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    ZSafeFile file(path);
    const bool ok =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok) {
        file.cancel();
        if (reason)
            *reason = file.reason();
        qWarning() << "can't write" << path << file.reason();
    }
    return ok;
}

// Copies in pieces of 64 KiB through a safe file. The source is opened first, so an unreadable one
// creates nothing at the target. An empty source gives an empty target, and the source's
// permissions are not carried over.
bool copyFile(const QString &source, const QString &target, QString *reason)
{
    QString cause;
    QFile in(source);
    ZSafeFile out(target);
    bool ok = in.open(QIODevice::ReadOnly);
    if (!ok)
        cause = ZErrorReason::ofFile(in, ZErrorReason::Access::Read);
    ok = ok && out.open(QIODevice::WriteOnly);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    while (ok) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            cause = ZErrorReason::ofFile(in, ZErrorReason::Access::Read);
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            ok = out.write(buffer.constData(), n) == n;
        }
    }
    ok = ok && out.commit();
    if (!ok) {
        out.cancel();
        // A read failure has already set cause; otherwise the failure came from the output.
        if (cause.isEmpty())
            cause = out.reason();
        qWarning() << "can't copy" << source << "to" << target << cause;
        if (reason)
            *reason = cause;
    }
    return ok;
}

// Updates an INI file on a scratch copy: copy the old content, let fill change it, read it back,
// sync it and rename it over the target. Each step runs only while cause is empty, so the first
// failure skips the rest and reaches the clean-up at the end.
bool writeSettings(const QString &path, const std::function<void(QSettings &settings)> &fill,
                   QString *reason)
{
    QString cause;
    const QString problem = targetProblem(path);
    const QString target = safeFinalPath(QFileInfo(path).absoluteFilePath());
    // A scratch name beside the file: a safe file's temporary file, taken over.
    QString scratch;
    {
        ZSafeFile reserve(target);
        if (!problem.isEmpty() || !reserve.open(QIODevice::WriteOnly)) {
            cause = problem.isEmpty() ? reserve.reason() : problem;
        } else if (QFileInfo::exists(target)) {
            // The old content is copied first, so keys that fill does not touch survive.
            QFile old(target);
            QByteArray bytes;
            if (old.open(QIODevice::ReadOnly))
                bytes = old.readAll();
            if (old.error() != QFileDevice::NoError)
                cause = ZErrorReason::ofFile(old, ZErrorReason::Access::Read);
            else if (reserve.write(bytes) != bytes.size())
                cause = reserve.reason();
        }
        if (cause.isEmpty()) {
            scratch = reserve.temporaryPath() + QStringLiteral(".ini");
            // Renaming takes the file away from reserve, whose destructor then finds nothing to
            // delete at the old name. If the rename fails, reserve still removes its file, and
            // scratch is cleared.
            if (::rename(QFile::encodeName(reserve.temporaryPath()).constData(),
                         QFile::encodeName(scratch).constData()) != 0) {
                cause = ZErrorReason::ofErrno(errno, ZErrorReason::Access::Write);
                scratch.clear();
            }
        }
    }
    QStringList keys;
    bool settingsWritten = false;
    if (cause.isEmpty()) {
        QSettings settings(scratch, QSettings::IniFormat);
        fill(settings);
        settings.sync();
        keys = settings.allKeys();
        settingsWritten = settings.status() == QSettings::NoError;
    }
    if (cause.isEmpty()) {
        // What reached the file is read back as text (a second QSettings would be served from
        // Qt's cache of the file): every key is one line "key=value", and the file ends with a
        // whole line. A write that ran out of room shows here.
        QFile back(scratch);
        int lines = 0;
        bool whole = back.open(QIODevice::ReadOnly);
        const QByteArray text = whole ? back.readAll() : QByteArray();
        whole = whole && back.error() == QFileDevice::NoError &&
            (keys.isEmpty() || text.endsWith('\n'));
        // Section headers and blank lines are not counted: "[a]", "x=1" and "y=2" give 2, matching
        // the keys a/x and a/y.
        for (const QByteArray &line : text.split('\n')) {
            if (!line.isEmpty() && !line.startsWith('[') && line.contains('='))
                ++lines;
        }
        if (!settingsWritten || !whole || lines != keys.size()) {
            // QSettings does not say why: a probe gives the system's reason.
            cause = probeWriteFailure(target);
            if (cause.isEmpty())
                cause = safeReadBackText();
        }
    }
    if (cause.isEmpty()) {
        // The scratch file was written by QSettings, so it is opened again here just to sync it
        // before the rename.
        const int fd = ::open(QFile::encodeName(scratch).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            cause = ZErrorReason::ofErrno(errno, ZErrorReason::Access::Write);
        if (fd >= 0)
            ::close(fd);
    }
    if (cause.isEmpty() &&
        ::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(target).constData()) !=
            0)
        cause = ZErrorReason::ofErrno(errno, ZErrorReason::Access::Write);
    if (!cause.isEmpty()) {
        if (!scratch.isEmpty())
            ::unlink(QFile::encodeName(scratch).constData());
        qWarning() << "can't write the settings" << path << cause;
        if (reason)
            *reason = cause;
        return false;
    }
    safeSyncFolderOf(target);
    return true;
}

} // namespace ZSafeWrite

namespace zsafe_test {
// Affects files opened afterwards; a negative bytes turns the failure off. The error number is
// looked up when the failure happens, not when the file is opened.
void setFailAfter(qint64 bytes, int error, const QString &folder)
{
    const QMutexLocker lock(&g_safeFailMutex);
    g_safeFailAfter = bytes;
    g_safeFailError = error;
    g_safeFailFolder =
        folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}
} // namespace zsafe_test

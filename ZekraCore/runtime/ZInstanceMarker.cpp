#include "runtime/ZInstanceMarker.h"

#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {
// A first instance holds the write lock only for the moment between taking it and turning
// it into a read lock; a later instance that meets that moment tries again for this long.
const int kReadLockAttempts = 100;
const long kReadLockPauseNs = 10 * 1000 * 1000;

bool setLock(int fd, short type)
{
    struct flock lock;
    std::memset(&lock, 0, sizeof(lock));
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // the whole file
    int result;
    do {
        result = fcntl(fd, F_OFD_SETLK, &lock);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool isConflict(int error)
{
    return error == EAGAIN || error == EACCES;
}
} // namespace

ZInstanceMarker::ZInstanceMarker(const QString &path) : m_path(path) { }

ZInstanceMarker::~ZInstanceMarker()
{
    release();
}

QString ZInstanceMarker::defaultPath()
{
    const QString root = zekraPrivateTempRoot();
    if (root.isEmpty())
        return QString();
    return root + QStringLiteral("/Kestrow.lock");
}

bool ZInstanceMarker::acquire()
{
    release();
    if (m_path.isEmpty())
        return false;

    const QByteArray native = QFile::encodeName(m_path);
    const int fd =
        open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        qWarning() << "can't open the instance marker" << m_path << std::strerror(errno);
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        qWarning() << "the instance marker" << m_path << "is not a regular file";
        close(fd);
        return false;
    }

    if (setLock(fd, F_WRLCK)) {
        // No other instance runs. Turning the write lock into a read lock is atomic, so no
        // later instance can see the marker unlocked in between.
        m_first = true;
        if (!setLock(fd, F_RDLCK))
            qWarning() << "can't turn the instance marker's lock into a shared one"
                       << std::strerror(errno);
        m_fd = fd;
        return true;
    }
    if (!isConflict(errno)) {
        qWarning() << "can't lock the instance marker" << m_path << std::strerror(errno);
        close(fd);
        return false;
    }

    int error = errno;
    for (int attempt = 0; attempt < kReadLockAttempts; ++attempt) {
        if (setLock(fd, F_RDLCK)) {
            m_first = false;
            m_fd = fd;
            return true;
        }
        error = errno;
        if (!isConflict(error))
            break;
        struct timespec pause = { 0, kReadLockPauseNs };
        nanosleep(&pause, nullptr);
    }
    qWarning() << "can't lock the instance marker" << m_path << std::strerror(error);
    close(fd);
    return false;
}

void ZInstanceMarker::release()
{
    if (m_fd >= 0) {
        close(m_fd); // drops the lock with the last descriptor of the open file description
        m_fd = -1;
    }
    m_first = false;
}

/*
 * Gives tests a disk that really fills up, through Linux system calls, and makes or recognises a
 * null device node. A successful mount() comes first, because it records the folder that the other
 * methods of the class and the destructor work on; after a failed one nothing is unmounted.
 */
#include "ZTestSmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

ZTestSmallDisk::~ZTestSmallDisk()
{
    if (!m_folder.isEmpty())
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool ZTestSmallDisk::mount(const QString &folder, int kilobytes, QString *why)
{
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("cannot make %1").arg(folder);
        return false;
    }
    // For 64 kilobytes this reads "size=64k,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) !=
        0) {
        *why = QStringLiteral("mounting a tmpfs is not permitted here: %1")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_folder = folder;
    return true;
}

bool ZTestSmallDisk::fill(qint64 leave)
{
    const QByteArray filler = QFile::encodeName(m_folder + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    bool wrote = false;
    while (freeBytes() > leave) {
        // With 12288 bytes free, leave 5000 and pages of 4096, the first step writes 4096 and the
        // second 3192, which takes a whole page; 4096 bytes then remain and the loop ends.
        const qint64 step = qMin<qint64>(block.size(), freeBytes() - leave);
        if (::write(fd, block.constData(), size_t(step)) <= 0)
            break;
        wrote = true;
    }
    ::close(fd);
    // A disk that was already down to leave counts as filled although nothing was written.
    return wrote || freeBytes() <= leave;
}

void ZTestSmallDisk::empty()
{
    QFile::remove(m_folder + QStringLiteral("/filler"));
}

qint64 ZTestSmallDisk::freeBytes() const
{
    struct statvfs info;
    if (::statvfs(QFile::encodeName(m_folder).constData(), &info) != 0)
        return 0;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

bool makeNullDeviceNode(const QString &path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool isNullDeviceNode(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode) &&
        info.st_rdev == makedev(1, 3);
}

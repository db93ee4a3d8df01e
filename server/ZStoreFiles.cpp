/*
 * Opens files below a data folder from a list of names and reads from them at given offsets.
 * open() checks the names, then goes from one folder descriptor to the next and opens each name
 * relative to the folder before it. The last descriptor passes to a ZStoreOpenFile, which closes
 * it in its destructor, while Descriptor closes the folders on every return.
 */
#include "ZStoreFiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};
} // namespace

bool ZStoreFiles::isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // A NUL would end the name early in the C string given to openat, so another file than the
        // one checked could be opened.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return false;
    }
    return true;
}

ZStoreOpenFile::~ZStoreOpenFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 ZStoreOpenFile::readAt(qint64 offset, char *data, qint64 length) const
{
    for (;;) {
        // pread leaves the descriptor's own position alone, so holders that share the file do not
        // disturb each other's reads; 0 means the end of the file.
        const ssize_t count = ::pread(m_fd, data, size_t(length), off_t(offset));
        if (count < 0 && errno == EINTR)
            continue;
        return count;
    }
}

std::shared_ptr<ZStoreOpenFile> ZStoreFiles::open(const QString &dataDir, const QStringList &names)
{
    if (names.isEmpty())
        return nullptr;
    for (const QString &name : names) {
        if (!isPlainName(name))
            return nullptr;
    }
    // The data folder itself may be a symbolic link, as O_NOFOLLOW applies only to the names below
    // it.
    Descriptor folder(
        ::open(QFile::encodeName(dataDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return nullptr;
    // For the names "a", "b" and "c.png" this opens a and b; c.png is left to the last openat.
    for (int i = 0; i + 1 < names.size(); ++i) {
        const int next = ::openat(folder.get(), QFile::encodeName(names.at(i)).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return nullptr;
        folder.reset(next);
    }
    // Non-blocking, so that opening a FIFO put there does not wait for a writer.
    const int fd = ::openat(folder.get(), QFile::encodeName(names.last()).constData(),
                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat status;
    // Asked of the open descriptor and not of the path, so the checks hold for the very file that
    // is read later.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        status.st_size > kMaxFileSize) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<ZStoreOpenFile>(fd, qint64(status.st_size),
                                            qint64(status.st_mtim.tv_sec) * 1000000000 +
                                                qint64(status.st_mtim.tv_nsec));
}

QByteArray ZStoreFiles::contentType(const QString &name)
{
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return "image/png";
    if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        return "image/jpeg";
    if (lower.endsWith(QLatin1String(".gif")))
        return "image/gif";
    if (lower.endsWith(QLatin1String(".webp")))
        return "image/webp";
    return "application/octet-stream";
}

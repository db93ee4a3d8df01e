/*
 * Provides keyed message digests based on a server key kept in the data directory. load() reads
 * that key, first creating it when the file does not exist, and puts it in a process-wide variable
 * that mac() then uses. load() therefore has to succeed before mac() is called.
 */
#include "ZStoreSecrets.h"

#include "ZStoreAccounts.h"

#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Set once at the start, before any worker runs; read only afterwards.
QByteArray g_serverKey;

// The buffer has room for one byte more than a key, so a file that is too long is told apart from
// one of the right size. key is set only on success.
bool readKeyFile(int fd, QByteArray *key)
{
    QByteArray bytes(ZStoreSecrets::kKeyBytes + 1, Qt::Uninitialized);
    int got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += int(n);
    }
    if (got != ZStoreSecrets::kKeyBytes)
        return false;
    *key = bytes.left(got);
    return true;
}

// The final fsync makes success mean that the bytes were flushed, which load() waits for before
// giving the file its real name.
bool writeKeyFile(int fd, const QByteArray &key)
{
    int put = 0;
    while (put < key.size()) {
        const ssize_t n = ::write(fd, key.constData() + put, size_t(key.size() - put));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        put += int(n);
    }
    return ::fsync(fd) == 0;
}
} // namespace

const char *const ZStoreSecrets::kFileName = "server.key";

bool ZStoreSecrets::load(const QString &dataDir, QString *error)
{
    const QString path = QDir(dataDir).filePath(QString::fromLatin1(kFileName));
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // A new key goes to a temporary file that is renamed into place only once it is
        // whole, so a start that fails half-way never leaves a short key behind.
        const QByteArray temporary = name + ".new";
        ::unlink(temporary.constData());
        const int out = ::open(temporary.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const QByteArray key = ZStoreAccounts::randomBytes(kKeyBytes);
        const bool written = out >= 0 && ::fchmod(out, 0600) == 0 && writeKeyFile(out, key);
        if (out >= 0)
            ::close(out);
        // link() fails with EEXIST when the name is taken, whereas rename() would replace a key
        // that another start has already put there.
        if (!written || ::link(temporary.constData(), name.constData()) != 0) {
            ::unlink(temporary.constData());
            // Another start may have made the key meanwhile: it is read below.
            if (errno != EEXIST) {
                *error = QStringLiteral("cannot make the server key %1").arg(path);
                return false;
            }
        }
        ::unlink(temporary.constData());
        // The key is read back through its final name, so starts that ran at the same time end up
        // with the same one.
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        *error = QStringLiteral("cannot read the server key %1").arg(path);
        return false;
    }
    struct stat info;
    QByteArray key;
    // The checks use the open descriptor, so they apply to the very file that is read. Any group
    // or other permission bit is refused: 0640 & 077 leaves 040, while 0600 leaves 0.
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) == 0 &&
        readKeyFile(fd, &key);
    ::close(fd);
    if (!ok) {
        *error = QStringLiteral("the server key %1 must be %2 bytes that only the server's user "
                                "can read")
                     .arg(path)
                     .arg(kKeyBytes);
        return false;
    }
    // Reached only after every check, so a failed load leaves the earlier value in place.
    g_serverKey = key;
    return true;
}

// HMAC with SHA-256, returned as 32 raw bytes rather than hex text.
QByteArray ZStoreSecrets::mac(const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, g_serverKey, QCryptographicHash::Sha256);
}

/*
 * Makes a randomly named folder, hands out unused file names inside it and deletes the whole tree.
 * The constructor lets randomFill overwrite the end of the encoded template and calls mkdir until
 * a name is free. m_path is set only on success, so an empty m_path marks an invalid object for
 * the other methods. Deletion runs from removeTree into the recursive removeContents and names
 * entries relative to open directory descriptors, not by full path.
 */
#include "runtime/ZTemporaryDir.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
// 62 characters in six places give about 56.8 billion names, so with random fills this limit is
// hardly ever reached; a constant test fill can reach it.
const int kMaxTries = 256;
const int kFillLength = 6;
const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const int kAlphabetSize = sizeof(kAlphabet) - 1;

// Process-wide: while set, it feeds folder names and uniqueFilePath names of every ZTemporaryDir.
std::function<QByteArray()> s_fillForTest;

// Overwrites the last six bytes of name with random characters of the alphabet.
void randomFill(QByteArray &name)
{
    if (name.size() < kFillLength)
        return;
    if (s_fillForTest) {
        // Padded or cut to six bytes so that name keeps its length: "ab" becomes "abaaaa",
        // "abcdefgh" becomes "abcdef".
        const QByteArray fill = s_fillForTest().leftJustified(kFillLength, 'a', true);
        name.replace(name.size() - kFillLength, kFillLength, fill);
        return;
    }
    QRandomGenerator *random = QRandomGenerator::global();
    char *fill = name.data() + name.size() - kFillLength;
    for (int i = 0; i < kFillLength; ++i)
        fill[i] = kAlphabet[random->bounded(kAlphabetSize)];
}

// Removes everything inside the open directory dirFd (which it closes), without following
// symbolic links: every entry is inspected with lstat semantics and sub-folders are opened
// with O_NOFOLLOW relative to their parent, so a link swapped in meanwhile is not entered.
bool removeContents(int dirFd)
{
    // On success the stream owns dirFd and closedir closes it; only after a failure must it be
    // closed by hand.
    DIR *dir = fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    bool ok = true;
    while (struct dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that vanished since readdir counts as removed. Other errors make the result
            // false, but the loop goes on and removes what it can.
            ok = ok && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int childFd =
                openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // removeContents closes childFd on every path, so it is not closed here. Each nesting
            // level keeps one descriptor open until it returns.
            if (childFd < 0 || !removeContents(childFd)) {
                ok = false;
                continue;
            }
            if (unlinkat(dirfd(dir), name, AT_REMOVEDIR) != 0 && errno != ENOENT)
                ok = false;
        } else if (unlinkat(dirfd(dir), name, 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    closedir(dir);
    return ok;
}

// Removes path and everything below it. A symbolic link at path itself is removed as a link.
bool removeTree(const QString &path)
{
    // The split needs a path without a trailing "/", as fileName() would otherwise be empty;
    // cleanPath in the constructor sees to that.
    const QFileInfo info(path);
    const QByteArray parent = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());
    const int parentFd = open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A missing parent means there is nothing left to remove, which counts as success.
    if (parentFd < 0)
        return errno == ENOENT;
    bool ok = true;
    struct stat st;
    if (fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        ok = errno == ENOENT;
    } else if (S_ISDIR(st.st_mode)) {
        const int dirFd =
            openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ok = dirFd >= 0 && removeContents(dirFd);
        // rmdir semantics need an empty folder, so this is tried only after the contents are gone.
        if (ok && unlinkat(parentFd, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            ok = false;
    } else if (unlinkat(parentFd, name.constData(), 0) != 0 && errno != ENOENT) {
        ok = false;
    }
    ::close(parentFd);
    return ok;
}
} // namespace

namespace zekra_test {
void setTemporaryNameFill(std::function<QByteArray()> fill)
{
    s_fillForTest = std::move(fill);
}
} // namespace zekra_test

ZTemporaryDir::ZTemporaryDir(const QString &templateName)
{
    const QByteArray suffix(kFillLength, 'X');
    if (!QFile::encodeName(templateName).endsWith(suffix)) {
        qWarning() << "ZTemporaryDir: template does not end in XXXXXX:" << templateName;
        return;
    }
    // Absolute and clean, so the stored path names exactly the folder that was created.
    const QString absolute = QDir::cleanPath(QFileInfo(templateName).absoluteFilePath());
    QByteArray name = QFile::encodeName(absolute);
    // randomFill overwrites the last six bytes whatever they are, so the ending is checked again
    // after the path was cleaned.
    if (!name.endsWith(suffix))
        return;
    const QString parent = QFileInfo(absolute).absolutePath();
    if (!QDir().mkpath(parent)) {
        // mkpath returns only a bool; should errno hold 0, EACCES keeps m_error from reading as
        // success.
        m_error = errno != 0 ? errno : EACCES;
        qWarning() << "ZTemporaryDir: cannot create the parent folder" << parent;
        return;
    }
    for (int i = 0; i < kMaxTries; ++i) {
        // The same buffer serves every round, because each fill replaces the previous one
        // completely.
        randomFill(name);
        if (::mkdir(name.constData(), 0700) == 0) {
            m_path = QFile::decodeName(name);
            return;
        }
        if (errno != EEXIST) {
            m_error = errno;
            qWarning() << "ZTemporaryDir: cannot create" << QFile::decodeName(name) << ":"
                       << qt_error_string(m_error);
            return;
        }
    }
    m_error = EEXIST;
    qWarning() << "ZTemporaryDir: no free name for" << templateName;
}

ZTemporaryDir::~ZTemporaryDir()
{
    // An invalid object needs no test here: remove() returns at once for an empty m_path.
    if (m_autoRemove)
        remove();
}

bool ZTemporaryDir::isValid() const
{
    return !m_path.isEmpty();
}
QString ZTemporaryDir::path() const
{
    return m_path;
}
bool ZTemporaryDir::autoRemove() const
{
    return m_autoRemove;
}
void ZTemporaryDir::setAutoRemove(bool autoRemove)
{
    m_autoRemove = autoRemove;
}

bool ZTemporaryDir::remove()
{
    if (m_path.isEmpty())
        return false;
    // m_path is kept, so path() and isValid() answer as before. A second call, such as the
    // destructor's, finds nothing and returns true.
    return removeTree(m_path);
}

QString ZTemporaryDir::uniqueFilePath(const QString &suffix) const
{
    if (m_path.isEmpty())
        return QString();
    QByteArray fill(kFillLength, 'X');
    for (int i = 0; i < kMaxTries; ++i) {
        randomFill(fill);
        const QString candidate =
            m_path + QLatin1Char('/') + QString::fromLatin1(fill) + QLatin1Char('.') + suffix;
        struct stat st;
        // lstat also sees dangling links. Only ENOENT proves a name free; any other error counts
        // as taken. Nothing is created, so the name is not reserved.
        if (lstat(QFile::encodeName(candidate).constData(), &st) != 0 && errno == ENOENT)
            return candidate;
    }
    return m_path + QStringLiteral("/tmp.") + suffix;
}

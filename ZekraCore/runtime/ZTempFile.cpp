/*
 * Creates empty scratch files under random names in a folder owned by the effective user.
 * makeTempFilePath hands coreTempFolder() to makeTempFileIn, which checks the sub-folder name
 * first, then the folders, and only then draws names until an exclusive open succeeds. That open
 * claims the name, so a returned path already exists as a file. Failures travel as errno numbers
 * and become words in one place, the fail lambda.
 */
#include "runtime/ZTempFile.h"

#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZErrorReason.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kMaxNameTries = 256;

// 0 when path is a directory (not a symbolic link) of this user, else the error number that
// says why not.
int ownFolderProblem(const QString &path)
{
    QString bare = path;
    // lstat on "dir/" would look through a link named "dir", so trailing slashes go first; a lone
    // "/" stays.
    while (bare.size() > 1 && bare.endsWith(QLatin1Char('/')))
        bare.chop(1);
    struct stat info;
    if (lstat(QFile::encodeName(bare).constData(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    return info.st_uid == geteuid() ? 0 : EACCES;
}

// The sub-folder name without its trailing "/", or a null string when it is not one plain
// relative folder name.
QString checkedSubFolder(const QString &subFolder)
{
    QString name = subFolder;
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    // Empty but not null: this means "no sub-folder", while a null string means "refused". The
    // caller tells them apart with isNull(). A null argument, "" and "/" all end here.
    if (name.isEmpty())
        return QStringLiteral("");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)) || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

} // namespace

// The temporary folder of the core, ending in "/".
QString coreTempFolder()
{
    QString folder = g_engine ? g_engine->tempPath() : zekraTempFolder();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString makeTempFileIn(const QString &base, const QString &subFolder, const QString &extension,
                       QString *reason)
{
    auto fail = [reason](int error) {
        if (reason)
            *reason = ZErrorReason::ofErrno(error, ZErrorReason::Access::Write);
        return QString();
    };
    if (base.isEmpty())
        return fail(ENOENT);
    const QString sub = checkedSubFolder(subFolder);
    if (sub.isNull() || extension.contains(QLatin1Char('/')) ||
        extension.contains(QLatin1Char('\\')) || extension.contains(QChar(0)))
        return fail(EINVAL);

    // The result is not needed: if base is still missing, the lstat in the next check supplies the
    // error number.
    QDir().mkpath(base);
    if (const int problem = ownFolderProblem(base))
        return fail(problem);
    // Names are appended without a separator, so base has to end in "/", as a non-empty
    // coreTempFolder() does.
    QString folder = base;
    if (!sub.isEmpty()) {
        folder += sub + QLatin1Char('/');
        // EEXIST is no failure, since an earlier call may have made the folder; the ownership
        // check below decides whether it can be used.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return fail(errno);
        if (const int problem = ownFolderProblem(folder))
            return fail(problem);
    }

    static const char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // sizeof counts the terminating zero too: 63 - 1 = 62 characters.
    const int alphabetSize = int(sizeof(kAlphabet)) - 1;
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
        QString name(6, QLatin1Char('X'));
        for (QChar &c : name)
            c = QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(alphabetSize)]);
        const QString path = folder + name + suffix;
        // O_CREAT with O_EXCL tests and creates in one step; a taken name, even a dangling link,
        // gives EEXIST and the loop draws again.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

QString makeTempFilePath(const QString &subFolder, const QString &extension, QString *reason)
{
    return makeTempFileIn(coreTempFolder(), subFolder, extension, reason);
}

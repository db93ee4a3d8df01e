// The folders of the core that need nothing but the file system: the template and resource
// folders found from the program folder (or named by the environment), and the per-user
// private temporary folder.
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// The shipped data folder relative to the installed program's folder (set by the build from
// the install layout).
#ifndef ZEKRA_RELATIVE_DATA_DIR
#define ZEKRA_RELATIVE_DATA_DIR "../../share/zekra"
#endif

namespace {
QString withTrailingSlash(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}
} // namespace

QString zekraShippedDataFolder(const QString &programFolder)
{
    const QDir program(programFolder);
    if (program.exists(QStringLiteral("Template")))
        return program.absolutePath();
    // An installed program lives in <prefix>/lib/zekra and its data in <prefix>/share/zekra:
    // found from the program's own folder, so any prefix or staging root works alike.
    const QString installed =
        QDir::cleanPath(program.absolutePath() + QStringLiteral("/" ZEKRA_RELATIVE_DATA_DIR));
    if (QDir(installed).exists(QStringLiteral("Template")))
        return installed;
    return QString();
}

ZekraFolders zekraFoldersFromProgramFolder(const QString &programFolder)
{
    ZekraFolders folders;
    QDir program(programFolder);
    const QString shipped = zekraShippedDataFolder(programFolder);
    if (!shipped.isEmpty()) {
        const QString base = shipped;
        folders.templateFolder = withTrailingSlash(base + QStringLiteral("/Template"));
        folders.resourceFolder = withTrailingSlash(base + QStringLiteral("/Resource"));
        folders.userResourceFolder = folders.resourceFolder;
        return folders;
    }
    QDir release(program.absolutePath());
    for (int i = 0; i < 3; ++i)
        release.cdUp(); // stops at the root
    const QString base = release.absolutePath();
    folders.templateFolder =
        withTrailingSlash(base + QStringLiteral("/Zekra_Release/Zekra_Standard/Template"));
    folders.resourceFolder = withTrailingSlash(base + QStringLiteral("/Zekra_Resource"));
    folders.userResourceFolder = folders.resourceFolder;
    return folders;
}

ZekraFolders zekraComputeFolders(const QString &programFolder)
{
    ZekraFolders folders = zekraFoldersFromProgramFolder(programFolder);
    const QString templateOverride = qEnvironmentVariable("ZEKRA_TEMPLATE_PATH");
    const QString resourceOverride = qEnvironmentVariable("ZEKRA_RESOURCE_PATH");
    if (!templateOverride.isEmpty())
        folders.templateFolder = withTrailingSlash(templateOverride);
    if (!resourceOverride.isEmpty()) {
        folders.resourceFolder = withTrailingSlash(resourceOverride);
        folders.userResourceFolder = folders.resourceFolder;
    } else {
        // The program folder may be read-only and is shared by every user of the machine.
        folders.userResourceFolder =
            withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                              QStringLiteral("/Resource"));
    }
    return folders;
}

bool zekraIsPrivateFolder(const QString &path)
{
    struct stat info;
    // "dir/" would make lstat look through a symbolic link named "dir".
    QString bare = path;
    while (bare.size() > 1 && bare.endsWith(QLatin1Char('/')))
        bare.chop(1);
    const QByteArray native = QFile::encodeName(bare);
    if (lstat(native.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0777) == 0700;
}

QString zekraPrivateTempRoot()
{
    const QString root =
        QDir::tempPath() + QStringLiteral("/ks_temp_path-") + QString::number(geteuid());
    const QByteArray native = QFile::encodeName(root);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        qWarning() << "can't create the private temporary folder" << root;
        return QString();
    }
    if (!zekraIsPrivateFolder(root)) {
        qWarning() << "the temporary folder" << root << "is not a private folder of this user";
        return QString();
    }
    return root;
}

QString zekraTempFolder()
{
    QString root = zekraPrivateTempRoot();
    if (root.isEmpty()) {
        // Someone else holds the usual name: work in a fresh private folder instead.
        QByteArray pattern =
            QFile::encodeName(QDir::tempPath() + QStringLiteral("/ks_temp_path-") +
                              QString::number(geteuid()) + QStringLiteral("-XXXXXX"));
        if (!mkdtemp(pattern.data()))
            return QString();
        root = QFile::decodeName(pattern);
    }
    return root + QStringLiteral("/TempPath/");
}

/*
 * Claims files named by a time stamp and puts tags into file names. claimTimeNamedFile creates the
 * file on disk, while taggedFileName only edits the string.
 */
#include "runtime/ZTimeNamedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Names of one millisecond tried before giving up.
constexpr int kNameTries = 1000;
} // namespace

QString claimTimeNamedFile(const QString &folder, const QString &suffix, const QDateTime &when)
{
    if (folder.isEmpty())
        return QString();
    const QDir dir(folder);
    const QString stem = when.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz"));
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    for (int n = 0; n < kNameTries; ++n) {
        // With suffix "png" the names run "<stem>.png", "<stem>_1.png", up to "<stem>_999.png".
        const QString name =
            n == 0 ? stem + extension : QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(extension);
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        // Only a taken name is worth another try; any other failure repeats for every name.
        if (!file.exists())
            return QString();
    }
    return QString();
}

QString taggedFileName(const QString &path, const QString &tag)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // In "a/.png" the dot starts the name, so there is no stem and "_mask" gives "a/.png_mask".
    // Only the last suffix counts: "b.tar.gz" becomes "b.tar_mask.gz".
    if (suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix)
        return path + tag;
    return path.left(path.size() - suffix.size() - 1) + tag + QLatin1Char('.') + suffix;
}

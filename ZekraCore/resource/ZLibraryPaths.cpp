#include "resource/ZLibraryPaths.h"

#include <QChar>
#include <QFileInfo>

bool zekraIsPlainFolderName(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isNull())
            return false;
    }
    return true;
}

QString zekraJoinChild(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !zekraIsPlainFolderName(name))
        return QString();
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

namespace {

// 0: outside (or either path missing), 1: root itself, 2: strictly inside.
int placeInFolder(const QString &path, const QString &root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonical.isEmpty())
        return 0;
    if (canonical == canonicalRoot)
        return 1;
    const QString prefix =
        canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    return canonical.startsWith(prefix) ? 2 : 0;
}

} // namespace

bool zekraPathInsideFolder(const QString &path, const QString &root)
{
    return placeInFolder(path, root) != 0;
}

bool zekraPathStrictlyInsideFolder(const QString &path, const QString &root)
{
    return placeInFolder(path, root) == 2;
}

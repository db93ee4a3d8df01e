/*
 * Keeps the path map and base folder as function-local statics, built on first use and shared by
 * reference.
 */
#include "document/storage/ZResourcePaths.h"

namespace zss {

QMap<QString, QString> &resourcePathMap()
{
    static QMap<QString, QString> map;
    return map;
}

QDir &loadBaseFolder()
{
    static QDir folder = QDir::current();
    return folder;
}

void setLoadBaseFolder(const QString &folder)
{
    loadBaseFolder() = QDir(folder);
}

} // namespace zss

#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDir>
#include <QMap>
#include <QString>

namespace zss {

// While an object is being saved into a folder: absolute path of each used local file ->
// path of its copy relative to the saved folder ("image/photo.png"). Empty outside a save,
// so clones, undo and the clipboard keep full file URLs.
ZEKRACORE_EXPORT QMap<QString, QString> &resourcePathMap();

// The folder of the index file read last; relative references resolve against it. It starts
// as the current directory.
ZEKRACORE_EXPORT QDir &loadBaseFolder();
ZEKRACORE_EXPORT void setLoadBaseFolder(const QString &folder);

} // namespace zss

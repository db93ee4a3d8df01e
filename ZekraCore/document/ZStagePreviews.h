#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QList>
#include <QString>

namespace zss {

// The stored preview of stage `index` (0 is the main stage) of a saved document: the first
// preview record whose name reads as that number (a name that is not a number reads as 0).
// Null when the file has no such preview or cannot be read.
ZEKRACORE_EXPORT QImage readStagePreview(const QString &containerPath, int index);
// Every stored preview, in ascending order of their numbers; a later record with the same
// number replaces an earlier one.
ZEKRACORE_EXPORT QList<QImage> readStagePreviews(const QString &containerPath);
// The number of preview records of a saved document.
ZEKRACORE_EXPORT int stagePreviewCount(const QString &containerPath);

} // namespace zss

#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QImage;

// Naming, progress, missing-font and image-saving helpers shared by the document, the
// history, the clipboard and the resource library. GUI thread only, except where noted.

// (The name for the next copy of an object, nextUniqueName, lives beside the name-index map
// in document/ZNameIndex.h.)

// The status of the long document operation under way, empty when none is. The document sets
// it to openDocumentStatusText() before it loads and saveDocumentStatusText() before it saves.
ZEKRACORE_EXPORT QString progressStatusText();
ZEKRACORE_EXPORT void setProgressStatusText(const QString &text);
// "open document"; while it is the status, progress also goes to ZEngine::setOpenProgress.
ZEKRACORE_EXPORT QString openDocumentStatusText();
// The translated "save document".
ZEKRACORE_EXPORT QString saveDocumentStatusText();

// Reports the progress of one step that covers [from, to] of the whole operation, percent
// being the step's own progress: shows "<status>...<n>%" in the status bar, where
// n = from + (to - from) * percent / 100 truncated. Nothing when from or to is -1, from >= to,
// or no status is set. Pending events other than user input are processed so the status bar
// repaints; user input waits until the operation has ended.
ZEKRACORE_EXPORT void reportOpenProgress(int percent, int from, int to);
// Ends progress reporting: empties the status and clears the status bar.
ZEKRACORE_EXPORT void finishOpenProgress();

// Missing-font collection. beginMissingFontCheck() empties the set and switches collection on
// when it is off (a begin while on keeps what was collected); collectMissingFont() adds the
// family of a QFont value that the font database lacks while collection is on, and ignores
// other values; endMissingFontCheck() switches collection off and returns the set, which
// stays until the next begin.
ZEKRACORE_EXPORT void beginMissingFontCheck();
ZEKRACORE_EXPORT void collectMissingFont(const QVariant &value);
ZEKRACORE_EXPORT QSet<QString> endMissingFontCheck();
ZEKRACORE_EXPORT bool isMissingFontCheckOn();
ZEKRACORE_EXPORT QSet<QString> missingFontFamilies();

// The quality to write an image with in format (a format name or a file suffix, any case):
// -1, Qt's default compression, for PNG, which is lossless at every level and which quality
// 100 would store uncompressed; 100, the best, for every other (lossy) format. Thread-safe.
ZEKRACORE_EXPORT int imageWriteQuality(const QString &format);

// Writes image to fileName in the format of its suffix at imageWriteQuality. The file appears
// only complete: it is written beside its place and renamed, so a reader never sees half a
// picture and a failed write leaves an old file as it was. False when nothing was written.
// Thread-safe.
ZEKRACORE_EXPORT bool saveImageFile(const QImage &image, const QString &fileName);

// Writes image to the local file of url on a worker thread, in the format of the file suffix
// at imageWriteQuality, scaled down (keeping the aspect ratio) so that its longer side is maxSize
// when it is larger; maxSize -1 keeps the full size. callback, when set, then receives on the
// calling thread whether the file was written. A URL that is not a local file or a null image
// does nothing and never calls back. Needs the started core (the worker belongs to it).
ZEKRACORE_EXPORT void saveImageAsync(const QImage &image, const QUrl &url,
                                     std::function<void(bool)> callback, int maxSize);

// Random text of length characters from an alphabet without look-alike characters; empty for
// a length of 0 or less. Thread-safe.
ZEKRACORE_EXPORT QString randomString(int length);

namespace zekra_test {
// Test hook: called with every value reportOpenProgress and finishOpenProgress hand to
// ZEngine::setOpenProgress. An empty function turns it off.
ZEKRACORE_EXPORT void setOpenProgressObserver(std::function<void(double)> observer);
} // namespace zekra_test

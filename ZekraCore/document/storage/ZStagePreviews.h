#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class ZGrabObject;

namespace zss {

// Longest side and largest pixel count a stored preview may declare; a record claiming more
// is refused before its image is decoded.
constexpr int kMaxPreviewSide = 16384;
constexpr qint64 kMaxPreviewPixels = qint64(64) * 1024 * 1024;

// The stored preview of stage `index` (0 is the main stage) of a saved document: the first
// preview record whose name reads as that number (a name that is not a number reads as 0).
// Null when the file has no such preview or cannot be read. Records whose bytes lie outside
// the file or whose image declares absurd dimensions read as null images.
ZEKRACORE_EXPORT QImage readStagePreview(const QString &containerPath, int index);
// Every stored preview, in ascending order of their numbers; a later record with the same
// number replaces an earlier one.
ZEKRACORE_EXPORT QList<QImage> readStagePreviews(const QString &containerPath);
// The number of preview records of a saved document.
ZEKRACORE_EXPORT int stagePreviewCount(const QString &containerPath);

// Grabs the main stage (when not null) and every stage into image files whose longer side
// is at most 256 pixels, written in the background into a new folder under the engine's
// temporary folder (kept: the images are written after this returns). Once every grab has
// answered, the images are appended to the container at containerPath in stage order: the
// main stage as "0", then the stages as "1", "2", ...; a grab that failed is skipped, and
// when no grab has answered for 30 seconds the images at hand are stored and later answers
// are ignored. A later
// call for the same path supersedes this one: its previews are then dropped, so the previews
// of an earlier save never land in a later file. done, when set, runs after the previews were
// stored with whether "0" was stored; it does not run for a superseded call. False when the
// folder could not be made or there is nothing to grab (done is then not called).
// GUI thread only.
ZEKRACORE_EXPORT bool grabStagePreviews(const QString &containerPath, ZGrabObject *mainStage,
                                        const QList<ZGrabObject *> &stages,
                                        std::function<void(bool mainStored)> done);

} // namespace zss

namespace zss_test {
// Test hook: called with each preview name just before that preview is appended to its
// container (empty function: off).
ZEKRACORE_EXPORT void setBeforePreviewAppend(std::function<void(const QString &name)> hook);
// Test hook: the number of grabStagePreviews calls whose previews are neither stored nor
// dropped yet, so tests can wait until no preview can still reach a file.
ZEKRACORE_EXPORT int unfinishedPreviewBatches();
} // namespace zss_test

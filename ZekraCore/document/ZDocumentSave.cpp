/*
 * Writes the open document into a container and reads stored stage previews back from saved files.
 * A save runs in a fixed order: modified canvas pixels go to their files, the container is
 * written, and only after success do the url and the recent list change. The stage previews follow
 * later, reported through a callback.
 */
#include "document/ZDocument.h"

#include "document/ZPendingRasters.h"
#include "document/storage/ZFolderSave.h"
#include "document/storage/ZStagePreviews.h"
#include "runtime/ZHelpers.h"

#include <QPointer>

// Unlike save(), this neither writes modified canvas rasters first nor shows a warning; the caller
// learns only success or failure.
bool ZDocument::saveToUrl(const QUrl &url, int format, bool compressed)
{
    return zss::saveToCompressFile(this, url, format, compressed, 0, 100);
}

bool ZDocument::save(const QUrl &url, bool forSendDocument)
{
    QUrl target = url.isEmpty() ? m_url : url;
    // With neither an argument nor a stored url there is no target, and the save ends without a
    // message.
    if (target.isEmpty())
        return false;

    // Painted pixels reach the saved document only through their canvases' files.
    ZPendingRasters *rasters = ZPendingRasters::installed();
    QString rasterCause;
    if (rasters && !rasters->writeModified(&rasterCause)) {
        QString cause = QStringLiteral("画布的图像无法写入临时文件夹");
        if (!rasterCause.isEmpty())
            cause += QStringLiteral("：") + rasterCause;
        showWarning(QStringLiteral("文件保存失败：%1\n原因：%2").arg(target.toLocalFile(), cause));
        return false;
    }
    setProgressStatusText(tr("save document"));
    QString reason;
    const bool ok = zss::saveToCompressFile(this, target, 0, true, 0, 100, &reason);
    // Runs before the result is checked, so a failed save ends the progress display too.
    finishOpenProgress();
    if (!ok) {
        showWarning(QStringLiteral("文件保存失败：%1\n原因：%2").arg(target.toLocalFile(), reason));
        return false;
    }
    if (forSendDocument)
        return true;

    // The test is case-sensitive: "a.zis" becomes the document's url, while "a.ZIS" is written but
    // leaves the url and recent list alone.
    const bool document = target.toString().endsWith(QStringLiteral(".zis"));
    if (document)
        m_url = target;

    // The previews are grabbed and written after this returns; they are stored in this save's
    // file, in stage order, and dropped when a later save of the same file comes first.
    QList<ZGrabObject *> stages;
    for (ZStage *stage : m_stages)
        stages << stage;
    // The callback may run after the document is deleted; the guarded pointer is then null and the
    // notification is skipped.
    QPointer<ZDocument> self(this);
    zss::grabStagePreviews(target.toLocalFile(), m_mainStage, stages, [self](bool mainStored) {
        if (self && mainStored)
            self->mainStageGrabImageFinished();
    });

    if (document) {
        emit urlChanged();
        addRecentDocument(m_url.toLocalFile());
    }
    return true;
}

QList<QImage> ZDocument::getStageOverview(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    return zss::readStagePreviews(url.toLocalFile());
}

int ZDocument::getStageCountByUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return 0;
    return zss::stagePreviewCount(url.toLocalFile());
}

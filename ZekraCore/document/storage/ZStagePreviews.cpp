#include "document/storage/ZStagePreviews.h"

#include "document/ZGrabObject.h"
#include "document/storage/ZContainer.h"
#include "runtime/ZEngine.h"
#include "runtime/ZTemporaryDir.h"
#include "runtime/ZekraCore.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QTimer>

namespace {
// Previews are small pictures; a record claiming more is not read into memory.
constexpr qint64 kMaxPreviewBytes = 64 * 1024 * 1024;
// Length in pixels of the longer side of a preview image.
constexpr double kPreviewSize = 256;
// A batch whose grabs have not answered for this long stores what it has.
constexpr int kStallMs = 30000;

std::function<void(const QString &)> g_beforePreviewAppend;
// Batches whose previews are not stored or dropped yet.
int g_unfinishedBatches = 0;

QImage readRecord(QFile &file, const zss::PreviewItem &item)
{
    const qint64 fileSize = file.size();
    if (item.size <= 0 || item.size > kMaxPreviewBytes || item.offset < 0 ||
        item.offset > fileSize || item.size > fileSize - item.offset || !file.seek(item.offset))
        return QImage();
    QByteArray bytes = file.read(item.size);
    if (bytes.size() != item.size)
        return QImage();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > zss::kMaxPreviewSide ||
        size.height() > zss::kMaxPreviewSide ||
        qint64(size.width()) * size.height() > zss::kMaxPreviewPixels) {
        qWarning() << "preview" << item.name << "of" << file.fileName() << "refused: image size"
                   << size;
        return QImage();
    }
    return reader.read();
}

// The previews of one call of grabStagePreviews, filled as the grabs answer.
struct PreviewBatch
{
    QString containerPath;
    QString key;
    quint64 generation = 0;
    int outstanding = 0;
    QMap<int, QString> images; // preview number -> written image file
    std::function<void(bool)> done;
    bool finished = false;
    QPointer<QTimer> stall; // restarted by every answer
};

// The newest generation per container path; a batch of an older one is dropped.
QHash<QString, quint64> &generations()
{
    static QHash<QString, quint64> table;
    return table;
}

void finishBatch(const QSharedPointer<PreviewBatch> &batch)
{
    batch->finished = true;
    --g_unfinishedBatches;
    if (batch->stall)
        batch->stall->deleteLater();
    if (generations().value(batch->key) != batch->generation) {
        qInfo() << "previews of an earlier save of" << batch->containerPath << "dropped";
        return;
    }
    bool mainStored = false;
    for (auto it = batch->images.cbegin(); it != batch->images.cend(); ++it) {
        const QString name = QString::number(it.key());
        if (g_beforePreviewAppend)
            g_beforePreviewAppend(name);
        const bool ok = zss::addPreviewToCompressFile(it.value(), batch->containerPath, name);
        if (!ok)
            qWarning() << "preview" << name << "not stored in" << batch->containerPath;
        if (ok && it.key() == 0)
            mainStored = true;
    }
    generations().remove(batch->key);
    if (batch->done)
        batch->done(mainStored);
}

// One grab answered: data is "<name>;<image path>", object null when the grab failed.
void previewAnswered(const QSharedPointer<PreviewBatch> &batch, void *object, QVariant &data)
{
    if (batch->finished)
        return;
    if (batch->stall)
        batch->stall->start();
    const QStringList parts = data.toString().split(QLatin1Char(';'));
    if (object && parts.size() == 2 && QFileInfo::exists(parts.at(1)))
        batch->images.insert(parts.at(0).toInt(), parts.at(1));
    if (--batch->outstanding == 0)
        finishBatch(batch);
}
} // namespace

namespace zss {

QImage readStagePreview(const QString &containerPath, int index)
{
    const QList<PreviewItem> items = readPreviewList(containerPath);
    for (const PreviewItem &item : items) {
        if (item.name.toInt() != index)
            continue;
        QFile file(containerPath);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        return readRecord(file, item);
    }
    return QImage();
}

QList<QImage> readStagePreviews(const QString &containerPath)
{
    QFile file(containerPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<int, QImage> images;
    for (const PreviewItem &item : readPreviewList(&file))
        images.insert(item.name.toInt(), readRecord(file, item));
    return images.values();
}

int stagePreviewCount(const QString &containerPath)
{
    return readPreviewList(containerPath).size();
}

bool grabStagePreviews(const QString &containerPath, ZGrabObject *mainStage,
                       const QList<ZGrabObject *> &stages, std::function<void(bool)> done)
{
    QList<QPair<int, QPointer<ZGrabObject>>> targets;
    if (mainStage)
        targets.append({ 0, mainStage });
    for (int k = 0; k < stages.size(); ++k) {
        if (stages.at(k))
            targets.append({ k + 1, stages.at(k) });
    }
    if (targets.isEmpty() || !zekraValid())
        return false;

    ZTemporaryDir folder(zekra().tempPath() + QStringLiteral("XXXXXX"));
    if (!folder.isValid())
        return false;
    // The images are written after this returns; the folder goes when the temporary folder is
    // emptied at the next start.
    folder.setAutoRemove(false);
    QDir dir(folder.path());
    dir.mkpath(QStringLiteral("."));

    auto batch = QSharedPointer<PreviewBatch>::create();
    batch->containerPath = containerPath;
    batch->key = QFileInfo(containerPath).absoluteFilePath();
    static quint64 nextGeneration = 0;
    batch->generation = ++nextGeneration;
    generations().insert(batch->key, batch->generation);
    batch->done = std::move(done);
    ++g_unfinishedBatches;
    // Held until every request is made, so that an answer during the loop cannot finish it.
    batch->outstanding = targets.size() + 1;

    for (const auto &target : targets) {
        const QString name = QString::number(target.first);
        const QString image = dir.absoluteFilePath(name + QStringLiteral(".png"));
        const QVariant data(name + QLatin1Char(';') + image);
        const bool started = target.second &&
            target.second->grabImage(
                QUrl::fromLocalFile(image), kPreviewSize,
                [batch](void *object, QVariant &answer) { previewAnswered(batch, object, answer); },
                data, false);
        if (!started)
            --batch->outstanding;
    }
    if (--batch->outstanding == 0) {
        finishBatch(batch);
        return true;
    }
    // A grab that never answers must not keep the other previews out of the file.
    auto *stall = new QTimer(QCoreApplication::instance());
    stall->setSingleShot(true);
    stall->setInterval(kStallMs);
    QObject::connect(stall, &QTimer::timeout, stall, [batch]() {
        if (batch->finished)
            return;
        qWarning() << batch->outstanding << "stage previews of" << batch->containerPath
                   << "did not arrive; storing the others";
        finishBatch(batch);
    });
    batch->stall = stall;
    stall->start();
    return true;
}

} // namespace zss

namespace zss_test {
void setBeforePreviewAppend(std::function<void(const QString &)> hook)
{
    g_beforePreviewAppend = std::move(hook);
}

int unfinishedPreviewBatches()
{
    return g_unfinishedBatches;
}
} // namespace zss_test

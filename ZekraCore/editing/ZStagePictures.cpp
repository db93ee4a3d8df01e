#include "editing/ZStagePictures.h"

#include "document/ZDesignSelection.h"
#include "document/ZDocument.h"
#include "document/ZSelectionModel.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZSymbolPictureExport.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZGrabImage.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZSafeFile.h"
#include "runtime/ZTimeNamedFile.h"

#include <QBrush>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

#include <unistd.h>

namespace {

// One clip request: what it keeps of the stage, where it goes and whom it tells. Each request
// carries its own, so requests that overlap do not disturb each other.
struct ClipRequest
{
    QPainterPath path; // in the stage's item coordinates
    QUrl url; // empty: a new temporary picture
    QPointer<QObject> callbackObject;
    QString method;
};

double longerSide(const QRectF &box)
{
    return qMax(box.width(), box.height());
}

// The folder of a folder url, or empty when it names no local folder.
QString localFolder(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// Writes picture as a new PNG in the engine's temporary folder named by the current local
// time (with "_1", "_2", ... when that name is taken); the file is claimed atomically, so
// no other picture is overwritten. An empty url when nothing was written.
QUrl writeTemporaryPicture(const QImage &picture)
{
    const QString path = claimTimeNamedFile(g_engine ? g_engine->tempPath() : QDir::tempPath(),
                                            QStringLiteral("png"));
    if (path.isEmpty())
        return QUrl();
    // The buffered end of the picture reaches the file only at the flush and the close: a
    // failure there (a full disk) fails the write too.
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") &&
        file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        return QUrl();
    }
    return QUrl::fromLocalFile(path);
}

// Writes picture to the local file of url (format by the suffix; an old file is replaced
// only when the new one is complete). An empty url when nothing was written.
QUrl writePicture(const QImage &picture, const QUrl &url)
{
    if (url.isEmpty())
        return writeTemporaryPicture(picture);
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return QUrl();
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    ZSafeFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        !picture.save(&file, format.constData(), imageWriteQuality(QString::fromLatin1(format))) ||
        !file.commit())
        return QUrl();
    return url;
}

void reportClip(const ClipRequest &request, const QUrl &written)
{
    QObject *target = request.callbackObject.data();
    if (!target || request.method.isEmpty())
        return;
    if (!QMetaObject::invokeMethod(target, request.method.toUtf8().constData(),
                                   Qt::DirectConnection, Q_ARG(QVariant, QVariant(written))))
        qWarning() << "clip: the callback" << request.method << "cannot be called on" << target;
}

// The stage picture arrived: everything outside the region is cleared, the picture cropped
// to the region's bounds, written, and the request's callback told.
void finishClip(const ClipRequest &request, const QImage &stageImage)
{
    QUrl written;
    if (!stageImage.isNull()) {
        QImage image = stageImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            QPainterPath outside;
            outside.addRect(QRectF(image.rect()));
            painter.fillPath(outside.subtracted(request.path), QBrush(Qt::white));
        }
        const QRectF bounds = request.path.boundingRect();
        const QRect crop(int(std::floor(bounds.x())), int(std::floor(bounds.y())),
                         int(std::ceil(bounds.width())), int(std::ceil(bounds.height())));
        written = writePicture(image.copy(crop), request.url);
        if (written.isEmpty())
            qWarning() << "clip: the picture could not be written" << request.url;
    }
    reportClip(request, written);
}

// Renders stage at its own size and finishes the clip with its picture. A clip whose grab
// fails (no stage, nothing can render it) reports an empty url on a later turn of the event
// loop.
void startClip(ZStage *stage, const ClipRequest &request)
{
    ZGrabImage::instance().grabStage(
        stage, -1, [request](const QImage &image) { finishClip(request, image); });
}

} // namespace

ZStagePictures::ZStagePictures(ZDesignSelection &designer, QObject *parent)
    : QObject(parent), m_designer(designer)
{ }

QString ZStagePictures::pictureFileName(const QString &name, int index)
{
    QString base = name;
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    base.replace(QLatin1Char('\\'), QLatin1Char('_'));
    base.replace(QChar(0), QLatin1Char('_'));
    if (base.startsWith(QLatin1Char('.')))
        base[0] = QLatin1Char('_');
    if (base.isEmpty())
        base = QString::number(index);
    return base + QStringLiteral(".png");
}

void ZStagePictures::saveAsPicture(const QUrl &url, bool savePage, bool urlIsFolder)
{
    if (!m_designer.designPage())
        return;

    // Every file this call was to write is reported once, written or not, so that the user
    // hears where an export went and when it failed.
    QPointer<ZStagePictures> self(this);
    const auto report = [self](const QUrl &file, bool written) {
        if (!written)
            qWarning() << "saveAsPicture: the picture could not be written" << file;
        if (self)
            emit self->saveAsPictureFinished(file, written);
    };
    // The grab service answers a failed grab or write with a null object.
    const auto reportGrab = [report](const QUrl &file) {
        return [report, file](void *object, QVariant &) { report(file, object != nullptr); };
    };

    if (!savePage && !urlIsFolder) {
        const QList<ZSymbol *> symbols = m_designer.symbolSelection();
        if (symbols.isEmpty())
            return;
        ZSymbol *symbol = symbols.first();
        // A symbol whose picture a feature writes itself (a map sheet) is not grabbed.
        ZSymbolPictureExport *exporter = ZSymbolPictureExport::installed();
        if (exporter && exporter->exportsPicture(symbol)) {
            if (!exporter->exportPicture(symbol, url,
                                         [report, url](bool written) { report(url, written); }))
                report(url, false);
            return;
        }
        const auto done = reportGrab(url);
        if (!symbol->grabImage(
                url, longerSide(symbol->bbx()),
                [self, done](void *object, QVariant &data) {
                    if (object && self)
                        emit self->saveAsPictureComplete();
                    done(object, data);
                },
                QVariant(), true))
            report(url, false);
        return;
    }

    if (!savePage) {
        const QString folder = localFolder(url);
        if (folder.isEmpty()) {
            report(url, false);
            return;
        }
        const QList<ZSymbol *> symbols = m_designer.symbolSelection();
        for (int i = 0; i < symbols.size(); ++i) {
            ZSymbol *symbol = symbols.at(i);
            const QUrl file =
                QUrl::fromLocalFile(QDir(folder).filePath(pictureFileName(symbol->name(), i)));
            if (!symbol->grabImage(file, longerSide(symbol->bbx()), reportGrab(file), QVariant(),
                                   true))
                report(file, false);
        }
        return;
    }

    if (!urlIsFolder) {
        ZStage *stage = m_designer.currentStage();
        if (!stage)
            return;
        const auto done = reportGrab(url);
        if (!stage->grabImage(
                url, longerSide(stage->bbxOnSelf()),
                [self, done](void *object, QVariant &data) {
                    if (object && self)
                        emit self->saveAsPictureComplete();
                    done(object, data);
                },
                QVariant(), false))
            report(url, false);
        return;
    }

    const QString folder = localFolder(url);
    if (folder.isEmpty() || !g_document) {
        report(url, false);
        return;
    }
    const QList<ZStage *> stages = m_designer.selection().selectionType() == QLatin1String("Stage")
        ? m_designer.selection().stageSelection()
        : g_document->stages();
    // Every stage is rendered, the ones the page view does not show off screen; the page view
    // keeps its page and zoom.
    for (int i = 0; i < stages.size(); ++i) {
        ZStage *stage = stages.at(i);
        const QUrl file =
            QUrl::fromLocalFile(QDir(folder).filePath(pictureFileName(stage->name(), i)));
        if (!stage->grabImage(file, longerSide(stage->bbxOnSelf()), reportGrab(file), QVariant(),
                              false))
            report(file, false);
    }
}

bool ZStagePictures::clipStageByRect(const QRect &rc, const QUrl &url, QObject *callbackObj,
                                     const QString &func)
{
    ClipRequest request;
    request.path.addRect(QRectF(rc));
    request.url = url;
    request.callbackObject = callbackObj;
    request.method = func;
    startClip(m_designer.currentStage(), request);
    return true;
}

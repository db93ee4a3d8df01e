#include "canvas/ZCanvas.h"

#include "canvas/ZCanvasHost.h"
#include "document/ZEditor.h"
#include "document/ZSymbolFrame.h"
#include "document/storage/ZValueString.h"
#include "resource/ZResource.h"
#include "runtime/Globals.h"
#include "runtime/ZErrorReason.h"
#include "runtime/ZSafeFile.h"
#include "runtime/ZTempFile.h"
#include "view/ZExplorer.h"

#include <QCache>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

const QString kImageKey = QStringLiteral("canvas_img");
const QString kBoxKey = QStringLiteral("self_bbx");

// Every canvas alive, so a document save can write their changed rasters first. GUI thread.
QSet<ZCanvas *> &liveCanvases()
{
    static QSet<ZCanvas *> canvases;
    return canvases;
}

// The raster size of a box: each side rounded up, at least 1; (-1, -1) for a side that is
// not a finite number.
QSize rasterSize(const QSizeF &size)
{
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
        return QSize(-1, -1);
    const double width = std::max(1.0, std::ceil(size.width()));
    const double height = std::max(1.0, std::ceil(size.height()));
    // Far beyond the limits: reported as such without overflowing an int.
    if (width > ZCanvas::MaxSide || height > ZCanvas::MaxSide)
        return QSize(ZCanvas::MaxSide + 1, ZCanvas::MaxSide + 1);
    return QSize(int(width), int(height));
}

// The decoded pictures of canvas files, shared by every canvas. The painted child reads it on
// the render thread, the canvases on the GUI thread: every use holds the mutex. Costs are in
// KiB.
struct RasterCache
{
    QMutex mutex;
    QCache<QString, QImage> pictures { int(ZCanvas::RasterCacheBytes >> 10) };
};

RasterCache &rasterCache()
{
    static RasterCache cache;
    return cache;
}

std::atomic<int> s_fileDecodes { 0 };

// The cache key of a local file: its path with its time of change and size, so a file that
// something else replaced is not taken for its old picture.
QString cacheKey(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QString();
    return path + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch()) +
        QLatin1Char('|') + QString::number(info.size());
}

void cachePicture(const QString &key, const QImage &picture)
{
    if (key.isEmpty() || picture.isNull())
        return;
    const int cost = int((picture.sizeInBytes() + 1023) >> 10);
    RasterCache &cache = rasterCache();
    QMutexLocker lock(&cache.mutex);
    // A picture over the whole budget is refused (and deleted) by the cache.
    cache.pictures.insert(key, new QImage(picture), cost);
}

// Takes key's picture out of the cache.
void uncachePicture(const QString &key)
{
    if (key.isEmpty())
        return;
    RasterCache &cache = rasterCache();
    QMutexLocker lock(&cache.mutex);
    cache.pictures.remove(key);
}

QImage cachedPicture(const QString &key)
{
    if (key.isEmpty())
        return QImage();
    RasterCache &cache = rasterCache();
    QMutexLocker lock(&cache.mutex);
    const QImage *picture = cache.pictures.object(key);
    return picture ? *picture : QImage();
}

QImage transparentImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

// --- ZCanvas::Canvas -----------------------------------------------------------------------

ZCanvas::Canvas::Canvas(ZCanvas *owner) : QQuickPaintedItem(owner), m_owner(owner)
{
    setTransformOrigin(QQuickItem::TopLeft);
    setAntialiasing(true);
    setZ(-1);
    setSize(QSizeF(1, 1));
}

void ZCanvas::Canvas::paint(QPainter *painter)
{
    QImage image = m_owner->image();
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        image = m_owner->readFile();
    if (image.isNull())
        return;
    // The painter maps the item onto the texture; in a reduced texture the raster is scaled
    // down smoothly, as the GPU's filtering of a full texture would show it.
    const bool reduced = m_textureScale < 1;
    if (reduced)
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A partial repaint's clip lies on whole texture pixels (updateRaster()).
    const QRect clip = painter->clipBoundingRect().toAlignedRect();
    if (!clip.isEmpty())
        painter->drawImage(clip, image, clip);
    else
        painter->drawImage(QPoint(0, 0), image);
}

void ZCanvas::Canvas::updateRaster(const QRect &rect)
{
    // Grown to whole texture pixels (each 1 / scale raster pixels, a power of two): a texture
    // pixel only partly inside the repainted area would keep its old colour.
    const int step = int(std::lround(1 / m_textureScale));
    if (step <= 1) {
        update(rect);
        return;
    }
    const auto down = [step](int value) {
        return value >= 0 ? value / step * step : -((-value + step - 1) / step * step);
    };
    const int left = down(rect.left());
    const int top = down(rect.top());
    const int right = down(rect.left() + rect.width() + step - 1);
    const int bottom = down(rect.top() + rect.height() + step - 1);
    update(QRect(left, top, right - left, bottom - top));
}

void ZCanvas::Canvas::setFollowScreen(bool follow)
{
    m_followScreen = follow;
    m_heldStep = 0;
    fitTexture();
}

void ZCanvas::Canvas::holdFullTexture()
{
    m_heldStep = screenScaleStep();
    setTextureScale(1);
}

double ZCanvas::Canvas::screenScaleStep() const
{
    if (!window() || width() <= 0 || height() <= 0)
        return 1;
    const QPointF origin = mapToScene(QPointF(0, 0));
    const QPointF alongX = mapToScene(QPointF(width(), 0)) - origin;
    const QPointF alongY = mapToScene(QPointF(0, height())) - origin;
    const double scale = std::max(std::hypot(alongX.x(), alongX.y()) / width(),
                                  std::hypot(alongY.x(), alongY.y()) / height());
    if (!std::isfinite(scale) || scale >= 1)
        return 1;
    // Halved down to the smallest step that still covers the on-screen size; a texture side
    // stays at least one pixel.
    double step = 1;
    while (step / 2 >= scale && (width() * step / 2 >= 1 || height() * step / 2 >= 1))
        step /= 2;
    return step;
}

void ZCanvas::Canvas::fitTexture()
{
    if (!m_followScreen) {
        setTextureScale(1);
        return;
    }
    const double step = screenScaleStep();
    if (m_heldStep > 0) {
        if (step == m_heldStep)
            return;
        m_heldStep = 0;
    }
    setTextureScale(step);
}

void ZCanvas::Canvas::setTextureScale(double scale)
{
    const QSize size = scale >= 1 ? QSize()
                                  : QSize(std::max(1, int(std::ceil(width() * scale))),
                                          std::max(1, int(std::ceil(height() * scale))));
    m_textureScale = scale >= 1 ? 1 : scale;
    // An empty texture size is the item's own size: the raster's pixels unscaled.
    if (size == textureSize())
        return;
    setTextureSize(size);
    update();
}

void ZCanvas::Canvas::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    QObject::disconnect(m_frameConnection);
    m_frameConnection = QMetaObject::Connection();
    // Before every frame, on the GUI thread and before the items are synchronised: a texture
    // size set then is drawn in that same frame.
    if (value.window)
        m_frameConnection = QObject::connect(value.window, &QQuickWindow::afterAnimating, this,
                                             [this] { fitTexture(); });
    fitTexture();
}

// --- ZCanvas -------------------------------------------------------------------------------

bool ZCanvas::fitsRasterLimits(const QSizeF &size)
{
    const QSize raster = rasterSize(size);
    if (raster.width() < 1 || raster.height() < 1)
        return false;
    if (raster.width() > MaxSide || raster.height() > MaxSide)
        return false;
    return qint64(raster.width()) * raster.height() <= MaxPixels;
}

ZCanvas::ZCanvas(ZSymbol *symbol) : ZSymbolVisual(symbol), m_canvas(new Canvas(this))
{
    liveCanvases().insert(this);
    connect(this, &ZGrabObject::bbxOnSelfChanged, this, &ZCanvas::onBBXOnSelfChanged);
}

ZCanvas::~ZCanvas()
{
    liveCanvases().remove(this);
    // An editor bound to this canvas lets go of it while the canvas is still whole: letting go
    // closes its stroke and reads the raster, which the base class's unbinding would do after
    // this canvas's members are gone.
    if (g_resource)
        g_resource->unbindingEditor(this);
}

bool ZCanvas::writeModifiedRasters(QString *reason)
{
    bool ok = true;
    const QSet<ZCanvas *> canvases = liveCanvases();
    for (ZCanvas *canvas : canvases) {
        canvas->settleEditor();
        // The first failure's cause is given.
        if (!canvas->writeRaster(ok ? reason : nullptr))
            ok = false;
    }
    return ok;
}

void ZCanvas::clearRasterCache()
{
    RasterCache &cache = rasterCache();
    QMutexLocker lock(&cache.mutex);
    cache.pictures.clear();
}

qint64 ZCanvas::rasterCacheBytes()
{
    RasterCache &cache = rasterCache();
    QMutexLocker lock(&cache.mutex);
    return qint64(cache.pictures.totalCost()) << 10;
}

int ZCanvas::fileDecodeCount()
{
    return s_fileDecodes.load();
}

bool ZCanvas::isFullRender() const
{
    return m_canvas->followsScreen();
}

void ZCanvas::beginFullRender()
{
    m_canvas->setFollowScreen(true);
}

void ZCanvas::endFullRender()
{
    m_canvas->setFollowScreen(false);
}

void ZCanvas::beforeGrabImage()
{
    ZSymbolVisual::beforeGrabImage();
    m_canvas->holdFullTexture();
}

QRectF ZCanvas::ownBox() const
{
    QRectF box = bbxOnSelf();
    const QQuickItem *parent = parentItem();
    if (const auto *frame = qobject_cast<const ZSymbolFrame *>(parent)) {
        const int margins = int(frame->margins());
        box.adjust(margins, margins, -margins, -margins);
    }
    return box;
}

qint64 ZCanvas::heldBytes() const
{
    const qint64 texture = m_canvas ? qint64(std::ceil(std::max(0.0, m_canvas->width()))) *
            qint64(std::ceil(std::max(0.0, m_canvas->height()))) * 4
                                    : 0;
    return m_image.sizeInBytes() + texture;
}

QImage ZCanvas::readFile() const
{
    if (!m_url.isLocalFile())
        return QImage();
    const QString path = m_url.toLocalFile();
    const QString key = cacheKey(path);
    const QImage cached = cachedPicture(key);
    if (!cached.isNull())
        return cached;
    QImageReader reader(path);
    const QSize size = reader.size();
    // Refused before it is decoded: the header alone tells a picture over the limits.
    if (size.isValid() && !fitsRasterLimits(size)) {
        qWarning() << "canvas picture" << m_url << "is larger than a canvas can be:" << size;
        return QImage();
    }
    ++s_fileDecodes;
    QImage image = reader.read();
    if (image.isNull() || !fitsRasterLimits(image.size()))
        return QImage();
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cachePicture(key, image);
    return image;
}

void ZCanvas::cacheRaster() const
{
    if (m_url.isLocalFile() && !m_rasterModified)
        cachePicture(cacheKey(m_url.toLocalFile()), m_image);
}

void ZCanvas::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
}

bool ZCanvas::editorInUse() const
{
    ZCanvasHost *editor = ZCanvasHost::instance();
    if (!editor || editor->target() != this)
        return false;
    ZExplorer *view = explorer();
    return view && view->currentTool() == editor;
}

void ZCanvas::settleEditor()
{
    ZCanvasHost *editor = ZCanvasHost::instance();
    if (editor && editor->canvas() == this)
        editor->settleBrushes();
}

void ZCanvas::releaseUnlessEdited()
{
    if (editorInUse())
        return;
    releaseRaster();
}

bool ZCanvas::loadRaster()
{
    if (!m_image.isNull())
        return true;
    m_image = readFile();
    m_rasterModified = false;
    // A loaded raster is changed in place: were the cache to share its pixels, its first
    // change would copy them all at once (on the GUI thread, in the middle of a stroke).
    // Released, it goes back into the cache.
    if (!m_image.isNull() && m_url.isLocalFile())
        uncachePicture(cacheKey(m_url.toLocalFile()));
    return !m_image.isNull();
}

bool ZCanvas::releaseRaster()
{
    if (!writeRaster())
        return false;
    // The pixels just written (or read) are those of the file: the repaints after the release
    // draw them without decoding the file.
    if (!m_image.isNull())
        cacheRaster();
    m_image = QImage();
    return true;
}

void ZCanvas::rasterChanged(const QRect &rect)
{
    if (m_image.isNull())
        return;
    m_rasterModified = true;
    if (rect.isNull())
        m_canvas->update();
    else
        m_canvas->updateRaster(rect);
}

bool ZCanvas::writeRaster(QString *reason)
{
    if (!m_rasterModified || m_image.isNull())
        return true;
    QString cause;
    const QUrl url = saveCanvasImage(m_image, &cause);
    if (url.isEmpty()) {
        qWarning() << "can't write the raster of a canvas; it stays in memory:" << cause;
        if (reason)
            *reason = cause;
        return false;
    }
    setUrl(url);
    m_rasterModified = false;
    return true;
}

void ZCanvas::setImageUrl(const QUrl &url)
{
    setUrl(url);
    const QImage loaded = readFile();
    // The canvas shows the file it names: an unreadable one leaves no raster (and the box).
    m_image = loaded;
    m_rasterModified = false;
    if (!loaded.isNull()) {
        const QRectF box = ownBox();
        setBbxOnSelf(QRectF(box.x(), box.y(), loaded.width(), loaded.height()));
    }
    m_canvas->update();
    releaseUnlessEdited();
}

void ZCanvas::setImage(const QImage &image)
{
    if (image.isNull() || !fitsRasterLimits(image.size()))
        return;
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A conversion to the same format shares the data: the raster gets its own.
    if (copy.constBits() == image.constBits())
        copy = image.copy();
    m_image = copy;
    m_rasterModified = true;
    const QRectF box = ownBox();
    setBbxOnSelf(QRectF(box.x(), box.y(), copy.width(), copy.height()));
    m_canvas->update();
}

void ZCanvas::onBBXOnSelfChanged()
{
    if (m_inBoxChange)
        return;
    m_inBoxChange = true;
    const QRectF box = ownBox();
    if (!fitsRasterLimits(box.size())) {
        qWarning() << "canvas box" << box << "is larger than a canvas can be; it stays"
                   << m_lastBox;
        setBbxOnSelf(m_lastBox);
        m_inBoxChange = false;
        return;
    }
    m_lastBox = box;
    m_canvas->setPosition(box.topLeft());
    m_canvas->setSize(box.size());
    m_canvas->fitTexture();
    setEditorRect(box);

    if (m_image.isNull())
        loadRaster();
    const QSize size = rasterSize(box.size());
    if (m_image.size() != size) {
        QImage next = transparentImage(size);
        if (!m_image.isNull()) {
            QPainter painter(&next);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPoint(0, 0), m_image);
        }
        m_image = next;
        m_rasterModified = true;
        writeRaster();
    }
    m_canvas->update();
    m_inBoxChange = false;
    releaseUnlessEdited();
}

void ZCanvas::adjustEditorRect(const QRectF &rect, bool editing)
{
    QRectF target = rect.normalized();
    if (target.width() < 1)
        target.setWidth(1);
    if (target.height() < 1)
        target.setHeight(1);
    if (!fitsRasterLimits(target.size())) {
        qWarning() << "canvas rectangle" << rect << "is larger than a canvas can be; refused";
        return;
    }
    if (editing) {
        setEditorRect(target);
        m_canvas->update();
        return;
    }

    // The old pixels keep their place on the page: the new raster's origin lies at the new
    // top-left corner in the child's coordinates. Whole-pixel offsets keep them unresampled.
    const QPointF corner = m_canvas->mapFromItem(this, target.topLeft());
    const QImage old = m_image.isNull() ? readFile() : m_image;
    QImage next = transparentImage(rasterSize(target.size()));
    if (!old.isNull()) {
        QPainter painter(&next);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(-qRound(corner.x()), -qRound(corner.y())), old);
    }
    m_image = next;
    m_rasterModified = true;
    writeRaster();
    setBbxOnSelf(target);
    m_canvas->update();
    releaseUnlessEdited();
}

bool ZCanvas::usedResources(QSet<QUrl> &urls)
{
    ZSymbolVisual::usedResources(urls);
    settleEditor();
    const bool written = writeRaster();
    if (m_url.isLocalFile())
        urls.insert(m_url);
    return written;
}

bool ZCanvas::onSerialize(QJsonObject &json, bool load)
{
    ZSymbolVisual::onSerialize(json, load);
    if (!load) {
        // The written URL names the current pixels (a clone, an undo state, a save).
        settleEditor();
        writeRaster();
        json.insert(kImageKey, zss::urlToJson(m_url));
        json.insert(kBoxKey, zss::rectToString(ownBox()));
        return true;
    }

    const QVariant image = zss::stringToVariant(json.value(kImageKey).toString());
    setImageUrl(QUrl(image.toString()));
    const QVariant boxValue = zss::stringToVariant(json.value(kBoxKey).toString());
    const QRectF box = boxValue.toRectF();
    if (box.width() > 0 && box.height() > 0) {
        if (fitsRasterLimits(box.size()))
            setBbxOnSelf(box);
        else
            qWarning() << "canvas box" << box << "is larger than a canvas can be; ignored";
    }
    releaseUnlessEdited();
    return true;
}

QUrl saveCanvasImage(const QImage &image, QString *reason)
{
    if (image.isNull())
        return QUrl();
    QString cause;
    const QString path =
        makeTempFilePath(QStringLiteral("canvas_img/"), QStringLiteral("png"), &cause);
    if (path.isEmpty()) {
        if (reason)
            *reason = cause;
        return QUrl();
    }
    // The file was created for this write alone; it is filled in place.
    QFile file(path);
    bool written = false;
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QImageWriter writer(&file, "png");
        written = writer.write(image);
        if (!written)
            qWarning() << "can't write the canvas picture" << path << writer.errorString();
        // The encoder's last bytes reach the disk at the close.
        file.close();
        if (file.error() != QFileDevice::NoError) {
            cause = ZErrorReason::ofFile(file, ZErrorReason::Access::Write);
            written = false;
        }
    } else {
        cause = ZErrorReason::ofFile(file, ZErrorReason::Access::Write);
    }
    if (!written) {
        QFile::remove(path);
        // The encoder does not say why its writes failed: a probe beside the file does.
        if (cause.isEmpty())
            cause = ZSafeWrite::probeWriteFailure(path);
        if (reason)
            *reason = cause;
        return QUrl();
    }
    return QUrl::fromLocalFile(path);
}

ZDefaultNames::Kind ZCanvas::symbolKind() const
{
    return ZDefaultNames::Kind::Canvas;
}

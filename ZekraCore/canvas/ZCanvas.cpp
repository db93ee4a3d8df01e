#include "canvas/ZCanvas.h"

#include "canvas/ZCanvasEditor.h"
#include "document/ZEditor.h"
#include "document/storage/ZValueString.h"
#include "geo/GeoReader/ZGeoUtil.h"
#include "resource/ZResource.h"
#include "runtime/Globals.h"
#include "view/ZExplorer.h"

#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonObject>
#include <QPainter>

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
    const QRect clip = painter->clipBoundingRect().toAlignedRect();
    if (!clip.isEmpty())
        painter->drawImage(clip, image, clip);
    else
        painter->drawImage(QPoint(0, 0), image);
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

bool ZCanvas::writeModifiedRasters()
{
    bool ok = true;
    const QSet<ZCanvas *> canvases = liveCanvases();
    for (ZCanvas *canvas : canvases) {
        if (!canvas->writeRaster())
            ok = false;
    }
    return ok;
}

QRectF ZCanvas::ownBox() const
{
    QRectF box = bbxOnSelf();
    const QQuickItem *parent = parentItem();
    if (parent && isClass(parent, "ZSymbolFrame")) {
        const int margins = int(parent->property("margins").toDouble());
        box.adjust(margins, margins, -margins, -margins);
    }
    return box;
}

QImage ZCanvas::readFile() const
{
    if (!m_url.isLocalFile())
        return QImage();
    QImageReader reader(m_url.toLocalFile());
    const QSize size = reader.size();
    // Refused before it is decoded: the header alone tells a picture over the limits.
    if (size.isValid() && !fitsRasterLimits(size)) {
        qWarning() << "canvas picture" << m_url << "is larger than a canvas can be:" << size;
        return QImage();
    }
    QImage image = reader.read();
    if (image.isNull() || !fitsRasterLimits(image.size()))
        return QImage();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
    ZCanvasEditor *editor = ZCanvasEditor::instance();
    if (!editor || editor->target() != this)
        return false;
    ZExplorer *view = explorer();
    return view && view->currentTool() == editor;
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
    return !m_image.isNull();
}

bool ZCanvas::releaseRaster()
{
    if (!writeRaster())
        return false;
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
        m_canvas->update(rect);
}

bool ZCanvas::writeRaster()
{
    if (!m_rasterModified || m_image.isNull())
        return true;
    const QUrl url = saveCanvasImage(m_image);
    if (url.isEmpty()) {
        qWarning() << "can't write the raster of a canvas; it stays in memory";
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

QUrl saveCanvasImage(const QImage &image)
{
    if (image.isNull())
        return QUrl();
    const QString path = makeTempFilePath(QStringLiteral("canvas_img/"), QStringLiteral("png"));
    if (path.isEmpty())
        return QUrl();
    // The file was created for this write alone; it is filled in place.
    QFile file(path);
    bool written = false;
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QImageWriter writer(&file, "png");
        written = writer.write(image);
        if (!written)
            qWarning() << "can't write the canvas picture" << path << writer.errorString();
        file.close();
        written = written && file.error() == QFileDevice::NoError;
    }
    if (!written) {
        QFile::remove(path);
        return QUrl();
    }
    return QUrl::fromLocalFile(path);
}

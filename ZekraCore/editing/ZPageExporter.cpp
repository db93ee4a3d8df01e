/*
 * Exports pages of Qt Quick items to PDF, SVG or raster pictures in small pieces between turns of
 * the event loop. start() checks the request, opens the target files and creates the Job; from
 * then on a timer calls step(), which takes each page through Prepare, Settle, Grab, WaitGrabs and
 * Paint and runs Commit at the end. Items with a drawing equivalent are painted by QPainter
 * through paintPage(), the others as images grabbed from the scene graph beforehand. Success,
 * failure and cancel all end in finish(), which puts the page back, drops the Job and emits
 * finished().
 */
#include "editing/ZPageExporter.h"

#include "document/ZBlender.h"
#include "document/ZDefaultNames.h"
#include "document/ZSymbol.h"
#include "document/storage/ZPictureDecode.h"
#include "editing/ZCairoPdfDevice.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZPartialRender.h"
#include "runtime/ZSafeFile.h"
#include "visuals/ZCurveMorphEffect/ZPathTileEffectContent.h"
#include "visuals/ZPageViewHost.h"

#include <QAbstractTextDocumentLayout>
#include <QBrush>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QJSValue>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickPaintedItem>
#include <QQuickRenderControl>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSet>
#include <QSharedPointer>
#include <QSvgGenerator>
#include <QTextDocument>
#include <QTimerEvent>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// How an item goes into an export.
enum class ExportKind { Group, Painted, Text, TextEdit, Picture, Rectangle, Raster };

// QQuickImage's fill modes that have a vector form.
constexpr int kFillStretch = 0;
constexpr int kFillPreserveAspectFit = 1;
constexpr int kFillPreserveAspectCrop = 2;
// The status value Loading of QQuickImageBase and QQuickLoader.
constexpr int kStatusLoading = 2;
// The largest side a picture is read at for an export.
constexpr int kMaxPictureSide = 16384;
// How long a page may wait for its pictures to load, and its renders to answer.
constexpr qint64 kSettleWaitMs = 5000;
// When this time is up the export goes on, and items still without a render are named as left out.
constexpr qint64 kGrabWaitMs = 20000;

// A property read from QML may hold the object directly or wrapped in a QJSValue. Both forms end
// as a plain pointer; a value without an object gives null.
QObject *objectOf(const QVariant &value)
{
    if (value.canConvert<QJSValue>())
        return value.value<QJSValue>().toQObject();
    return value.value<QObject *>();
}

// An enabled layer with an effect changes the look of the item and its children together, which
// painting them one by one cannot repeat, so exportKind() tests this before the class.
bool layerWithEffect(const QQuickItem *item)
{
    const QObject *layer = objectOf(item->property("layer"));
    return layer && layer->property("enabled").toBool() &&
        objectOf(layer->property("effect")) != nullptr;
}

// The local file (or resource path) a picture item shows; empty when it comes from elsewhere
// (an image provider, the network).
QString pictureFile(const QQuickItem *item)
{
    QUrl url = item->property("source").toUrl();
    if (url.isEmpty())
        return QString();
    if (url.isRelative()) {
        // Without a context the source stays relative, matches neither form below and gives an
        // empty string.
        if (QQmlContext *context = qmlContext(item))
            url = context->resolvedUrl(url);
    }
    if (url.isLocalFile())
        return url.toLocalFile();
    // qrc:/a/b.png becomes :/a/b.png, the form in which Qt's file classes open a resource.
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    return QString();
}

bool pictureHasVectorForm(const QQuickItem *item)
{
    const int fill = item->property("fillMode").toInt();
    // The tiling and padding modes have no case in paintPicture(), so such items are grabbed
    // instead.
    if (fill != kFillStretch && fill != kFillPreserveAspectFit && fill != kFillPreserveAspectCrop)
        return false;
    const QString file = pictureFile(item);
    return !file.isEmpty() && QFileInfo(file).isFile();
}

// The first test that fits decides, so the order counts: a layer effect outweighs the class, and
// the named classes come before the general test for Qt's content items. Raster means that the
// item goes out with its children as one grabbed image; Group means that only the children paint.
ExportKind exportKind(const QQuickItem *item)
{
    if (layerWithEffect(item))
        return ExportKind::Raster;
    if (qobject_cast<const QQuickPaintedItem *>(item))
        return ExportKind::Painted;
    if (item->inherits("QQuickTextEdit"))
        return ExportKind::TextEdit;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextInput"))
        return ExportKind::Text;
    // QQuickAnimatedImage derives from QQuickImage and is kept out here; it reaches the test on
    // Qt's content items below and becomes Raster.
    if (item->inherits("QQuickImage") && !item->inherits("QQuickAnimatedImage"))
        return pictureHasVectorForm(item) ? ExportKind::Picture : ExportKind::Raster;
    if (item->inherits("QQuickRectangle"))
        return ExportKind::Rectangle;
    // Our own items that make scene-graph content of their own: the 3D view (a framebuffer
    // object), the path tile effect and the blender.
    if (item->inherits("QQuickFramebufferObject") ||
        qobject_cast<const ZPathTileEffectContent *>(item) || qobject_cast<const ZBlender *>(item))
        return ExportKind::Raster;
    // Qt's other content items (shader effects and their sources, canvases, border images,
    // animated images, video output, particles). The core's other items that carry the
    // content flag make no content of their own: their children paint.
    const QByteArray className = item->metaObject()->className();
    if ((item->flags() & QQuickItem::ItemHasContents) &&
        (className.startsWith("QQuick") || className.startsWith("QDeclarative")))
        return ExportKind::Raster;
    return ExportKind::Group;
}

// Items a ShaderEffectSource hides because it shows them instead (through an effect, or as
// a texture of its own).
void collectHiddenSources(QQuickItem *item, QSet<const QQuickItem *> &hidden)
{
    if (item->inherits("QQuickShaderEffectSource") && item->property("hideSource").toBool()) {
        auto *source = qobject_cast<QQuickItem *>(objectOf(item->property("sourceItem")));
        // An effect shows the item through the source, which itself stays hidden. A 3D view's
        // source is invisible while its framebuffer has no frame, and then the framebuffer item
        // is rendered itself.
        const bool waitingFrame =
            source && source->inherits("QQuickFramebufferObject") && !item->isVisible();
        if (source && !waitingFrame)
            hidden.insert(source);
    }
    // The walk does not stop at invisible items or at a source that hides another, so nested
    // effects are found as well.
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectHiddenSources(child, hidden);
}

// The children of item in paint order: by z, equal z in their order.
QList<QQuickItem *> paintOrder(const QQuickItem *item)
{
    QList<QQuickItem *> children = item->childItems();
    // Stable, so that siblings of equal z keep their order: z values of 1, 0, 0 paint as second,
    // third, first.
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    return children;
}

// Whether item is drawn at all: the page itself always, the rest when visible and not fully
// transparent (and not hidden by an effect that shows it).
bool drawn(const QQuickItem *item, const QQuickItem *page, const QSet<const QQuickItem *> &hidden)
{
    if (item == page)
        return true;
    // isVisible() is the effective visibility, so an invisible ancestor hides the item too.
    // opacity() is the item's own; paintItem() multiplies it down the tree.
    return item->isVisible() && item->opacity() > 0 && !hidden.contains(item);
}

// Lists the items that need a grab, in paint order. It uses the same drawn() and exportKind()
// tests as paintItem(), so what is grabbed here is what is painted as Raster there, as long as the
// scene does not change in between.
void collectRasters(QQuickItem *item, QQuickItem *page, const QSet<const QQuickItem *> &hidden,
                    QList<QQuickItem *> &out)
{
    if (!drawn(item, page, hidden))
        return;
    // The page itself is never taken as Raster, here as in paintItem(); otherwise the whole page
    // would go out as one image.
    if (item != page && exportKind(item) == ExportKind::Raster) {
        if (item->width() > 0 && item->height() > 0)
            out.append(item);
        // A grab already contains the item's children, so the walk ends here.
        return;
    }
    const QList<QQuickItem *> children = paintOrder(item);
    for (QQuickItem *child : children)
        collectRasters(child, page, hidden, out);
}

// Why a picture writer failed when its file did not (the file's own failure names a full disk
// or a missing permission itself).
// chinese-texts: begin
QString writerFailure(const QImageWriter &writer)
{
    switch (writer.error()) {
    case QImageWriter::DeviceError:
        return QStringLiteral("写入文件时出错");
    case QImageWriter::UnsupportedFormatError:
        return QStringLiteral("不支持这种图片格式");
    case QImageWriter::InvalidImageError:
        return QStringLiteral("图片无效，无法写入");
    case QImageWriter::UnknownError:
        break;
    }
    return QStringLiteral("图片编码失败");
}
// chinese-texts: end

// The name of the symbol an item belongs to, or the word of its kind ("形状", "画布"): the
// user knows the visual by these, never by the class of an item inside it.
QString itemDescription(const QQuickItem *item)
{
    // Starts at the item itself, so an inner image or rectangle is named after the nearest symbol
    // around it.
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (const auto *symbol = qobject_cast<const ZSymbol *>(at)) {
            const QString name = symbol->property("name").toString();
            return name.isEmpty() ? ZDefaultNames::symbolWord(symbol) : name;
        }
    }
    return ZDefaultNames::word(ZDefaultNames::Kind::Other);
}

// What one paintPage() call carries through the tree. The rasters and the leftOut list belong to
// the caller; the hidden set and the picture cache are the context's own and end with the call.
struct PaintContext
{
    QQuickItem *page = nullptr;
    // The painter's transform on entry, from page coordinates to the output.
    QTransform base;
    const QHash<const QQuickItem *, QImage> *rasters = nullptr;
    QSet<const QQuickItem *> hidden;
    // Filled by readPicture(). A failed read is kept as a null image, so a broken file is tried
    // once per call.
    QHash<QString, QImage> pictures;
    QStringList *leftOut = nullptr;
    // Output pixels per device pixel for scalable pictures (paintPage()).
    double pictureScale = 1.0;
};

// The picture of file for an export, where it covers shown (its box in output pixels). A
// picture that cannot be decoded within the decoding bound is not read (null). A scalable
// picture (SVG) is rendered at the size it covers in the output, never at the size it declares
// (which may be 10^9 pixels a side); a raster picture at its own size, both within
// kMaxPictureSide a side.
QImage readPicture(PaintContext &context, const QString &file, bool autoTransform,
                   const QSizeF &shown, bool *jpeg)
{
    QImageReader reader(file);
    const QByteArray format = reader.format();
    *jpeg = format == "jpeg";
    const bool scalable = format == "svg" || format == "svgz";
    const QSize size = reader.size();
    QSize target = size;
    if (scalable && size.isValid() && !size.isEmpty()) {
        const QSizeF cover(std::max(1.0, std::ceil(shown.width())),
                           std::max(1.0, std::ceil(shown.height())));
        // The smallest size that covers the box in the picture's own proportions: an SVG declared
        // as 100 by 50 in a box of 300 by 300 is rendered at 600 by 300.
        const QSizeF fitted = QSizeF(size).scaled(cover, Qt::KeepAspectRatioByExpanding);
        // The bound of INT_MAX keeps the conversion to int defined for huge sizes; kMaxPictureSide
        // is applied next.
        target = QSize(std::max(1, int(std::ceil(std::min<double>(fitted.width(), INT_MAX)))),
                       std::max(1, int(std::ceil(std::min<double>(fitted.height(), INT_MAX)))));
    }
    // For example, 20000 by 10000 becomes 16384 by 8192.
    if (target.isValid() && qMax(target.width(), target.height()) > kMaxPictureSide)
        target = target.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio);
    // The size belongs to the key because one SVG may appear on a page at several sizes.
    const QString key = QStringLiteral("%1#%2#%3x%4")
                            .arg(file, autoTransform ? QStringLiteral("t") : QStringLiteral("f"))
                            .arg(target.width())
                            .arg(target.height());
    auto cached = context.pictures.constFind(key);
    if (cached != context.pictures.constEnd())
        return cached.value();
    QImage image;
    if (zss::pictureDecodable(file)) {
        reader.setAutoTransform(autoTransform);
        const bool scaled = target.isValid() && target != size;
        // A very thin picture can shrink to a side of 0 (100000 by 2 gives 16384 by 0), hence at
        // least one pixel a side.
        if (scaled)
            reader.setScaledSize(target.expandedTo(QSize(1, 1)));
        // A JPEG turned by its orientation tag no longer matches the pixels stored in the file, so
        // its bytes cannot stand in for the image.
        const bool turned =
            autoTransform && reader.transformation() != QImageIOHandler::TransformationNone;
        image = reader.read();
        // A JPEG read as it is goes into a PDF as the file's own bytes.
        if (*jpeg && !scaled && !turned && !image.isNull() && !image.hasAlphaChannel())
            image.setText(ZCairoPdfDevice::jpegFileKey(), QFileInfo(file).absoluteFilePath());
    } else {
        qWarning() << "export: the picture" << file << "cannot be decoded within the bound";
    }
    context.pictures.insert(key, image);
    return image;
}

// Reads the item's file again and places the picture as fill mode, alignment and mirroring ask.
// When no image comes back, the item is named in leftOut and its place stays empty.
void paintPicture(QPainter *painter, PaintContext &context, const QQuickItem *item)
{
    const QString file = pictureFile(item);
    bool jpeg = false;
    // The box as it lands on the output, in its pixels (at the export's dpi).
    const QSizeF shown =
        painter->deviceTransform().mapRect(QRectF(0, 0, item->width(), item->height())).size() *
        context.pictureScale;
    // For a PDF at 300 dpi of a 96 dpi document, an item 100 wide covers 100 device units; times
    // 300 / 96 that is 312.5 pixels, so an SVG is rendered at least 313 wide.
    const QImage image =
        readPicture(context, file, item->property("autoTransform").toBool(), shown, &jpeg);
    if (image.isNull()) {
        if (context.leftOut)
            context.leftOut->append(itemDescription(item));
        return;
    }
    const QRectF box(0, 0, item->width(), item->height());
    QRectF target = box;
    const int fill = item->property("fillMode").toInt();
    // Stretch fills the whole box. The other two modes take the size the item worked out itself,
    // which for a crop may exceed the box.
    if (fill != kFillStretch) {
        const QSizeF painted(item->property("paintedWidth").toReal(),
                             item->property("paintedHeight").toReal());
        const int alignment = item->property("horizontalAlignment").toInt() |
            item->property("verticalAlignment").toInt();
        // Centred unless an edge is asked for: 60 wide in a box of 100 starts at 20, or at 40 when
        // aligned right. For a crop the difference is negative and the surplus hangs over the
        // edges until the clip cuts it off.
        double x = (box.width() - painted.width()) / 2;
        double y = (box.height() - painted.height()) / 2;
        if (alignment & Qt::AlignLeft)
            x = 0;
        else if (alignment & Qt::AlignRight)
            x = box.width() - painted.width();
        if (alignment & Qt::AlignTop)
            y = 0;
        else if (alignment & Qt::AlignBottom)
            y = box.height() - painted.height();
        target = QRectF(QPointF(x, y), painted);
        if (fill == kFillPreserveAspectCrop)
            painter->setClipRect(box, Qt::IntersectClip);
    }
    if (item->property("mirror").toBool()) {
        // Flips within the box: x becomes width minus x, so 10 in a box of 100 lands at 90.
        // paintItem() restores the transform afterwards.
        painter->translate(box.width(), 0);
        painter->scale(-1, 1);
    }
    // A PDF keeps the picture's own pixels: losslessly, or a JPEG file's own bytes.
    painter->setRenderHint(QPainter::LosslessImageRendering, !jpeg);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, item->property("smooth").toBool());
    painter->drawImage(target, image);
}

// Serves Text and TextInput through their properties. TextInput has no textFormat, so that reads
// as 0 and its text is drawn as plain.
void paintText(QPainter *painter, const QQuickItem *item)
{
    const QString text = item->property("text").toString();
    if (text.isEmpty())
        return;
    const double left = item->property("leftPadding").toReal();
    const double top = item->property("topPadding").toReal();
    const double right = item->property("rightPadding").toReal();
    const double bottom = item->property("bottomPadding").toReal();
    const QRectF box(left, top, item->width() - left - right, item->height() - top - bottom);
    const QFont font = item->property("font").value<QFont>();
    const QColor color = item->property("color").value<QColor>();
    painter->setFont(font);
    painter->setPen(color);
    // Text.PlainText is 0; RichText and StyledText lay out their markup.
    const int textFormat = item->property("textFormat").toInt();
    if (textFormat != 0 && Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setDefaultFont(font);
        // A QTextDocument has a margin of its own by default, which would shift the text against
        // the item.
        document.setDocumentMargin(0);
        document.setTextWidth(box.width());
        document.setHtml(text);
        QAbstractTextDocumentLayout::PaintContext context;
        // Applies to text without a colour of its own; colours given in the markup still win.
        context.palette.setColor(QPalette::Text, color);
        painter->translate(box.topLeft());
        document.documentLayout()->draw(painter, context);
        return;
    }
    // QML's alignment values are the Qt::Alignment flags, so they can be joined and handed to
    // drawText(). A wrap mode other than NoWrap becomes word wrap.
    int flags =
        item->property("horizontalAlignment").toInt() | item->property("verticalAlignment").toInt();
    // Text.NoWrap is 0.
    if (item->property("wrapMode").toInt() != 0)
        flags |= Qt::TextWordWrap;
    painter->drawText(box, flags, text);
}

// Draws the edit item's own live document, so its formats and line breaks are used as they are;
// the text colour comes in through the palette and leaves the document unchanged.
void paintTextEdit(QPainter *painter, const QQuickItem *item)
{
    auto *handle = qobject_cast<QQuickTextDocument *>(objectOf(item->property("textDocument")));
    QTextDocument *document = handle ? handle->textDocument() : nullptr;
    if (!document || document->isEmpty())
        return;
    const double left = item->property("leftPadding").toReal();
    const double top = item->property("topPadding").toReal();
    const double bottom = item->property("bottomPadding").toReal();
    // The height left over: 100 with no padding and a document of 40 leaves 60, so centred text
    // starts at 30 and bottom-aligned text at 60. Text taller than the item gives a negative value
    // and starts higher up.
    const double free = item->height() - top - bottom - document->size().height();
    double y = top;
    const int vertical = item->property("verticalAlignment").toInt();
    if (vertical & Qt::AlignVCenter)
        y += free / 2;
    else if (vertical & Qt::AlignBottom)
        y += free;
    painter->translate(left, y);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, item->property("color").value<QColor>());
    document->documentLayout()->draw(painter, context);
}

void paintRectangle(QPainter *painter, const QQuickItem *item)
{
    const QRectF box(0, 0, item->width(), item->height());
    // The rectangle's pen exists (a child object) once its border was set; reading the
    // "border" property would make one, which reports a black border 1 wide that the
    // rectangle does not draw.
    const QObject *border = nullptr;
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickPen"))
            border = child;
    }
    const double borderWidth = border ? border->property("width").toReal() : 0;
    const QColor borderColor = border ? border->property("color").value<QColor>() : QColor();
    // At most half the shorter side: 50 on a box of 100 by 40 becomes 20.
    const double radius =
        qMin(item->property("radius").toReal(), qMin(box.width(), box.height()) / 2);

    QBrush brush(item->property("color").value<QColor>());
    if (const QObject *gradient = objectOf(item->property("gradient"))) {
        // Gradient.Horizontal is Qt::Horizontal (1); the default is vertical.
        const bool horizontal = gradient->property("orientation").toInt() == Qt::Horizontal;
        QLinearGradient linear(box.topLeft(), horizontal ? box.topRight() : box.bottomLeft());
        // The stops are child objects of the gradient and are told by their position property.
        // Positions are held within 0 to 1, the range QGradient accepts.
        for (const QObject *stop : gradient->children()) {
            if (stop->metaObject()->indexOfProperty("position") >= 0)
                linear.setColorAt(qBound(0.0, stop->property("position").toReal(), 1.0),
                                  stop->property("color").value<QColor>());
        }
        brush = QBrush(linear);
    }
    const bool withBorder = borderWidth > 0 && borderColor.alpha() > 0;
    // QPainter centres a pen on the outline, so the outline moves in by half the width to keep the
    // border inside the item. With a border of 4 each side moves in by 2, and a radius of 10 is
    // drawn as 8, which leaves the outer corner at 10.
    const QRectF inner = withBorder
        ? box.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2)
        : box;
    painter->setPen(withBorder ? QPen(borderColor, borderWidth) : QPen(Qt::NoPen));
    painter->setBrush(brush);
    if (radius > 0)
        painter->drawRoundedRect(inner, qMax(0.0, radius - (withBorder ? borderWidth / 2 : 0)),
                                 qMax(0.0, radius - (withBorder ? borderWidth / 2 : 0)));
    else
        painter->drawRect(inner);
}

// Paints the item alone, without its children. It may change transform, hints and clip freely,
// because paintItem() saves the painter before the call and restores it after.
void paintContent(QPainter *painter, PaintContext &context, QQuickItem *item, ExportKind kind)
{
    switch (kind) {
    case ExportKind::Painted: {
        // Painted is returned only after a qobject_cast to this class has succeeded, so
        // static_cast is enough.
        auto *painted = static_cast<QQuickPaintedItem *>(item);
        const double scale = painted->contentsScale() > 0 ? painted->contentsScale() : 1.0;
        const QColor fill = painted->fillColor();
        // The fill colour is not part of the item's paint(); the scene fills it in beforehand, so
        // the export has to as well.
        if (fill.alpha() > 0)
            painter->fillRect(QRectF(0, 0, item->width(), item->height()), fill);
        painter->setRenderHint(QPainter::Antialiasing, painted->antialiasing());
        painter->setRenderHint(QPainter::TextAntialiasing, painted->antialiasing());
        painter->setRenderHint(QPainter::SmoothPixmapTransform, painted->antialiasing());
        // paint() works in contents coordinates, which the scene scales by contentsScale. A scale
        // of 0 or less counts as 1.
        painter->scale(scale, scale);
        painted->paint(painter);
        break;
    }
    case ExportKind::Text:
        paintText(painter, item);
        break;
    case ExportKind::TextEdit:
        paintTextEdit(painter, item);
        break;
    case ExportKind::Picture:
        paintPicture(painter, context, item);
        break;
    case ExportKind::Rectangle:
        paintRectangle(painter, item);
        break;
    case ExportKind::Raster: {
        // An item of no size shows nothing and is not rendered.
        if (item->width() <= 0 || item->height() <= 0)
            break;
        // No entry reads as a null image: the page had no rendering window, the grab was refused
        // or did not answer in time, or the item appeared after the grabs.
        const QImage image = context.rasters ? context.rasters->value(item) : QImage();
        // An effect source that appeared after the renders shows an item rendered itself.
        if (image.isNull() && item->inherits("QQuickShaderEffectSource") && context.rasters &&
            context.rasters->contains(
                qobject_cast<QQuickItem *>(objectOf(item->property("sourceItem")))))
            break;
        if (image.isNull()) {
            if (context.leftOut)
                context.leftOut->append(itemDescription(item));
            break;
        }
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->setRenderHint(QPainter::LosslessImageRendering, true);
        // The image is stretched to the item's box, whatever resolution it was grabbed at.
        painter->drawImage(QRectF(0, 0, item->width(), item->height()), image);
        break;
    }
    case ExportKind::Group:
        break;
    }
}

// Paints an item with its tree: children of negative z, the item's own content, then the other
// children. Each item sets its whole transform anew from the page, while clips pass down through
// the painter's state and opacity through the argument.
void paintItem(QPainter *painter, PaintContext &context, QQuickItem *item, double opacity)
{
    if (!drawn(item, context.page, context.hidden))
        return;
    bool ok = true;
    const QTransform toPage =
        item == context.page ? QTransform() : item->itemTransform(context.page, &ok);
    // An item that cannot be mapped onto the page is dropped together with its children.
    if (!ok)
        return;
    // Opacity multiplies down the tree: 0.5 inside 0.5 paints at 0.25. The page starts at 1,
    // whatever its own opacity.
    const double itemOpacity = item == context.page ? 1.0 : opacity * item->opacity();
    const ExportKind kind = item == context.page ? ExportKind::Group : exportKind(item);

    painter->save();
    // The left matrix applies first: item to page, then page to output.
    const QTransform transform = toPage * context.base;
    painter->setTransform(transform);
    // Set under the outer save(), so it holds for the item's content and its children until the
    // last restore().
    if (item->clip())
        painter->setClipRect(QRectF(0, 0, item->width(), item->height()), Qt::IntersectClip);

    // The grabbed image already shows the children; painting them too would draw them twice.
    const QList<QQuickItem *> children =
        kind == ExportKind::Raster ? QList<QQuickItem *>() : paintOrder(item);
    int next = 0;
    // Children below their parent (negative z) first, as the scene graph paints them.
    for (; next < children.size() && children.at(next)->z() < 0; ++next)
        paintItem(painter, context, children.at(next), itemOpacity);

    // The inner save() keeps scaling, hints and clips made by the content away from the children
    // painted after it.
    painter->save();
    painter->setTransform(transform);
    painter->setOpacity(itemOpacity);
    paintContent(painter, context, item, kind);
    painter->restore();

    for (; next < children.size(); ++next)
        paintItem(painter, context, children.at(next), itemOpacity);
    painter->restore();
}

// Grabs need a window that renders. One driven by a QQuickRenderControl is drawn into another
// window, and then the visibility of that other window counts.
bool windowRenders(const QQuickItem *item)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return false;
    QWindow *renderWindow = QQuickRenderControl::renderWindowFor(window);
    return (renderWindow ? renderWindow : window)->isVisible();
}

// True while an image or loader at or below root is loading, invisible ones included.
bool loadingUnder(const QQuickItem *root)
{
    if ((root->inherits("QQuickImageBase") || root->inherits("QQuickLoader")) &&
        root->property("status").toInt() == kStatusLoading)
        return true;
    const QList<QQuickItem *> children = root->childItems();
    return std::any_of(children.begin(), children.end(),
                       [](const QQuickItem *child) { return loadingUnder(child); });
}

// Styled shapes and SVG pictures paint only what the page view shows unless switched to their
// whole rendering (the grab service switches them the same way).
void collectPartialPainters(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (ZPartialRender::of(item))
        out.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectPartialPainters(child, out);
}

QString pageText(int number)
{
    return QStringLiteral("第 %1 页").arg(number);
}

// The image writer's format for a picture of format written to path.
QByteArray writerFormat(ZPageExporter::Format format, const QString &path)
{
    // A fixed format names its writer, so .jpg and .jpeg, or .tif and .tiff, come to the same.
    // Other picture types pass their suffix on as the writer's name.
    switch (format) {
    case ZPageExporter::Picture:
        return QFileInfo(path).suffix().toLower().toLatin1();
    case ZPageExporter::Png:
        return "png";
    case ZPageExporter::Jpeg:
        return "jpeg";
    case ZPageExporter::Tiff:
        return "tiff";
    default:
        return QByteArray();
    }
}

} // namespace

// The whole state of one export. It lives from a successful start() until finish(), so a null
// m_job means that nothing is running, and a Job pointer must not be used after finish().
struct ZPageExporter::Job
{
    // Prepare to Paint run in this order for each page, with Paint repeated for each tile of a
    // raster picture; Commit comes once, after the last page.
    enum Phase { Prepare, Settle, Grab, WaitGrabs, Paint, Commit };

    Format format = Unknown;
    QString path;
    double dpi = 96;
    double documentDpi = 96;
    // Weak pointers, since a page may be destroyed between two turns of the timer; step() then
    // ends the export with a message.
    QList<QPointer<QQuickItem>> pages;
    QList<int> numbers;
    // The position in pages and numbers and, except for a PDF with its single file, in files too.
    int index = 0;
    Phase phase = Prepare;
    bool cancelled = false;

    // The page being exported, and where it goes back to when it was held for the export.
    QPointer<QQuickItem> page;
    // Null when the page could stay where it was; the former place below has meaning only while
    // this is set.
    QPointer<QQuickItem> holder;
    QPointer<QQuickItem> formerParent;
    QPointer<QQuickItem> nextSibling;
    QPointF formerPosition;
    qreal formerScale = 1.0;
    QList<QPair<QPointer<QQuickItem>, bool>> partialPainters;
    int countdown = 0;
    // Start of the current wait in milliseconds; Settle and WaitGrabs measure their limits from
    // it.
    qint64 waitStarted = 0;

    // The renders of the page's items without a vector form.
    QList<QSharedPointer<QQuickItemGrabResult>> grabs;
    // Keyed by address for lookup only; the keys are not followed.
    QHash<const QQuickItem *, QImage> rasters;
    QSet<const QQuickItem *> hidden;
    // Stays false when startGrabs() finds no rendering window; paintPage() then works out the
    // hidden items itself.
    bool hiddenKnown = false;
    int pendingGrabs = 0;

    // Gathered over the pages, each entry with its page's number, and reported in the message of a
    // successful export.
    QStringList leftOut;

    // Every file written so far, committed only once all are complete.
    std::vector<std::unique_ptr<ZSafeFile>> files;
    // One device and one painter serve every page of a PDF; the painter is made with the first
    // page.
    std::unique_ptr<ZCairoPdfDevice> pdf;
    std::unique_ptr<QPainter> pdfPainter;

    // The picture being painted tile by tile.
    QImage picture;
    QSize pixels;
    int tile = 0;
    // 0 until paintCurrent() has allocated the page's picture, which it takes as the sign to do
    // so.
    int tiles = 0;

    ~Job()
    {
        // The writer goes before the file it writes into; files not committed are discarded.
        pdfPainter.reset();
        pdf.reset();
        files.clear();
    }
};

// Goes by the suffix alone, in any letter case. A suffix without a format of its own counts as
// Picture when Qt has a writer for it, so the answer can depend on the installed image plugins.
ZPageExporter::Format ZPageExporter::formatOfPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return Pdf;
    if (suffix == QLatin1String("svg"))
        return Svg;
    if (suffix == QLatin1String("png"))
        return Png;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return Jpeg;
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return Tiff;
    if (!suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
        return Picture;
    return Unknown;
}

QString ZPageExporter::suffixesText()
{
    return QStringLiteral(".pdf、.svg、.png、.jpg、.tif");
}

// The output size in whole pixels: 1000 by 500 at 192 dpi in a 96 dpi document gives 2000 by 1000.
// Input that is not finite and positive gives an empty size.
QSize ZPageExporter::pixelSize(const QSizeF &pageSize, double dpi, double documentDpi)
{
    if (!std::isfinite(dpi) || !std::isfinite(documentDpi) || dpi <= 0 || documentDpi <= 0 ||
        !std::isfinite(pageSize.width()) || !std::isfinite(pageSize.height()) ||
        pageSize.width() <= 0 || pageSize.height() <= 0)
        return QSize();
    const double scale = dpi / documentDpi;
    const double width = std::round(pageSize.width() * scale);
    const double height = std::round(pageSize.height() * scale);
    // Larger values might not fit an int. The size returned instead is still above kMaxSide, so
    // start() refuses the page as too large.
    if (width > kMaxSide * 4.0 || height > kMaxSide * 4.0)
        return QSize(kMaxSide * 4, kMaxSide * 4);
    return QSize(qMax(1, int(width)), qMax(1, int(height)));
}

// Page 3 of a/plan.v2.png becomes a/plan.v2-3.png; only the last suffix is split off.
QString ZPageExporter::numberedPath(const QString &path, int pageNumber)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    QString base = info.fileName();
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    const QString name = QStringLiteral("%1-%2").arg(base).arg(pageNumber) +
        (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return info.dir().filePath(name);
}

ZPageExporter::ZPageExporter(QObject *parent) : QObject(parent) { }

// A page still in the holder has to be put back while the Job exists, as the Job's own destructor
// does not do it. No finished() is sent from here.
ZPageExporter::~ZPageExporter()
{
    if (m_job)
        releasePage();
}

void ZPageExporter::setHostItem(QQuickItem *host)
{
    m_host = host;
}

// Checks what can be known beforehand; on false, error has the text and finished() is not emitted.
// After true the outcome comes through finished() on a later turn of the event loop, never from
// inside this call.
bool ZPageExporter::start(const QList<QQuickItem *> &pages, const QList<int> &pageNumbers,
                          const QString &path, double dpi, double documentDpi, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (m_running)
        return fail(QStringLiteral("另一个导出正在进行"));
    const Format format = formatOfPath(path);
    if (format == Unknown)
        return fail(QStringLiteral("不支持的导出格式：“%1”（可用 %2）")
                        .arg(QFileInfo(path).suffix(), suffixesText()));
    if (pages.isEmpty() || pages.size() != pageNumbers.size() || pages.contains(nullptr))
        return fail(QStringLiteral("没有要导出的页面"));
    if (!std::isfinite(dpi) || dpi <= 0 || dpi > 10000 || !std::isfinite(documentDpi) ||
        documentDpi <= 0)
        return fail(QStringLiteral("分辨率无效：%1 dpi").arg(dpi));
    // PDF and SVG have no pixel size to limit. The area is multiplied in 64 bits, so two long
    // sides do not overflow an int.
    if (format != Pdf && format != Svg) {
        for (int i = 0; i < pages.size(); ++i) {
            const QSize size = pixelSize(pages.at(i)->size(), dpi, documentDpi);
            if (size.isEmpty() || size.width() > kMaxSide || size.height() > kMaxSide ||
                qint64(size.width()) * size.height() > kMaxPixels)
                return fail(QStringLiteral("%1在 %2 dpi 下过大（%3 × %4 像素），无法输出")
                                .arg(pageText(pageNumbers.at(i)))
                                .arg(dpi)
                                .arg(size.width())
                                .arg(size.height()));
        }
    }

    // Held locally until everything is open: an early return destroys it with the files opened so
    // far, none of them committed.
    auto job = std::make_unique<Job>();
    job->format = format;
    job->path = path;
    job->dpi = dpi;
    job->documentDpi = documentDpi;
    for (QQuickItem *page : pages)
        job->pages.append(page);
    job->numbers = pageNumbers;

    // Every file is opened now, so an unwritable place fails before anything is painted.
    const bool several = pages.size() > 1 && format != Pdf;
    // A PDF takes all pages into one file. The other formats write one file a page, and the page
    // number enters the name only when there are several.
    const int fileCount = format == Pdf ? 1 : pages.size();
    for (int i = 0; i < fileCount; ++i) {
        const QString filePath = several ? numberedPath(path, pageNumbers.at(i)) : path;
        // A device, a pipe or a folder at the name (also through a link) is refused here.
        auto file = std::make_unique<ZSafeFile>(filePath);
        if (!file->open(QIODevice::ReadWrite))
            return fail(QStringLiteral("无法写入“%1”：%2").arg(filePath, file->reason()));
        job->files.push_back(std::move(file));
    }
    if (format == Pdf) {
        // Device units of 1/96 inch: fonts given in points are sized as on screen.
        job->pdf = std::make_unique<ZCairoPdfDevice>(job->files.front().get(), 96);
        job->pdf->setCreator(QStringLiteral("Zekra"));
        job->pdf->setTitle(QFileInfo(path).completeBaseName());
    }

    m_job = std::move(job);
    m_running = true;
    setProgress(0);
    schedule();
    return true;
}

// Only sets a flag, so a call from a progressChanged() handler cannot destroy the Job in the
// middle of a step. The next step() ends the export.
void ZPageExporter::cancel()
{
    if (m_job)
        m_job->cancelled = true;
}

// Replaces a turn that is still pending, so there is at most one and step() is not driven twice.
void ZPageExporter::schedule(int ms)
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(ms);
}

void ZPageExporter::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    // Qt timers repeat; stopping this one before step() makes it fire once and leaves step() free
    // to start the next.
    killTimer(m_timerId);
    m_timerId = 0;
    step();
}

void ZPageExporter::setProgress(int progress)
{
    progress = qBound(0, progress, 100);
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged(progress);
}

// Does one piece of work and books the next turn. finish() breaks this chain by destroying the
// Job, so each branch returns right after it, and also after paintCurrent() has returned false.
void ZPageExporter::step()
{
    Job *job = m_job.get();
    if (!job)
        return;
    if (job->cancelled) {
        finish(false, QStringLiteral("导出已取消"));
        return;
    }
    switch (job->phase) {
    case Job::Prepare:
        if (!preparePage()) {
            finish(false, QStringLiteral("%1已不存在").arg(pageText(job->numbers.at(job->index))));
            return;
        }
        job->phase = Job::Settle;
        job->countdown = 3;
        job->waitStarted = QDateTime::currentMSecsSinceEpoch();
        schedule();
        return;
    case Job::Settle:
        // Three turns for the layout (the holder, the switched painters), then the pictures.
        if (!job->page) {
            finish(false, QStringLiteral("%1已不存在").arg(pageText(job->numbers.at(job->index))));
            return;
        }
        if (job->countdown > 0) {
            --job->countdown;
            schedule();
            return;
        }
        // The limit counts from Prepare. Once it is over the export goes on with items still
        // loading; a picture with a vector form is read from its file when painted in any case.
        if (loadingUnder(job->page) &&
            QDateTime::currentMSecsSinceEpoch() - job->waitStarted < kSettleWaitMs) {
            schedule(15);
            return;
        }
        job->phase = Job::Grab;
        schedule();
        return;
    case Job::Grab:
        // Grabs are answered while the window renders, so they are only requested here and awaited
        // in the next phase.
        startGrabs();
        job->phase = Job::WaitGrabs;
        job->waitStarted = QDateTime::currentMSecsSinceEpoch();
        schedule();
        return;
    case Job::WaitGrabs:
        // Looks again every 20 ms, though the last grab to answer brings the next turn forward.
        if (job->pendingGrabs > 0 &&
            QDateTime::currentMSecsSinceEpoch() - job->waitStarted < kGrabWaitMs) {
            schedule(20);
            return;
        }
        job->grabs.clear();
        // After a timeout the count may be above 0; the next page must start from none.
        job->pendingGrabs = 0;
        job->phase = Job::Paint;
        schedule();
        return;
    case Job::Paint: {
        if (!job->page) {
            finish(false, QStringLiteral("%1已不存在").arg(pageText(job->numbers.at(job->index))));
            return;
        }
        if (!paintCurrent())
            return; // failed: finished already
        // Raster pictures come back here tile after tile. PDF and SVG leave both counts at 0 and
        // go on at once.
        if (job->tile < job->tiles) {
            schedule();
            return;
        }
        releasePage();
        ++job->index;
        // Divided by one more than the number of pages, which leaves a share for Commit: three
        // pages give 25, 50 and 75.
        setProgress(job->index * 100 / (job->pages.size() + 1));
        job->phase = job->index < job->pages.size() ? Job::Prepare : Job::Commit;
        schedule();
        return;
    }
    case Job::Commit: {
        // Every file is complete and on the disk before the first replaces its target; a write
        // that failed anywhere (the writers do not all report one) leaves every target as it was.
        if (job->pdfPainter) {
            // The order matters: the painter ends before the device is finished, and the device
            // before the files are checked, since each may still write.
            if (!job->pdfPainter->end())
                job->files.front()->fail(QStringLiteral("PDF 无法完成"));
            job->pdfPainter.reset();
        }
        if (job->pdf) {
            QString reason;
            const bool written = job->pdf->finish(&reason);
            job->pdf.reset();
            if (!written) {
                finish(false, QStringLiteral("无法写入“%1”：%2").arg(job->path, reason));
                return;
            }
        }
        // All files are checked before the first commit, so a failure already known in the last
        // one also holds back the first.
        for (const auto &file : job->files) {
            if (file->failed()) {
                finish(false,
                       QStringLiteral("无法写入“%1”：%2").arg(file->fileName(), file->reason()));
                return;
            }
        }
        for (const auto &file : job->files) {
            if (!file->commit()) {
                finish(false,
                       QStringLiteral("无法写入“%1”：%2").arg(file->fileName(), file->reason()));
                return;
            }
        }
        QString message;
        // Items left out do not fail the export; their names go into the message of the success.
        if (!job->leftOut.isEmpty()) {
            job->leftOut.removeDuplicates();
            message = QStringLiteral("未能输出：%1").arg(job->leftOut.join(QStringLiteral("；")));
        }
        setProgress(100);
        finish(true, message);
        return;
    }
    }
}

// Makes the page at index ready; false only when it no longer exists. A page in a rendering window
// stays in place. Another is moved under a holder in a window that renders, because grabs need
// one; if there is no such window it stays in place too.
bool ZPageExporter::preparePage()
{
    Job *job = m_job.get();
    QQuickItem *page = job->pages.at(job->index).data();
    if (!page)
        return false;
    job->page = page;
    job->rasters.clear();
    job->hidden.clear();
    job->hiddenKnown = false;
    job->tile = 0;
    job->tiles = 0;

    QList<QQuickItem *> painters;
    collectPartialPainters(page, painters);
    for (QQuickItem *painter : painters) {
        ZPartialRender *render = ZPartialRender::of(painter);
        job->partialPainters.append(
            qMakePair(QPointer<QQuickItem>(painter), render->isFullRender()));
        render->endFullRender();
    }

    // Held whether or not it shows items without a vector form now: such items may still be
    // loading.
    if (windowRenders(page))
        return true;
    // The candidates in order: the host given by setHostItem(), the existing view of the installed
    // ZPageViewHost, then a shown Qt Quick window.
    QQuickItem *host = m_host.data();
    if (!host) {
        // The page view, which renders pages off screen for the grab service too (never made
        // here when there is none).
        if (ZPageViewHost *pageViews = ZPageViewHost::installed())
            host = pageViews->existingView();
    }
    if (!host || !windowRenders(host)) {
        // Else any shown Qt Quick window.
        host = nullptr;
        const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            auto *quickWindow = qobject_cast<QQuickWindow *>(window);
            if (quickWindow && windowRenders(quickWindow->contentItem())) {
                host = quickWindow->contentItem();
                break;
            }
        }
    }
    if (!host || !windowRenders(host))
        return true; // painted without the renders; what needs one is named as left out
    // An invisible holder (opacity 0: the page stays visible to its own items, the window
    // shows nothing of it) in the host's window, owned by the host.
    auto *holder = new QQuickItem(host);
    holder->setParentItem(host);
    holder->setOpacity(0);
    holder->setZ(-1e9);
    holder->setSize(page->size());
    job->holder = holder;
    // The former place is noted before the move for releasePage(). The following sibling is part
    // of it, because setParentItem() alone would put the page back as the last child.
    job->formerParent = page->parentItem();
    if (QQuickItem *parent = page->parentItem()) {
        const QList<QQuickItem *> siblings = parent->childItems();
        const int at = siblings.indexOf(page);
        if (at >= 0 && at + 1 < siblings.size())
            job->nextSibling = siblings.at(at + 1);
    }
    job->formerPosition = page->position();
    job->formerScale = page->scale();
    page->setParentItem(holder);
    page->setPosition(QPointF(0, 0));
    page->setScale(1.0);
    return true;
}

// Undoes what preparePage() did and clears the page's state. It resets what it has handled, so a
// second call, as finish() makes after the last page, finds nothing to put back.
void ZPageExporter::releasePage()
{
    Job *job = m_job.get();
    if (!job)
        return;
    for (const auto &entry : qAsConst(job->partialPainters)) {
        if (entry.first && entry.second)
            ZPartialRender::of(entry.first)->beginFullRender();
    }
    job->partialPainters.clear();
    QQuickItem *page = job->page.data();
    if (job->holder) {
        // If something else took the page out of the holder in the meantime, its new place is left
        // alone.
        if (page && page->parentItem() == job->holder) {
            page->setParentItem(job->formerParent);
            // stackBefore() needs both items under one parent. When the sibling is gone or has
            // moved, the page stays last.
            if (job->formerParent && job->nextSibling &&
                job->nextSibling->parentItem() == job->formerParent)
                page->stackBefore(job->nextSibling);
            page->setPosition(job->formerPosition);
            page->setScale(job->formerScale);
        }
        // Deleted only after the page has left it. A host that was destroyed took the holder
        // along, and then the test above has already failed.
        delete job->holder.data();
    }
    job->holder = nullptr;
    job->formerParent = nullptr;
    job->nextSibling = nullptr;
    job->page = nullptr;
    job->rasters.clear();
    job->picture = QImage();
}

// Requests an image of each item without a drawing equivalent. Without a rendering window nothing
// is requested, and paintContent() names those items as left out.
void ZPageExporter::startGrabs()
{
    Job *job = m_job.get();
    QQuickItem *page = job->page.data();
    if (!page || !windowRenders(page))
        return;
    const double scale = job->dpi / job->documentDpi;
    const QList<QQuickItem *> items = rasterItems(page, &job->hidden);
    job->hiddenKnown = true;
    for (QQuickItem *item : items) {
        // The item's size on the page, at the export's resolution.
        bool ok = true;
        const QTransform toPage = item->itemTransform(page, &ok);
        // The root of the determinant is the item's mean scale on the page: twice the size both
        // ways gives 4, hence 2. At 192 dpi in a 96 dpi document, such an item of 100 by 50 is
        // grabbed at 400 by 200.
        const double itemScale = ok ? std::sqrt(std::abs(toPage.determinant())) : 1.0;
        QSizeF target = item->size() * itemScale * scale;
        // Shrinks a large render in proportion. It is stretched back over the item's box when
        // painted, so it loses sharpness but not size.
        if (target.width() > kMaxRasterSide || target.height() > kMaxRasterSide)
            target.scale(kMaxRasterSide, kMaxRasterSide, Qt::KeepAspectRatio);
        const QSize size(qMax(1, qCeil(target.width())), qMax(1, qCeil(target.height())));
        QSharedPointer<QQuickItemGrabResult> result = item->grabToImage(size);
        // A grab can be refused; the item then has no raster and is named as left out.
        if (!result)
            continue;
        ++job->pendingGrabs;
        // The result object has to live until it sends ready(), and this list keeps it.
        job->grabs.append(result);
        // Keeps the image of an item destroyed meanwhile out of the table, where a new item at the
        // same address could pick it up.
        const QPointer<QQuickItem> guard(item);
        QQuickItemGrabResult *raw = result.data();
        connect(raw, &QQuickItemGrabResult::ready, this, [this, raw, guard, item] {
            Job *current = m_job.get();
            if (!current)
                return;
            if (guard)
                current->rasters.insert(item, raw->image());
            --current->pendingGrabs;
            if (current->pendingGrabs == 0 && current->phase == Job::WaitGrabs)
                schedule();
        });
    }
    // Grabs are carried out when the window draws a frame, and an idle window draws none by
    // itself.
    if (job->pendingGrabs > 0)
        page->window()->update();
}

// Paints the current page, or one tile of it, into its output. False means that finish() has
// already run and destroyed the Job.
bool ZPageExporter::paintCurrent()
{
    Job *job = m_job.get();
    QQuickItem *page = job->page.data();
    const int number = job->numbers.at(job->index);
    const QSizeF pageSize = page->size();
    // The set by which the grabs were chosen, so that painting and grabbing agree on what is
    // hidden.
    const QSet<const QQuickItem *> *hidden = job->hiddenKnown ? &job->hidden : nullptr;
    QStringList leftOut;

    if (job->format == Pdf) {
        // The page's physical size: its pixels at the document's resolution, in points.
        const QSizeF points = pageSize * (72.0 / job->documentDpi);
        // A page 960 pixels wide at 96 dpi is 720 points wide. The size is set before begin() or
        // newPage() starts the page it is for, so pages may differ in size.
        if (!job->pdfPainter) {
            job->pdf->setPageSize(points);
            job->pdfPainter = std::make_unique<QPainter>();
            if (!job->pdfPainter->begin(job->pdf.get())) {
                finish(false, QStringLiteral("无法写入“%1”").arg(job->path));
                return false;
            }
        } else {
            job->pdf->setPageSize(points);
            if (!job->pdf->newPage()) {
                finish(false, QStringLiteral("无法写入“%1”").arg(job->path));
                return false;
            }
        }
        QPainter *painter = job->pdfPainter.get();
        painter->save();
        // From page pixels to device units: a document of 192 dpi is drawn at half scale. The
        // export's dpi does not change the page size here, only how finely pictures and grabs are
        // rendered.
        const double scale = 96.0 / job->documentDpi;
        painter->scale(scale, scale);
        paintPage(painter, page, job->rasters, &leftOut, hidden, job->dpi / 96.0);
        painter->restore();
    } else if (job->format == Svg) {
        ZSafeFile *file = job->files.at(job->index).get();
        // One SVG unit is one page pixel, rounded to whole units and at least 1.
        const QSize size(qMax(1, qRound(pageSize.width())), qMax(1, qRound(pageSize.height())));
        QSvgGenerator generator;
        generator.setOutputDevice(file);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setResolution(96);
        generator.setTitle(pageText(number));
        QPainter painter;
        if (!painter.begin(&generator)) {
            finish(false, QStringLiteral("无法写入“%1”").arg(file->fileName()));
            return false;
        }
        paintPage(&painter, page, job->rasters, &leftOut, hidden, job->dpi / 96.0);
        // The generator writes the document out when its painter ends; Commit asks the file later
        // whether that failed.
        painter.end();
    } else {
        const double scale = job->dpi / job->documentDpi;
        if (job->tiles == 0) {
            job->pixels = pixelSize(pageSize, job->dpi, job->documentDpi);
            const qint64 count = qint64(job->pixels.width()) * job->pixels.height();
            // Without alpha a pixel takes 3 bytes instead of 4, which limits the memory of very
            // large pictures; the page then lies on white. JPEG has no alpha in any case.
            const bool opaque = job->format == Jpeg || count > kOpaqueAbovePixels;
            job->picture = QImage(
                job->pixels, opaque ? QImage::Format_RGB888 : QImage::Format_ARGB32_Premultiplied);
            if (job->picture.isNull()) {
                finish(false,
                       QStringLiteral("内存不足，无法输出 %1 × %2 像素的图片")
                           .arg(job->pixels.width())
                           .arg(job->pixels.height()));
                return false;
            }
            job->picture.fill(opaque ? Qt::white : Qt::transparent);
            // Rounds up: a picture one pixel wider than a tile gets two columns, the second one
            // pixel wide.
            const int columns = (job->pixels.width() + kTileSide - 1) / kTileSide;
            const int rows = (job->pixels.height() + kTileSide - 1) / kTileSide;
            job->tiles = columns * rows;
            job->tile = 0;
        }
        const int columns = (job->pixels.width() + kTileSide - 1) / kTileSide;
        // Tiles run row by row: with 3 columns, tile 4 is column 1 of row 1, both counted from 0.
        const int column = job->tile % columns;
        const int row = job->tile / columns;
        const QRect area(column * kTileSide, row * kTileSide,
                         qMin(kTileSide, job->pixels.width() - column * kTileSide),
                         qMin(kTileSide, job->pixels.height() - row * kTileSide));
        const bool opaque = job->picture.format() == QImage::Format_RGB888;
        QImage tile(area.size(), QImage::Format_ARGB32_Premultiplied);
        tile.fill(opaque ? Qt::white : Qt::transparent);
        {
            QPainter painter(&tile);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
            // Set before the scale, so the shift counts in output pixels: a page point p lands at
            // p * scale minus the tile's corner.
            painter.translate(-area.topLeft());
            painter.scale(scale, scale);
            // The whole page is walked for each tile, so the names of items left out are taken
            // from the first one only.
            paintPage(&painter, page, job->rasters, job->tile == 0 ? &leftOut : nullptr, hidden);
        }
        const QImage rows = opaque ? tile.convertToFormat(QImage::Format_RGB888) : tile;
        // Bytes per pixel of the format that tile and picture share. Lines are copied one by one,
        // since those of the picture are longer and may be padded.
        const int depth = opaque ? 3 : 4;
        for (int y = 0; y < area.height(); ++y)
            memcpy(job->picture.scanLine(area.y() + y) + area.x() * depth, rows.constScanLine(y),
                   size_t(area.width()) * depth);
        ++job->tile;
        // Tile 5 of 10 on the first of two pages gives 50 / 3, so 16 percent.
        const int done = job->index * 100 + job->tile * 100 / job->tiles;
        setProgress(done / (job->pages.size() + 1));
        if (job->tile == job->tiles) {
            // Dots per metre from dots per inch: 96 dpi is stored as 3780.
            const int dotsPerMeter = qRound(job->dpi / 0.0254);
            job->picture.setDotsPerMeterX(dotsPerMeter);
            job->picture.setDotsPerMeterY(dotsPerMeter);
            ZSafeFile *file = job->files.at(job->index).get();
            const QByteArray format = writerFormat(job->format, job->path);
            QImageWriter writer(file, format);
            writer.setQuality(imageWriteQuality(QString::fromLatin1(format)));
            // The file's own failure names the cause (a full disk); the writer's text is only
            // "Unknown error" then.
            if (!writer.write(job->picture) || file->failed()) {
                finish(false,
                       QStringLiteral("无法写入“%1”：%2")
                           .arg(file->fileName(),
                                file->failed() ? file->reason() : writerFailure(writer)));
                return false;
            }
            // Frees the memory as soon as the file is written; the tile counts stay, so step()
            // sees that the page is done.
            job->picture = QImage();
        }
    }
    for (const QString &item : qAsConst(leftOut))
        job->leftOut.append(QStringLiteral("%1的“%2”").arg(pageText(number), item));
    return true;
}

// Ends the export either way. The Job is gone and m_running is false before finished() goes out,
// so a handler may call start() again at once.
void ZPageExporter::finish(bool ok, const QString &message)
{
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    releasePage();
    // Files not committed (a failure, a cancel) are discarded with the job.
    m_job.reset();
    m_running = false;
    if (!ok) {
        qWarning().noquote() << "export failed:" << message;
        setProgress(0);
    }
    emit finished(ok, message);
}

// Paints a page through any painter, with the images for its Raster items supplied by the caller.
// The page is placed by the painter's current transform, and the painter's state is put back at
// the end.
void ZPageExporter::paintPage(QPainter *painter, QQuickItem *page,
                              const QHash<const QQuickItem *, QImage> &rasters,
                              QStringList *leftOut, const QSet<const QQuickItem *> *hidden,
                              double pictureScale)
{
    if (!painter || !page)
        return;
    PaintContext context;
    context.page = page;
    // A scale that is not finite and positive counts as 1; 1000 is the most that is used.
    context.pictureScale =
        std::isfinite(pictureScale) && pictureScale > 0 ? std::min(pictureScale, 1000.0) : 1.0;
    // Taken once here, because paintItem() replaces the painter's transform for each item.
    context.base = painter->transform();
    context.rasters = &rasters;
    context.leftOut = leftOut;
    if (hidden)
        context.hidden = *hidden;
    else
        collectHiddenSources(page, context.hidden);
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    paintItem(painter, context, page, 1.0);
    painter->restore();
}

// The items paintPage() paints from rasters, in paint order. The hidden set handed out is the one
// the choice was based on and can be passed on to paintPage(); for a null page it is left
// untouched.
QList<QQuickItem *> ZPageExporter::rasterItems(QQuickItem *page, QSet<const QQuickItem *> *hidden)
{
    QList<QQuickItem *> items;
    if (!page)
        return items;
    QSet<const QQuickItem *> found;
    collectHiddenSources(page, found);
    collectRasters(page, page, found, items);
    if (hidden)
        *hidden = found;
    return items;
}

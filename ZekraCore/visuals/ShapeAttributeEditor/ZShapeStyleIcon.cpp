/*
 * Turns a style source into a painted thumbnail. setSource() sorts the object into a template or a
 * shape and listens to its change signals, which only ask for a repaint. paint() takes the
 * template's style, or collects the shape's current style into a private template, then picks a
 * path and hands both to paintShapeStyleTemplate(); a line with arrow heads is painted separately.
 * renderToImage() runs the same steps on a temporary item outside any scene.
 */
#include "visuals/ShapeAttributeEditor/ZShapeStyleIcon.h"

#include "document/ZDesignSelection.h"
#include "document/ZSymbol.h"
#include "document/geometry/ZLineArrow.h"
#include "document/storage/ZValueString.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZShapeStyleData.h"
#include "visuals/ZStylePainting.h"
#include "visuals/ZStyleShape.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <memory>

namespace {

// Moves path into the unit square of its bounding box (an extent of 0 leaves that coordinate
// as it is) and from there into rect.
QPainterPath fitPath(QPainterPath path, const QRectF &rect)
{
    // Taken once, before any point moves, so all elements are scaled by the same box. With a box
    // from x = 10 to 30, a point at 15 becomes 0.25, and a rect at 100 with width 40 puts it at
    // 110.
    const QRectF box = path.boundingRect();
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        double x = e.x;
        double y = e.y;
        if (box.width() != 0)
            x = (x - box.left()) / box.width();
        if (box.height() != 0)
            y = (y - box.top()) / box.height();
        path.setElementPositionAt(i, rect.x() + rect.width() * x, rect.y() + rect.height() * y);
    }
    return path;
}

QPainterPath roundedRect(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, 0.2 * rect.width(), 0.2 * rect.height());
    return path;
}

} // namespace

ZShapeStyleIcon::ZShapeStyleIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

ZShapeStyleIcon::~ZShapeStyleIcon() = default;

QObject *ZShapeStyleIcon::source() const
{
    if (m_sourceTemplate)
        return m_sourceTemplate.data();
    return m_sourceShape.data();
}

void ZShapeStyleIcon::setSource(QObject *source)
{
    // The connections of the former source go first, or it would still trigger repaints.
    for (const QMetaObject::Connection &c : qAsConst(m_connections))
        disconnect(c);
    m_connections.clear();
    auto *style = qobject_cast<ZShapeStyleData *>(source);
    m_sourceTemplate = style ? source : nullptr;
    m_sourceStyle = style;
    m_sourceShape = qobject_cast<ZStyleShape *>(source);
    if (style) {
        m_connections << style->connectChanged(this, [this] { updateContent(); });
    } else if (auto *shape = qobject_cast<ZStyleShape *>(m_sourceShape.data())) {
        m_connections << connect(shape, &ZStyleShape::strokeChanged, this,
                                 &ZShapeStyleIcon::updateContent);
        m_connections << connect(shape, &ZStyleShape::fillChanged, this,
                                 &ZShapeStyleIcon::updateContent);
        m_connections << connect(shape, &ZStyleShape::penBrushChanged, this,
                                 &ZShapeStyleIcon::updateContent);
        m_connections << connect(shape, &ZStyleShape::usePenBrushChanged, this,
                                 &ZShapeStyleIcon::updateContent);
    }
    update();
    emit sourceChanged();
}

void ZShapeStyleIcon::setPathStr(const QString &pathStr)
{
    if (pathStr == m_pathStr)
        return;
    m_pathStr = pathStr;
    update();
    emit pathStrChanged();
}

void ZShapeStyleIcon::updateContent()
{
    update();
}

void ZShapeStyleIcon::paint(QPainter *painter)
{
    const ZShapeStyleData *style = sourceStyle();
    auto *shape = qobject_cast<ZStyleShape *>(m_sourceShape.data());
    if (!style && shape) {
        if (!m_privateTemplate)
            m_privateTemplate = std::make_unique<ZShapeStyleData>();
        // The private template is refilled at each paint, so it shows the shape's style as of that
        // moment.
        m_privateTemplate->collectFromShape(shape);
        style = m_privateTemplate.get();
    }
    // The canvas height and the final scale divide by these sizes.
    if (!style || width() <= 0 || height() <= 0)
        return;

    const bool penBrush = style->usePenBrush();
    // A brush-stroke style is laid out on a canvas 256 units wide with the item's proportions and
    // scaled to the item at the end: an item 128 wide gets a scale of 0.5. Other styles are laid
    // out in item units, at a scale of 1.
    const double canvasW = penBrush ? 256.0 : width();
    const double canvasH = penBrush ? height() * 256.0 / width() : height();
    // A stroke lies half outside its path, so half the pen width is kept free. A pen of 4 on an
    // item of 100 by 60 gives m = 2 and a frame at (2, 2) of 96 by 56.
    const double m = penBrush ? canvasW / 4 : style->pen().widthF() / 2;
    const QRectF frame { double(int(m)), double(int(m)), double(int(canvasW - 2 * m)),
                         double(int(canvasH - 2 * m)) };
    // As high as the frame and centred across it, so that a letter or a given path is not
    // stretched to the item's width. For the frame of 96 by 56 above it runs from x = 22 to 78.
    const QRectF square(frame.center().x() - frame.height() / 2, frame.top(), frame.height(),
                        frame.height());

    QPainterPath path;
    if (!m_pathStr.isEmpty()) {
        path = fitPath(zss::painterPathFromBase64(m_pathStr), square);
    } else {
        ZDesignSelection *designer = ZDesignSelection::installed();
        const QList<ZSymbol *> selection =
            designer ? designer->symbolSelection() : QList<ZSymbol *>();
        if (selection.isEmpty() || !selection.first()) {
            path = roundedRect(frame);
        } else if (auto *shape = qobject_cast<ZStyleShape *>(selection.first()->visual())) {
            // Text is tested before the arrow heads, so a text shape shows the letter even for a
            // style that has them.
            if (auto *text = qobject_cast<ZShapeText *>(shape->geometry())) {
                QPainterPath letter;
                letter.addText(0, 0, text->font(), QStringLiteral("A"));
                // addText() puts the baseline at y = 0, which leaves the letter above the origin;
                // fitting it moves it into view.
                path = fitPath(letter, square);
            } else if (!penBrush && style->lineArrow() &&
                       (style->lineArrow()->beginType() > 0 || style->lineArrow()->endType() > 0)) {
                // This paints at its own scale and returns before the canvas scale below. Pen
                // brush styles are kept out of this branch.
                paintLineWithArrows(painter, style);
                return;
            } else if (!penBrush && style->brush().style() == Qt::NoBrush) {
                // The ends are pulled in by m once more, to leave room for the stroke's ends. In
                // the example frame the line runs from (4, 56) to (96, 4).
                path.moveTo(frame.left() + m, frame.bottom() - m);
                path.lineTo(frame.right() - m, frame.top() + m);
            } else {
                path = roundedRect(frame);
            }
        }
    }

    painter->save();
    painter->scale(width() / canvasW, height() / canvasH);
    paintShapeStyleTemplate(style, painter, path);
    painter->restore();
}

const ZShapeStyleData *ZShapeStyleIcon::sourceStyle() const
{
    // m_sourceStyle is a plain pointer that is not reset when the template dies; only the guarded
    // pointer beside it tells whether it may still be used.
    return m_sourceTemplate ? m_sourceStyle : nullptr;
}

void ZShapeStyleIcon::paintLineWithArrows(QPainter *painter, const ZShapeStyleData *style)
{
    QPen pen = style->pen();
    // Limits thick pens on small icons: at most 6 below a width of 150, at most 12 from there to
    // below 300. The pen is a local copy, so the style keeps its width.
    if (pen.widthF() > 6 && width() < 150)
        pen.setWidthF(6);
    else if (pen.widthF() > 12 && width() < 300)
        pen.setWidthF(12);
    const double w = pen.widthF();
    // Laid out at twice the item's size. For a pen of 4 on an item of 150 by 40 the line runs from
    // (18, 62) to (282, 18), which the scale of 0.5 turns into (9, 31) to (141, 9).
    const QRectF rect =
        QRectF(int(2 * w), int(2 * w), int(2 * width() - 4 * w), int(2 * height() - 4 * w))
            .adjusted(10, 10, -10, -10);
    QPainterPath line;
    line.moveTo(rect.bottomLeft());
    line.lineTo(rect.topRight());
    ZLineArrow arrow(*style->lineArrow(), nullptr);
    QPainterPath outline;
    arrow.drawArrows(pen, line, &outline);
    painter->save();
    painter->setTransform(QTransform::fromScale(0.5, 0.5));
    painter->setPen(Qt::NoPen);
    painter->fillPath(outline, style->penBackground());
    painter->fillPath(outline, pen.brush());
    painter->restore();
}

void ZShapeStyleIcon::renderToImage(QImage &image, QObject *source)
{
    if (image.isNull())
        return;
    auto icon = std::make_unique<ZShapeStyleIcon>();
    // The size has to be set before paint(), which draws nothing at zero width or height.
    icon->setSize(QSizeF(image.width(), image.height()));
    icon->setSource(source);
    // The image is not cleared here, so its former content stays wherever the preview does not
    // paint.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    icon->paint(&painter);
}

/*
 * Paints one region map fitted into a Quick item. A property write stores the value, signals and
 * asks for a repaint; the file is read when paint() or regionMap() goes through the cache, which
 * rereads it when its path, time or size changes and refits it when the item's size changes.
 * regionMapProblem() stands apart: it reads the file afresh and leaves the cache alone.
 */
#include "geo/zchart/ZMapChartPreview.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace {

// The grey and white chequerboard shown under what may be transparent, in cells of 5 pixels.
// An image, not a pixmap: items paint on the scene graph's render thread.
const QImage &chequerboard()
{
    static const QImage tile = [] {
        constexpr int cell = 5;
        QImage image(2 * cell, 2 * cell, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Grey goes on one diagonal of the 10 by 10 tile, so repeated tiles join without a seam.
        painter.fillRect(0, 0, cell, cell, QColor(0xcc, 0xcc, 0xcc));
        painter.fillRect(cell, cell, cell, cell, QColor(0xcc, 0xcc, 0xcc));
        return image;
    }();
    return tile;
}

} // namespace

ZMapChartPreview::ZMapChartPreview(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setFlag(ItemHasContents, true);
}

ZMapChartPreview::~ZMapChartPreview() = default;

void ZMapChartPreview::setSource(const QUrl &source)
{
    m_source = source;
    emit sourceChanged();
    update();
}

QVariantList ZMapChartPreview::palette() const
{
    return regionPaletteToList(m_palette);
}

void ZMapChartPreview::setPalette(const QVariantList &palette)
{
    m_palette = regionPaletteFromList(palette);
    emit paletteChanged();
    update();
}

void ZMapChartPreview::setStrokeColor(const QColor &color)
{
    m_strokeColor = color;
    emit strokeColorChanged();
    update();
}

void ZMapChartPreview::setStrokeWidth(int width)
{
    m_strokeWidth = width;
    emit strokeWidthChanged();
    update();
}

void ZMapChartPreview::setShowName(bool show)
{
    m_showName = show;
    emit showNameChanged();
    update();
}

const ZRegionMap &ZMapChartPreview::regionMap()
{
    // A URL that is not a local file gives an empty path and so an empty map. The reference points
    // into the cache, whose content a later call may replace.
    return m_regions.map(m_source.toLocalFile(), width(), height(), kMargin);
}

QString ZMapChartPreview::regionMapProblem(const QUrl &url) const
{
    // The :: selects the free function; without it the name would find this member.
    return ::regionMapProblem(url.toLocalFile());
}

void ZMapChartPreview::paint(QPainter *painter)
{
    const ZRegionMap &regions = regionMap();
    painter->save();
    painter->setPen(QPen(Qt::gray, 1.0, Qt::SolidLine));
    painter->setBrush(QBrush(chequerboard()));
    // One pixel less keeps the right and bottom lines inside: an item 100 wide is framed from 0 to
    // 99.
    painter->drawRect(0, 0, int(width() - 1), int(height() - 1));

    // Switched on after the frame, which is drawn without smoothing.
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_strokeWidth > 0)
        painter->setPen(QPen(m_strokeColor, m_strokeWidth, Qt::SolidLine));
    else
        painter->setPen(Qt::NoPen);
    int n = 0;
    for (const QPainterPath &outline : regions) {
        painter->setBrush(regionFill(m_palette, n++));
        painter->drawPath(outline);
    }
    if (m_showName)
        drawRegionNames(painter, regions, Qt::black);
    painter->restore();
}

void ZMapChartPreview::classBegin() { }

void ZMapChartPreview::componentComplete()
{
    update();
}

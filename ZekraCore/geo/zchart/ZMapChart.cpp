#include "geo/zchart/ZMapChart.h"

#include "geo/zchart/ZChartCanvas.h"
#include "geo/zchart/ZChartView.h"

#include <QDebug>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <limits>

namespace {

// The outline of the region named name; null when the map has no such region or its outline is
// empty, which leaves it no place for a colour, a dot or a chart.
const QPainterPath *findRegion(const ZRegionMap &regions, const QString &name)
{
    const auto region = regions.constFind(name);
    return region == regions.constEnd() || region.value().isEmpty() ? nullptr : &region.value();
}

} // namespace

ZMapChart::ZMapChart(QObject *parent) : ZChartStyle(parent) { }

ZMapChart::~ZMapChart() = default;

QVariantMap ZMapChart::mapStyle() const
{
    QVariantMap style;
    for (auto it = m_styles.constBegin(); it != m_styles.constEnd(); ++it)
        style.insert(it.key(), it.value() == -1 ? QVariant() : QVariant(it.value()));
    return style;
}

void ZMapChart::setMapStyle(const QVariantMap &style)
{
    m_styles.clear();
    for (auto it = style.constBegin(); it != style.constEnd(); ++it) {
        bool ok = false;
        const int kind = it.value().isNull() ? -1 : it.value().toInt(&ok);
        m_styles.insert(it.key(), ok ? kind : -1);
    }
    emit mapStyleChanged();
    updateView();
}

void ZMapChart::setMapSource(const QUrl &source)
{
    m_mapSource = source;
    emit mapSourceChanged();
    updateView();
}

QVariantList ZMapChart::palette() const
{
    return regionPaletteToList(m_palette);
}

void ZMapChart::setPalette(const QVariantList &palette)
{
    m_palette = regionPaletteFromList(palette);
    emit paletteChanged();
    updateView();
}

void ZMapChart::setStrokeColor(const QColor &color)
{
    m_strokeColor = color;
    emit strokeColorChanged();
    updateView();
}

void ZMapChart::setStrokeWidth(int width)
{
    m_strokeWidth = width;
    emit strokeWidthChanged();
    updateView();
}

void ZMapChart::setShowName(bool show)
{
    m_showName = show;
    emit showNameChanged();
    updateView();
}

QVector<int> ZMapChart::columnsOfKind(int kind) const
{
    if (!view())
        return QVector<int>();
    return ::columnsOfKind(view()->colNames(), m_styles, kind);
}

const ZRegionMap &ZMapChart::regionMap()
{
    ZChartView *chartView = view();
    if (!chartView)
        return m_regions.map(QString(), 0, 0, 0);
    return m_regions.map(m_mapSource.toLocalFile(), chartView->width(), chartView->height(),
                         chartView->chartMargin());
}

QVector<double> ZMapChart::rowValues(int row, const QVector<int> &columns) const
{
    QVector<double> values;
    for (int column : columns)
        values << view()->getData(row, column);
    return values;
}

double ZMapChart::columnMaximum(int column, double floor) const
{
    double maximum = floor;
    for (int row = 0; row < view()->rowCount(); ++row)
        maximum = qMax(maximum, view()->getData(row, column));
    return maximum;
}

double ZMapChart::rowTotal(int row, const QVector<int> &columns) const
{
    double total = 0;
    for (int column : columns) {
        const double value = view()->getData(row, column);
        if (std::isfinite(value) && value > 0)
            total += value;
    }
    return total;
}

double ZMapChart::largestRowTotal(const QVector<int> &columns) const
{
    double largest = 0;
    for (int row = 0; row < view()->rowCount(); ++row)
        largest = qMax(largest, rowTotal(row, columns));
    return largest;
}

QVector<ZMapChart::MiniBar> ZMapChart::miniBars(int row, const QPointF &centre) const
{
    const QVector<int> columns = columnsOfKind(MS_Bar);
    QVector<double> maxima;
    for (int column : columns)
        maxima << columnMaximum(column, 0);
    return miniBars(row, centre, columns, maxima);
}

QVector<ZMapChart::MiniBar> ZMapChart::miniBars(int row, const QPointF &centre,
                                                const QVector<int> &columns,
                                                const QVector<double> &maxima) const
{
    QVector<MiniBar> bars;
    if (columns.isEmpty())
        return bars;
    // Each bar stands in the middle four fifths of its share of the chart's width, on the
    // chart's bottom edge; a full-height bar reaches its top edge. Every column has its own
    // scale from 0 to its largest value over all rows.
    const double size = kMiniChartSize;
    const double slot = size / columns.size();
    const double left = centre.x() - size / 2;
    const double bottom = centre.y() + size / 2;
    for (int i = 0; i < columns.size(); ++i) {
        const double share = view()->getData(row, columns.at(i)) / maxima.at(i);
        const double height = std::isfinite(share) ? qBound(0.0, share, 1.0) * size : 0.0;
        if (!(height > 0))
            continue;
        const QRectF rect(left + slot * i + slot * 0.1, bottom - height, slot * 0.8, height);
        bars.append({ rect, paletteColor(i) });
    }
    return bars;
}

ZMapChart::MiniPie ZMapChart::miniPie(int row, const QPointF &centre) const
{
    const QVector<int> columns = columnsOfKind(MS_Pie);
    return miniPie(row, centre, columns, largestRowTotal(columns));
}

ZMapChart::MiniPie ZMapChart::miniPie(int row, const QPointF &centre, const QVector<int> &columns,
                                      double largestTotal) const
{
    MiniPie pie;
    pie.centre = centre;
    if (columns.isEmpty())
        return pie;
    const double total = rowTotal(row, columns);
    if (!(total > 0) || !(largestTotal > 0))
        return pie;
    // The pie's area, not its radius, follows the total, as the eye compares areas: the radius
    // is kept unrounded so the area is exact. Totals that overflow to infinity count as the
    // largest.
    const double share = total / largestTotal;
    const double area = std::isfinite(share) ? qBound(0.0, share, 1.0) : 1.0;
    pie.radius = kMiniPieRadius * std::sqrt(area);
    double start = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const double value = view()->getData(row, columns.at(i));
        if (!std::isfinite(value) || !(value > 0))
            continue;
        const double span = std::isfinite(total) ? value / total * 360.0 : 0.0;
        if (!(span > 0))
            continue;
        pie.sectors.append({ start, span, paletteColor(i) });
        start += span;
    }
    return pie;
}

QPainterPath ZMapChart::MiniPie::sectorPath(int i) const
{
    QPainterPath path;
    const MiniSector &sector = sectors.at(i);
    const QRectF disc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    if (sector.span >= 360.0 - 1e-9) {
        path.addEllipse(disc);
        return path;
    }
    // Painter path angles run counter-clockwise from 3 o'clock.
    path.moveTo(centre);
    path.arcTo(disc, 90.0 - sector.start, -sector.span);
    path.closeSubpath();
    return path;
}

QColor ZMapChart::miniChartOutline(const QColor &fill)
{
    return ZChart::readableOn(fill) == QColor(Qt::black) ? QColor(0x30, 0x30, 0x30)
                                                         : QColor(Qt::white);
}

void ZMapChart::drawMiniBars(QPainter *painter, const QVector<MiniBar> &bars)
{
    for (const MiniBar &bar : bars) {
        // The outline is stroked twice as wide and half covered by the fill.
        painter->setPen(QPen(miniChartOutline(bar.color), 2 * kMiniOutlineWidth, Qt::SolidLine,
                             Qt::SquareCap, Qt::MiterJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(bar.rect);
        painter->fillRect(bar.rect, bar.color);
    }
}

void ZMapChart::drawMiniPie(QPainter *painter, const MiniPie &pie)
{
    if (pie.isEmpty())
        return;
    // One outline around the whole pie in the colour that stands out from most of its sectors:
    // dark when the largest sector is pale.
    int largest = 0;
    for (int i = 1; i < pie.sectors.size(); ++i) {
        if (pie.sectors.at(i).span > pie.sectors.at(largest).span)
            largest = i;
    }
    painter->setPen(QPen(miniChartOutline(pie.sectors.at(largest).color), 2 * kMiniOutlineWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(pie.centre, pie.radius, pie.radius);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < pie.sectors.size(); ++i)
        painter->fillPath(pie.sectorPath(i), pie.sectors.at(i).color);
}

void ZMapChart::draw(QPainter *painter)
{
    ZChartView *chartView = view();
    if (!chartView)
        return;
    const ZRegionMap &regions = regionMap();
    if (regions.isEmpty())
        return;
    const QStringList rows = chartView->rowNames();
    const QVector<QColor> &dataPalette = chartView->palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // Colour layer: the colour columns in order, a later one over an earlier one; without one,
    // the regions take the map's own palette in name order.
    const QVector<int> colorColumns = columnsOfKind(MS_Color);
    if (!colorColumns.isEmpty()) {
        QVector<double> maxima;
        for (int column : colorColumns)
            maxima << columnMaximum(column, std::numeric_limits<double>::lowest());
        for (int row = 0; row < rows.size(); ++row) {
            const QPainterPath *region = findRegion(regions, rows.at(row));
            if (!region)
                continue;
            for (int i = 0; i < colorColumns.size(); ++i) {
                const double value = chartView->getData(row, colorColumns.at(i));
                painter->fillPath(*region, colourRamp(dataPalette, 0, maxima.at(i), value));
            }
        }
    } else {
        int n = 0;
        for (const QPainterPath &outline : regions)
            painter->fillPath(outline, regionFill(m_palette, n++));
    }
    if (m_strokeWidth > 0) {
        painter->setPen(QPen(m_strokeColor, m_strokeWidth, Qt::SolidLine));
        painter->setBrush(Qt::NoBrush);
        for (const QPainterPath &outline : regions)
            painter->drawPath(outline);
    }

    // Symbol layer: a dot on each region per symbol column.
    painter->setPen(Qt::NoPen);
    for (int column : columnsOfKind(MS_Symbol)) {
        const double maximum = columnMaximum(column, 0);
        for (int row = 0; row < rows.size(); ++row) {
            const QPainterPath *region = findRegion(regions, rows.at(row));
            if (!region)
                continue;
            painter->setBrush(colourRamp(dataPalette, 0, maximum, chartView->getData(row, column)));
            painter->drawEllipse(region->boundingRect().center(), kSymbolRadius, kSymbolRadius);
        }
    }

    // Small bar charts, then small pie charts, centred on their regions and drawn as shapes.
    // The scales they share over all rows are found once.
    const QVector<int> barColumns = columnsOfKind(MS_Bar);
    if (!barColumns.isEmpty()) {
        QVector<double> maxima;
        for (int column : barColumns)
            maxima << columnMaximum(column, 0);
        for (int row = 0; row < rows.size(); ++row) {
            if (const QPainterPath *region = findRegion(regions, rows.at(row)))
                drawMiniBars(painter,
                             miniBars(row, region->boundingRect().center(), barColumns, maxima));
        }
    }
    const QVector<int> pieColumns = columnsOfKind(MS_Pie);
    if (!pieColumns.isEmpty()) {
        const double largestTotal = largestRowTotal(pieColumns);
        for (int row = 0; row < rows.size(); ++row) {
            if (const QPainterPath *region = findRegion(regions, rows.at(row)))
                drawMiniPie(
                    painter,
                    miniPie(row, region->boundingRect().center(), pieColumns, largestTotal));
        }
    }

    if (m_showName)
        drawRegionNames(painter, regions, Qt::black);
    painter->restore();
}

void ZMapChart::hoverMoveEvent(QHoverEvent *)
{
    qDebug() << "hover move event";
}

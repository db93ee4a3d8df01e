#include "geo/zchart/ZMapChart.h"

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
    QVariantList list;
    for (const QColor &color : m_palette)
        list << color;
    return list;
}

void ZMapChart::setPalette(const QVariantList &palette)
{
    m_palette.clear();
    for (const QVariant &color : palette)
        m_palette << color.value<QColor>();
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

QVector<ZChart::Color> ZMapChart::miniChartColors(int count) const
{
    QVector<ZChart::Color> colors;
    for (int i = 0; i < count; ++i)
        colors << chartColor(i);
    return colors;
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

std::unique_ptr<ZChart::XYChart> ZMapChart::miniBarChart(int row) const
{
    const QVector<int> columns = columnsOfKind(MS_Bar);
    QVector<double> maxima;
    for (int column : columns)
        maxima << columnMaximum(column, 0);
    return miniBarChart(row, columns, maxima);
}

std::unique_ptr<ZChart::XYChart> ZMapChart::miniBarChart(int row, const QVector<int> &columns,
                                                         const QVector<double> &maxima) const
{
    if (columns.isEmpty())
        return nullptr;
    // Every column has its own axis from 0 to its largest value over all rows; on a shared axis
    // of 0 to 1 each bar is its value's share of that largest value.
    QVector<double> shares;
    for (int i = 0; i < columns.size(); ++i) {
        const double share = view()->getData(row, columns.at(i)) / maxima.at(i);
        shares << (std::isfinite(share) ? qBound(0.0, share, 1.0) : 0.0);
    }
    auto chart = std::make_unique<ZChart::XYChart>(kMiniChartSize, kMiniChartSize,
                                                   ZChart::Transparent, ZChart::Transparent);
    chart->setPlotArea(0, 0, kMiniChartSize, kMiniChartSize, ZChart::Transparent,
                       ZChart::Transparent, ZChart::Transparent, ZChart::Transparent,
                       ZChart::Transparent);
    // A small chart on the map shows its bars only: no axis lines and no axis labels.
    chart->xAxis()->setColors(ZChart::Transparent);
    chart->yAxis()->setColors(ZChart::Transparent);
    chart->yAxis()->setLinearScale(0, 1);
    chart->addBarLayer(shares, miniChartColors(columns.size()), QStringList(), 0);
    return chart;
}

std::unique_ptr<ZChart::PieChart> ZMapChart::miniPieChart(int row) const
{
    const QVector<int> columns = columnsOfKind(MS_Pie);
    return miniPieChart(row, columns, largestRowTotal(columns));
}

std::unique_ptr<ZChart::PieChart> ZMapChart::miniPieChart(int row, const QVector<int> &columns,
                                                          double largestTotal) const
{
    if (columns.isEmpty())
        return nullptr;
    const double total = rowTotal(row, columns);
    if (!(total > 0) || !(largestTotal > 0))
        return nullptr;
    // The pie's area, not its radius, follows the total, as the eye compares areas; a total too
    // small for a pixel still shows as a dot. Totals that overflow to infinity count as the
    // largest.
    const double share = total / largestTotal;
    const double area = std::isfinite(share) ? qBound(0.0, share, 1.0) : 1.0;
    const int radius = qMax(1, qRound(kMiniPieRadius * std::sqrt(area)));
    auto chart = std::make_unique<ZChart::PieChart>(kMiniChartSize, kMiniChartSize,
                                                    ZChart::Transparent, ZChart::Transparent);
    chart->setPieSize(kMiniChartSize / 2, kMiniChartSize / 2, radius);
    chart->setData(rowValues(row, columns), QStringList());
    for (int i = 0; i < columns.size(); ++i) {
        ZChart::Sector *sector = chart->sector(i);
        sector->color = chartColor(i);
        sector->edgeColor = ZChart::NoColor;
        sector->joinLineColor = ZChart::NoColor;
    }
    return chart;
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
        for (const QPainterPath &outline : regions) {
            const QColor fill =
                m_palette.isEmpty() ? QColor(Qt::white) : m_palette.at(n % m_palette.size());
            painter->fillPath(outline, fill);
            ++n;
        }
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

    // Small bar charts, then small pie charts, centred on their regions and drawn onto
    // transparent pictures. The scales they share over all rows are found once.
    const auto drawMiniCharts = [&](auto build) {
        for (int row = 0; row < rows.size(); ++row) {
            const QPainterPath *region = findRegion(regions, rows.at(row));
            if (!region)
                continue;
            const auto chart = build(row);
            if (!chart)
                continue;
            const QPointF centre = region->boundingRect().center();
            painter->drawImage(QPoint(int(centre.x() - kMiniChartSize / 2.0),
                                      int(centre.y() - kMiniChartSize / 2.0)),
                               chart->makeImage());
        }
    };
    const QVector<int> barColumns = columnsOfKind(MS_Bar);
    if (!barColumns.isEmpty()) {
        QVector<double> maxima;
        for (int column : barColumns)
            maxima << columnMaximum(column, 0);
        drawMiniCharts([&](int row) { return miniBarChart(row, barColumns, maxima); });
    }
    const QVector<int> pieColumns = columnsOfKind(MS_Pie);
    if (!pieColumns.isEmpty()) {
        const double largestTotal = largestRowTotal(pieColumns);
        drawMiniCharts([&](int row) { return miniPieChart(row, pieColumns, largestTotal); });
    }

    if (m_showName)
        drawRegionNames(painter, regions, Qt::black);
    painter->restore();
}

void ZMapChart::hoverMoveEvent(QHoverEvent *)
{
    qDebug() << "hover move event";
}

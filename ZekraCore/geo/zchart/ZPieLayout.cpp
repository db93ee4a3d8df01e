#include "geo/zchart/ZPieLayout.h"

#include <cmath>

namespace ZPieLayout {

Grid pieGrid(int n, int width, int height)
{
    Grid grid;
    if (n < 1 || width < 1 || height < 1)
        return grid;
    const qint64 area = qint64(width) * height / n;
    grid.side = std::sqrt(double(area));
    if (grid.side < 1.0)
        return grid;
    // As many columns as squares of the area per pie fit across, rounded up; one column fewer
    // when that gives bigger cells. Rounding up alone doubles the columns of a single pie in
    // a picture only a little wider than high (as one below a legend of keys side by side
    // is), halving the pie and leaving half the picture empty.
    const int manyCols = int(std::ceil(width / grid.side));
    auto cellFor = [&](int cols, int *rows) {
        const int fullRows = n / cols;
        *rows = fullRows + (fullRows * cols < n ? 1 : 0);
        int cell = width / cols;
        if (qint64(*rows) * cell > height)
            cell = height / *rows;
        return cell;
    };
    grid.cols = manyCols;
    grid.cell = cellFor(manyCols, &grid.rows);
    if (manyCols > 1) {
        int fewerRows = 0;
        const int fewerCell = cellFor(manyCols - 1, &fewerRows);
        if (fewerCell > grid.cell) {
            grid.cols = manyCols - 1;
            grid.cell = fewerCell;
            grid.rows = fewerRows;
        }
    }
    grid.offX = int((width - double(grid.cols) * grid.cell) / 2);
    grid.offY = int((height - double(grid.rows) * grid.cell) / 2);
    const int partial = n % grid.cols;
    grid.lastRowShift = partial ? int((grid.cols - partial) * grid.cell * 0.5) : 0;
    return grid;
}

QPoint piePosition(const Grid &grid, int n, int i, double margin)
{
    if (!grid.isValid())
        return QPoint();
    const int col = i % grid.cols;
    const int row = i / grid.cols;
    double extraX = 0.0;
    const int partial = n % grid.cols;
    if (partial != 0 && row == grid.rows - 1)
        extraX = (grid.cols - partial) * grid.cell * 0.5;
    const double x = int(double(col) * grid.cell) + grid.offX + extraX + margin;
    const double y = int(double(row) * grid.cell) + grid.offY + margin;
    return QPoint(int(x), int(y));
}

Sectors pieSectors(const QVector<double> &values, const QStringList &categories, int mode,
                   double factor, bool swapRowCol, double explodeDistance)
{
    const int k = values.size();
    Sectors sectors;
    sectors.values = values;
    sectors.labels = categories.mid(0, k);
    while (sectors.labels.size() < k)
        sectors.labels.append(QString());
    sectors.explode.fill(0.0, k);

    if (mode == DataValue) {
        // The remainder divides by the factor: one that cannot divide draws the whole pie.
        const double f = (std::isfinite(factor) && factor > 0.0) ? factor : 1.0;
        if (f < 1.0) {
            double total = 0.0;
            for (double value : values)
                total += value;
            sectors.values.append((1.0 - f) * total / f);
            sectors.labels.append(QString());
            sectors.explode.append(HiddenExplode);
            sectors.hasRemainder = true;
        }
    }

    for (int j = 0; j < k; ++j) {
        if (mode == DataCount && j > k * factor) {
            sectors.explode[j] = HiddenExplode;
            continue;
        }
        if (!swapRowCol && j < categories.size() && categories.at(j).endsWith(QLatin1Char('*')))
            sectors.explode[j] = explodeDistance;
    }
    return sectors;
}

} // namespace ZPieLayout

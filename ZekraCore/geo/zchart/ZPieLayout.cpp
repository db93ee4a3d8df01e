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
    grid.cols = int(std::ceil(width / grid.side));
    grid.cell = width / grid.cols;
    const int fullRows = n / grid.cols;
    grid.rows = fullRows + (fullRows * grid.cols < n ? 1 : 0);
    if (qint64(grid.rows) * grid.cell > height)
        grid.cell = height / grid.rows;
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

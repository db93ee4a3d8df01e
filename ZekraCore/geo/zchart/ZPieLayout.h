#pragma once

#include "geo/zchart/ZChartCanvas.h"
#include "runtime/ZekraCoreExport.h"

#include <QPoint>
#include <QStringList>
#include <QVector>

// The grid that places one pie per series in a chart, and the rules that turn a series'
// values into the sectors of its pie.
namespace ZPieLayout {

// Explosion that moves a sector out of sight.
constexpr double HiddenExplode = 1000000.0;

struct ZEKRACORE_EXPORT Grid
{
    double side = 0.0; // square root of the area per pie
    int cols = 0;
    int cell = 0; // side of a square cell in pixels
    int rows = 0;
    int offX = 0; // the grid centred in the picture
    int offY = 0;
    int lastRowShift = 0; // the partial last row centred
    bool isValid() const { return cols > 0 && rows > 0 && cell > 0; }
};

// The grid of n pies in a picture of width x height: square cells, as many columns as the
// area per pie allows across the width (one fewer when that makes the cells bigger), shrunk
// to fit the height; invalid when nothing fits.
ZEKRACORE_EXPORT Grid pieGrid(int n, int width, int height);

// Top-left corner of pie i of n in grid, inside its cell by margin.
ZEKRACORE_EXPORT QPoint piePosition(const Grid &grid, int n, int i, double margin);

enum DataControlMode : int { DataValue = 0, DataCount = 1 };

struct ZEKRACORE_EXPORT Sectors
{
    QVector<double> values; // the categories' values, then the hidden remainder if any
    QStringList labels;
    QVector<double> explode; // pixels per sector, HiddenExplode for sectors out of sight
    bool hasRemainder = false;
};

// The sectors of a series over its categories. DataValue with a factor f below 1 adds a hidden
// remainder (1 - f) * total / f so the series fills the fraction f of the pie; a factor of 0 or
// below or not finite draws the whole pie. DataCount hides the categories past k * f.
// Without swapRowCol, a category (column) whose name ends in '*' is pulled out by
// explodeDistance.
ZEKRACORE_EXPORT Sectors pieSectors(const QVector<double> &values, const QStringList &categories,
                                    int mode, double factor, bool swapRowCol,
                                    double explodeDistance);

} // namespace ZPieLayout

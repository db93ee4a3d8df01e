#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QDateTime>
#include <QMap>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class QPainter;

// Region maps: named outlines (provinces, countries, districts) read from a region-map file and
// fitted into a target area. Two file formats exist:
// - SVG: every "path" element at any depth is a region, its "d" the outline as SVG path data and
//   its "title" attribute the name, else the text of its <title> child; a later element of an
//   equal name replaces the earlier one. A path with neither takes the <title> child of the
//   nearest enclosing group that has one, and the paths of such a group make one region.
// - ".zmap": a JSON object whose "paths" object maps each name to the base64 form of a
//   QPainterPath written with QDataStream.
// A file is outside input: it is read only when it is a regular file of at most
// kMaxRegionMapBytes, and the outlines pass the bounded readers of SVG path data and painter
// path streams. Anything unreadable gives an empty map.

// Region name to outline, in name order.
using ZRegionMap = QMap<QString, QPainterPath>;

// The largest region-map file read, in bytes.
constexpr qint64 kMaxRegionMapBytes = 32 * 1024 * 1024;

// Why a region-map file gives nothing to draw.
enum class ZRegionMapError {
    None, // the file gives regions to draw
    Missing, // no file at the path (or no local path at all)
    NotAFile, // a folder or another thing that is not a regular file
    WrongSuffix, // neither "svg" nor ".zmap"
    TooLarge, // over kMaxRegionMapBytes
    Unreadable, // the file does not open
    Malformed, // not well-formed XML, or not the JSON object of a ".zmap" file
    NoRegions, // parsed, but no region with an outline of some width and height
};

// The regions of the file at path in the file's own coordinates; empty when the file does not
// open, is not a regular file, is larger than kMaxRegionMapBytes, does not parse, or has a
// suffix other than "svg" and ".zmap". error, when given, receives why the map is empty
// (None for a file that parsed, even when it holds no region).
ZEKRACORE_EXPORT ZRegionMap readRegionMap(const QString &path, ZRegionMapError *error = nullptr);

// Whether the file at path gives a region map that draws, and if not, why.
ZEKRACORE_EXPORT ZRegionMapError checkRegionMap(const QString &path);

// A sentence for the user saying why the region map at path cannot be used; empty when it can.
ZEKRACORE_EXPORT QString regionMapProblem(const QString &path);

// The regions scaled with their aspect kept and centred in width x height inside margin. Empty
// when the regions' bounding box has no width or no height (no regions, a single point or a
// straight line) or when no area is left inside the margin: such a map draws nothing.
ZEKRACORE_EXPORT ZRegionMap fitRegionMap(const ZRegionMap &regions, double width, double height,
                                         double margin);

// The region map of the file at path fitted into width x height inside margin.
ZEKRACORE_EXPORT ZRegionMap loadRegionMap(const QString &path, double width, double height,
                                          double margin);

// How many times a region-map file has been read and parsed in this process. Tests see through
// it whether a paint parsed its file again.
ZEKRACORE_EXPORT int regionMapFileReads();

// The indices of columns shown in kind (ZMapChart::MapChartStyle): a column named in styles is
// shown in the kind stored for it; an unnamed first column is shown as colour (kind 0).
ZEKRACORE_EXPORT QVector<int> columnsOfKind(const QStringList &columns,
                                            const QMap<QString, int> &styles, int kind);

// The colour at value on the gradient through colors from minimum to maximum: the first colour
// at or below minimum (and for a value that is no number), the last at or above maximum. One
// colour is returned as it is; no colour ramps from white to blue.
ZEKRACORE_EXPORT QColor colourRamp(const QVector<QColor> &colors, double minimum, double maximum,
                                   double value);

// The fill colours of a region map as QML reads and writes them (a list of colours; an
// element that is no colour becomes an invalid colour), and the fill of the region at place n
// in name order: the palette's colours in turn, white without a palette.
ZEKRACORE_EXPORT QVariantList regionPaletteToList(const QVector<QColor> &palette);
ZEKRACORE_EXPORT QVector<QColor> regionPaletteFromList(const QVariantList &list);
ZEKRACORE_EXPORT QColor regionFill(const QVector<QColor> &palette, int n);

// Writes the name of each region with an outline in color, centred on the region's bounding
// rectangle, in the interface's basic font.
ZEKRACORE_EXPORT void drawRegionNames(QPainter *painter, const ZRegionMap &regions,
                                      const QColor &color);

// A region map kept for a painted item: its file is parsed again only when the file's path,
// modification time or size changed, and the regions are fitted again only when the target
// changed, so repeated paints that change nothing read no file while a rewritten file shows at
// the next paint.
class ZEKRACORE_EXPORT ZRegionMapCache
{
public:
    const ZRegionMap &map(const QString &path, double width, double height, double margin);

private:
    bool m_read = false;
    QString m_path;
    QDateTime m_modified;
    qint64 m_size = -1;
    ZRegionMap m_regions;

    bool m_fitted = false;
    double m_width = 0;
    double m_height = 0;
    double m_margin = 0;
    ZRegionMap m_map;
};

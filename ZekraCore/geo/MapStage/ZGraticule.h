#pragma once

#include "geo/MapStage/ZGraticuleLine.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QFontMetricsF;
class QPainter;
class ZMapGrid;
class ZMapStage;

// One label the graticule draws: the text of a meridian's or parallel's value, its baseline
// origin and its rectangle (the grid's label height tall) in stage units.
struct ZGraticuleLabel
{
    double value = 0.0;
    bool meridian = true;
    QString text;
    QPointF baseline;
    QRectF rect;
    // The whole text as the font draws it, glyphs above the label height and below the
    // baseline included: what other labels keep clear of.
    QRectF ink;
    // Turned a quarter clockwise about the baseline's origin (a parallel's label in a side
    // band too narrow for it level): the text runs down, its glyphs stand towards +x.
    bool turned = false;
};

// The graticule of a map grid: meridians and parallels sampled every degree in geographic
// coordinates and drawn through the stage's projection, clipped to the graticule rectangle,
// labelled in degrees where they leave it.
namespace ZGraticule {

// The meridians (vertical) or parallels of grid on stage inside rect (stage units), with
// their visible paths and label candidates; empty without a usable spatial reference. Only
// the values near the part of the globe rect shows are tried, so every interval down to the
// finest the grid keeps draws its lines. An interval that would draw more lines than can be
// labelled is drawn at a multiple of itself (ZMapGrid::drawnInterval); the grid keeps it.
ZEKRACORE_EXPORT QList<ZGraticuleLine> meridians(ZMapGrid *grid, ZMapStage *stage,
                                                 const QRectF &rect);
ZEKRACORE_EXPORT QList<ZGraticuleLine> parallels(ZMapGrid *grid, ZMapStage *stage,
                                                 const QRectF &rect);

// The labels drawn for grid on stage inside rect, in drawing order, with text widths from
// metrics: each line's candidates reduced to its outermost ones, the coinciding -180 and 180
// meridians left unlabelled, texts with their hemisphere ("39°48′N", "116°E"), each label
// moved inside the stage where its edge would cut it, and every label that overlaps an
// earlier one, or comes closer to it than a quarter of the label height, left out.
ZEKRACORE_EXPORT QList<ZGraticuleLabel> labels(ZMapGrid *grid, ZMapStage *stage, const QRectF &rect,
                                               const QFontMetricsF &metrics);
// Draws the lines (when showLine) and the labels that do not overlap one already drawn (when
// showLabel) with the grid's pen and label style.
ZEKRACORE_EXPORT void draw(QPainter *painter, ZMapStage *stage, ZMapGrid *grid, const QRectF &rect);

} // namespace ZGraticule

#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

// One meridian or parallel of a graticule that reaches the graticule rectangle.
struct ZGraticuleLine
{
    // Edge of the rectangle at which a label stands.
    enum Edge { Left = 1, Bottom = 2, Right = 3, Top = 4 };

    // Longitude of a meridian or latitude of a parallel, in degrees.
    double value = 0.0;
    // Candidate label positions in stage units, with the edge of each.
    QList<QPointF> labelPoints;
    QList<int> edgeCodes;
    // The visible part of the line in stage units.
    QPainterPath path;
};

#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <functional>

class QObject;
class ZGeometry;

// The hit test the pen-drawn paths share when the editor asks where a point would be
// inserted: the 10 x 10 square about a position against the stroke of the owning style
// shape's pen.
class ZEKRACORE_EXPORT ZStrokeHit
{
public:
    // The pen of shape when it is a style shape (else isValid() is false) and the square about
    // pos.
    ZStrokeHit(const QObject *shape, const QPointF &pos);

    bool isValid() const { return m_valid; }
    const QPainterPathStroker &stroker() const { return m_stroker; }
    const QRectF &square() const { return m_square; }
    // Whether the stroke of path meets the square.
    bool meets(const QPainterPath &path) const;

    // The part of an insertion test that needs no search of the segments: index and subIndex
    // become -1; without a style shape the answer is false; with wholePath it is whether the
    // stroke of the path that path gives meets the square (index 0 on a hit). True when
    // *answer holds the answer, false when the caller searches its segments with stroker()
    // and square().
    bool answersAlone(bool wholePath, const std::function<QPainterPath()> &path, int &index,
                      int &subIndex, bool *answer) const;

    // The whole insertion test of a pen-drawn geometry: answersAlone() with the geometry's
    // owning shape and its path() (without a style-shape owner false with index and subIndex
    // -1; with wholePath whether the stroked outline meets the 10 x 10 square about pos, index
    // 0 on a hit). Where that leaves the answer open, searchSegments gets the hit, sets index
    // and subIndex as the geometry numbers its segments, and gives the answer.
    static bool insertionTest(ZGeometry *geometry, const QPointF &pos, bool wholePath, int &index,
                              int &subIndex,
                              const std::function<bool(const ZStrokeHit &)> &searchSegments);

private:
    // The pen of shape when it is a style shape, else a default pen.
    static QPen penOf(const QObject *shape);

    bool m_valid;
    QPainterPathStroker m_stroker;
    QRectF m_square;
};

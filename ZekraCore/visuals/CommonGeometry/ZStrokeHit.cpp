/*
 * Decides whether a position lies on a pen-drawn outline by intersecting a small square with the
 * stroked path, and leaves only the per-segment case to the geometry's own search.
 */
#include "visuals/CommonGeometry/ZStrokeHit.h"

#include "document/geometry/ZGeometry.h"
#include "visuals/ZStyleShape.h"

// Position (100, 50) gives a square from (95, 45) to (105, 55).
ZStrokeHit::ZStrokeHit(const QObject *shape, const QPointF &pos)
    : m_valid(qobject_cast<const ZStyleShape *>(shape) != nullptr), m_stroker(penOf(shape)),
      m_square(pos - QPointF(5, 5), pos + QPointF(5, 5))
{ }

QPen ZStrokeHit::penOf(const QObject *shape)
{
    const ZStyleShape *styleShape = qobject_cast<const ZStyleShape *>(shape);
    return styleShape ? styleShape->pen() : QPen();
}

bool ZStrokeHit::meets(const QPainterPath &path) const
{
    // The stroke is itself a filled area, so a square wholly inside a thick line also hits.
    return m_stroker.createStroke(path).intersects(m_square);
}

bool ZStrokeHit::answersAlone(bool wholePath, const std::function<QPainterPath()> &path, int &index,
                              int &subIndex, bool *answer) const
{
    index = -1;
    subIndex = -1;
    if (!m_valid) {
        *answer = false;
        return true;
    }
    // Returns before path() is called, so a segment search never pays for building the whole
    // outline.
    if (!wholePath)
        return false;
    *answer = meets(path());
    if (*answer)
        index = 0;
    return true;
}

bool ZStrokeHit::insertionTest(ZGeometry *geometry, const QPointF &pos, bool wholePath, int &index,
                               int &subIndex,
                               const std::function<bool(const ZStrokeHit &)> &searchSegments)
{
    const ZStrokeHit hit(geometry->shape(), pos);
    bool answer = false;
    if (hit.answersAlone(
            wholePath, [geometry] { return geometry->path(); }, index, subIndex, &answer))
        return answer;
    // Both indexes are already -1 here, so a search without a hit can leave them alone.
    return searchSegments(hit);
}

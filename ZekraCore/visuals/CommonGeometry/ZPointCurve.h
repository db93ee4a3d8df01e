#pragma once

#include "document/geometry/ZNativeGeometry.h"
#include "runtime/ZFinite.h"
#include "visuals/CommonGeometry/ZShapeLine.h"

#include <QList>
#include <QPointF>

#include <cmath>
#include <iterator>

// A curve over a fixed number of points, from the first to the last (the quadratic and the
// cubic line): it stores the points, gives the two ends as its anchors and refits all points
// into a new box. The curve itself says which point is what and how they make its path.
// Whether it is closed is the base property (true unless a template or a document clears it).
template <int Count> class ZPointCurve : public ZNativeGeometry
{
public:
    // The points start 10 apart on the x axis.
    explicit ZPointCurve(QObject *parent) : ZNativeGeometry(true, true, parent)
    {
        for (int i = 0; i < Count; ++i)
            m_points[i] = QPointF(10 * i, 0);
    }

    // Stores the point of that index and emits the base signals; any other index is ignored
    // without a signal.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override
    {
        if (index < 0 || index >= Count)
            return;
        // A position that is not a number (from a damaged document, say) is never stored.
        if (zIsFinite(pos))
            m_points[index] = pos;
        ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
    }

    int controlPointCount() const override { return Count; }

    // The point of that index; (0, 0) for any other index.
    QPointF controlPoint(int index) override
    {
        return index >= 0 && index < Count ? m_points[index] : QPointF();
    }

    bool enableTransformEditor() const override { return false; }

    // The first and the last point; (-1, -1) for any other index.
    int getAnchorPointCount() override { return 2; }
    QPointF getAnchorPointByIndex(int index) override
    {
        switch (index) {
        case 0:
            return m_points[0];
        case 1:
            return m_points[Count - 1];
        default:
            return QPointF(-1, -1);
        }
    }

    // Maps all points from the outline's bounding box into rect, so that the curve keeps its
    // shape (ZShapeLine::refitPoints), then emits the base signals.
    void resetEditorRect(const QRectF &rect, bool) override
    {
        QList<QPointF> points(std::begin(m_points), std::end(m_points));
        if (!ZShapeLine::refitPoints(points, path().boundingRect(), rect))
            return;
        for (int i = 0; i < Count; ++i)
            m_points[i] = points.at(i);
        ZNativeGeometry::setControlPoint(0, m_points[0], 0, false);
    }

protected:
    QPointF m_points[Count];
};

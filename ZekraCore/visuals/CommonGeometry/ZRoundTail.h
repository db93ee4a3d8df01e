#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZRectangleTail.h"

// The speech bubble of ZRectangleTail with rounded corners. The corner radius is a ratio of
// the shorter side (at most 0.2); the tail base keeps out of the rounded corners, its centre
// and minimum following the corner ratio.
//
// Control points: 0-3 the corners, 4 the tip, 5 the tail-width handle, 6 the corner handle on
// the top edge.
class ZEKRACORE_EXPORT ZRoundTail : public ZRectangleTail
{
public:
    explicit ZRoundTail(QObject *parent = nullptr);
    ~ZRoundTail() override;

    // 6 sets the corner ratio from the handle's distance to the left edge (kept when the
    // rectangle has no shorter side), clamps it into 0..0.2 and moves the tail base centre and
    // minimum with it; other indexes as ZRectangleTail. While loading, the corner handle
    // also re-applies the tail-width handle replayed before it.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    QPointF controlPoint(int index) override;
    ZControlPointType controlPointType(int index) override;
    QPainterPath path() override;

    double cornerRatio() const { return m_cornerRatio; }

private:
    double m_cornerRatio = 0.1;
    // While loading: the tail-width handle as replayed. Its clamp depends on the corner
    // ratio, which the replay in index order restores only afterwards, so the corner handle
    // applies it once more.
    QPointF m_loadedTailHandle;
    bool m_hasLoadedTailHandle = false;
};

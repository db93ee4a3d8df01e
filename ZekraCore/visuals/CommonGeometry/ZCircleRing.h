#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZRectRefGeometry.h"

// A ring: the ellipse inscribed in the reference rectangle with an inner ellipse cut out. The
// inner ellipse is the outer one shrunk on every side by S / 2 * (1 - inner ratio), so the
// ratio (0..1) is the inner size relative to the outer one along the shorter side.
//
// Control points: 0-3 the corners, 4 the inner-ring handle at the left end of the inner
// ellipse's horizontal axis (the right end on a mirrored rectangle).
class ZEKRACORE_EXPORT ZCircleRing : public ZRectRefGeometry
{
    Q_OBJECT
    Q_PROPERTY(double innerRadiu READ innerRadiu WRITE setInnerRadiu NOTIFY innerRadiuChanged)
    Q_PROPERTY(double maxInnerRadiu READ maxInnerRadiu NOTIFY innerRadiuChanged)
    Q_PROPERTY(double minInnerRadiu READ minInnerRadiu CONSTANT)

public:
    explicit ZCircleRing(QObject *parent = nullptr);
    ~ZCircleRing() override;

    // 4 sets the inner ratio from the handle's distance to the outer edge, clamped into 0..1;
    // on a rectangle without area the ratio keeps its value. Every index ends with the base
    // signals and innerRadiuChanged().
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    QPointF controlPoint(int index) override;
    ZControlPointType controlPointType(int index) override;
    // Both ellipses; the odd-even fill leaves the ring.
    QPainterPath path() override;
    int getAnchorPointCount() override;
    QPointF getAnchorPointByIndex(int index) override;

    // The inner half-size along the shorter side: S / 2 * inner ratio.
    double innerRadiu() const;
    // Sets the inner ratio to r / (S / 2), clamped into 0..1 (kept on a rectangle without
    // area), then emits the base signals and innerRadiuChanged().
    void setInnerRadiu(double radiu);
    double maxInnerRadiu() const;
    double minInnerRadiu() const { return 0; }

    double innerRatio() const { return m_innerRatio; }

    // Saving writes the inner ratio itself ("innerradiurate", clamped into 0..1) beside the
    // control points; loading takes it back after the handles. The handle alone does not keep
    // the ratio: its position is rounded, and a ring sector replays handle 4 before handle 6
    // restores the start angle it depends on.
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void innerRadiuChanged();

protected:
    // The inner ellipse's rectangle for that ratio (clamped into 0..1); it shrinks towards
    // the centre also when the reference rectangle is mirrored.
    QRectF innerRect(double ratio) const;

    double m_innerRatio = 0.4;
};

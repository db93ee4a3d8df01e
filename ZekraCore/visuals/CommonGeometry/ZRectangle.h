#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZRectRefGeometry.h"

// A rectangle with rounded corners. The corner radius is stored as a ratio of the longer side
// L, clamped into 0..0.5 at every control-point move, and drawn as min(L * ratio, S / 2), so
// a ratio of 0.5 turns a square into a circle.
//
// Control points: 0-3 the corners, 4 the corner-radius handle on the top edge.
class ZEKRACORE_EXPORT ZRectangle : public ZRectRefGeometry
{
    Q_OBJECT
    Q_PROPERTY(double radiu READ radiu WRITE setRadiu NOTIFY radiuChanged)
    Q_PROPERTY(double maxRadiu READ maxRadiu NOTIFY radiuChanged)
    Q_PROPERTY(double minRadiu READ minRadiu CONSTANT)

public:
    explicit ZRectangle(QObject *parent = nullptr);
    ~ZRectangle() override;

    // 4 sets the ratio from the handle's distance to the left edge (the right edge of a
    // mirrored rectangle); on a rectangle without area the ratio keeps its value. Every index
    // clamps the ratio, emits the base signals and radiuChanged().
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    QPointF controlPoint(int index) override;
    ZControlPointType controlPointType(int index) override;
    QPainterPath path() override;

    // The drawn corner radius in pixels: min(L * ratio, S / 2).
    double radiu() const;
    // Moves the corner-radius handle r pixels from the left edge (inwards on a mirrored
    // rectangle) and emits radiuChanged() once more.
    void setRadiu(double radiu);
    double maxRadiu() const;
    double minRadiu() const { return 0; }

    double cornerRatio() const { return m_cornerRatio; }

    // Saving writes the corner ratio itself beside the control points; loading takes it back
    // after the handles. The handle alone does not keep the ratio: its position is rounded, and
    // it stops at half the shorter side, so a ratio read back from it would change the radius
    // after the next move or resize.
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void radiuChanged();

private:
    // Until the first control-point move clamps it, the ratio draws the largest radius.
    double m_cornerRatio = 10.0;
};

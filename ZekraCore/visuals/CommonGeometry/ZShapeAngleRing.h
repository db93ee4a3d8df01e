#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZCircleRing.h"

// A sector of a ring: the part of the ring between the start and the end angle, swept
// counter-clockwise.
//
// Control points: 0-3 the corners, 4 the inner-ring handle (the inner ellipse's point at the
// start angle), 5 the end-angle handle and 6 the start-angle handle (the outer ellipse's
// points at those angles).
//
// Besides the control points the JSON form keeps the inner ratio under "innerradiurate":
// loading replays handle 4 before handle 6 has restored the start angle it depends on.
class ZEKRACORE_EXPORT ZShapeAngleRing : public ZCircleRing
{
    Q_OBJECT
    Q_PROPERTY(double startAngle READ startAngle WRITE setStartAngle NOTIFY startAngleChanged)
    Q_PROPERTY(double endAngle READ endAngle WRITE setEndAngle NOTIFY endAngleChanged)

public:
    explicit ZShapeAngleRing(QObject *parent = nullptr);
    ~ZShapeAngleRing() override;

    // 4 finds the inner ratio whose inner-ellipse point at the start angle is nearest to pos
    // (0 beyond the centre, 1 beyond the outer edge); 5 and 6 set the end and start angle to
    // the handle angle of pos. All three keep their values on a rectangle without area. Other
    // indexes go to the ring.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    QPointF controlPoint(int index) override;
    QPainterPath path() override;
    // Beside the ring's keys the angles themselves ("startangle", "endangle"), taken back
    // after the handles: an angle found again from a rounded handle is not the one that was
    // set.
    bool onSerialize(QJsonObject &json, bool load) override;

    // The angles brought into 0..360.
    double startAngle() const;
    double endAngle() const;
    // A value that differs from the stored one (relative tolerance 1e-12) is stored and
    // announced, then the base signals follow. A value that is not finite is ignored.
    void setStartAngle(double angle);
    void setEndAngle(double angle);

signals:
    void startAngleChanged();
    void endAngleChanged();

private:
    // The inner ratio whose inner-ellipse point at the start angle lies where pos projects
    // onto the line from the centre to the outer ellipse; false when there is no such line.
    bool innerRatioAt(const QPointF &pos, double *ratio) const;

    double m_startAngle = 90;
    double m_endAngle = 180;
};

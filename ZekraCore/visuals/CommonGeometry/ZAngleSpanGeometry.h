#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZRectRefGeometry.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>

// The part of the ellipse inscribed in the reference rectangle that lies between a start and an
// end angle (degrees, counter-clockwise as QPainterPath::arcTo, swept from start to end): the
// open arc and the pie. The angles are stored as set; a subclass chooses whether they are
// reported as stored or brought into 0..360.
//
// Control points: 0-3 the corners, then the subclass's own points, then the start-angle and
// the end-angle handle (the ellipse's points at those angles), the last two. The points before
// the angle handles are ZP_INNER, the handles ZP_OUTER.
class ZEKRACORE_EXPORT ZAngleSpanGeometry : public ZRectRefGeometry
{
    Q_OBJECT
    Q_PROPERTY(double startAngle READ startAngle WRITE setStartAngle NOTIFY startAngleChanged)
    Q_PROPERTY(double endAngle READ endAngle WRITE setEndAngle NOTIFY endAngleChanged)

public:
    // How the getters report the stored angles.
    enum class Reported { AsStored, Within360 };

    double startAngle() const { return reported(m_startAngle); }
    double endAngle() const { return reported(m_endAngle); }
    // A value that differs from the stored one (relative tolerance 1e-12) is stored and
    // announced, then the base signals follow. A value that is not finite is ignored.
    void setStartAngle(double angle)
    {
        setAngleProperty(m_startAngle, angle, [this] { emit startAngleChanged(); });
    }
    void setEndAngle(double angle)
    {
        setAngleProperty(m_endAngle, angle, [this] { emit endAngleChanged(); });
    }

    // The angle handles set the start and end angle to the handle angle of pos (kept on a
    // rectangle without area); 0-3 move the corners. Then the base signals follow.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override
    {
        if (index == m_startHandleIndex)
            takeStartHandle(pos);
        else if (index == m_startHandleIndex + 1)
            takeEndHandle(pos);
        else
            moveCorner(index, pos);
        ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
    }
    int controlPointCount() const override { return m_startHandleIndex + 2; }
    // The corners and the angle handles; (0, 0) otherwise.
    QPointF controlPoint(int index) override
    {
        if (index == m_startHandleIndex)
            return startHandle();
        if (index == m_startHandleIndex + 1)
            return endHandle();
        return corner(index);
    }
    ZControlPointType controlPointType(int index) override
    {
        return index < m_startHandleIndex ? ZP_INNER : ZP_OUTER;
    }

    // Saving writes the angles themselves ("startangle", "endangle") beside the control
    // points; loading takes them back after the handles. The handles alone do not keep them:
    // an angle found again from a rounded point on the ellipse is not the angle that was set.
    bool onSerialize(QJsonObject &json, bool load) override
    {
        ZRectRefGeometry::onSerialize(json, load);
        if (!load) {
            json.insert(QStringLiteral("startangle"), m_startAngle);
            json.insert(QStringLiteral("endangle"), m_endAngle);
            return true;
        }
        if (takeSavedAngle(json.value(QStringLiteral("startangle")), m_startAngle))
            emit startAngleChanged();
        if (takeSavedAngle(json.value(QStringLiteral("endangle")), m_endAngle))
            emit endAngleChanged();
        ZNativeGeometry::setControlPoint(0, corner(0), 0, false);
        return true;
    }

signals:
    void startAngleChanged();
    void endAngleChanged();

protected:
    // startHandleIndex: the index of the start-angle handle, after the corners and the
    // subclass's own points.
    ZAngleSpanGeometry(Reported reported, int startHandleIndex, QObject *parent)
        : ZRectRefGeometry(true, true, parent), m_reported(reported),
          m_startHandleIndex(startHandleIndex)
    { }

    // The start or end angle handle moved to pos: the angle becomes the handle angle of pos
    // (kept on a rectangle without area) and is announced. The caller emits the base signals.
    void takeStartHandle(const QPointF &pos)
    {
        takeHandleAngle(pos, m_startAngle);
        emit startAngleChanged();
    }
    void takeEndHandle(const QPointF &pos)
    {
        takeHandleAngle(pos, m_endAngle);
        emit endAngleChanged();
    }
    // The handles: the ellipse's points at the stored angles.
    QPointF startHandle() const { return ellipsePoint(m_rect, m_startAngle); }
    QPointF endHandle() const { return ellipsePoint(m_rect, m_endAngle); }

    double m_startAngle = 90;
    double m_endAngle = 180;

    // A saved angle that is a finite number replaces the stored one; documents written
    // without it keep the angle their handle gave.
    static bool takeSavedAngle(const QJsonValue &saved, double &angle)
    {
        if (!saved.isDouble() || !std::isfinite(saved.toDouble()))
            return false;
        angle = saved.toDouble();
        return true;
    }

private:
    double reported(double angle) const
    {
        return m_reported == Reported::Within360 ? wrap360(angle) : angle;
    }

    Reported m_reported;
    int m_startHandleIndex;
};

#pragma once

#include "document/geometry/ZNativeGeometry.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointF>
#include <QVariant>

// A figure of three free points, drawn as the polyline through them. The points arrive one
// by one while the shape is created (or loaded), or all at once through setPoints.
class ZEKRACORE_EXPORT ZShape3PArc : public ZNativeGeometry
{
    Q_OBJECT
    // Fixed at 90 and 180: writing them changes nothing.
    Q_PROPERTY(double startAngle READ startAngle WRITE setStartAngle NOTIFY startAngleChanged)
    Q_PROPERTY(double endAngle READ endAngle WRITE setEndAngle NOTIFY endAngleChanged)
    Q_PROPERTY(double xdyRatio READ xdyRatio WRITE setXdyRatio NOTIFY xdyRatioChanged)

public:
    explicit ZShape3PArc(QObject *parent = nullptr);
    ~ZShape3PArc() override;

    double startAngle() const { return m_startAngle; }
    void setStartAngle(double angle);
    double endAngle() const { return m_endAngle; }
    void setEndAngle(double angle);
    double xdyRatio() const { return m_xdyRatio; }
    // Stores a changed ratio (fuzzy comparison) and emits xdyRatioChanged(); a value that is
    // not finite is ignored.
    void setXdyRatio(double ratio);

    // Replaces the point list with the points of pts (a list; anything else empties it). Two
    // points get a third: a quarter of their distance from their midpoint, square to the line
    // on its +90 degree side (upwards for a line pointing right). No signal; the flag is
    // unused. A list holding a point that is not finite is refused whole.
    Q_INVOKABLE void setPoints(const QVariant &pts, bool isInCreate);
    QList<QPointF> points() const { return m_points; }

    // While creating or loading, appends pos when index is not below the number of stored
    // points and does nothing otherwise. Else moves stored point 0, 1 or 2; an index without
    // a stored point changes nothing. Both changes emit the base signals.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    // Always 3, also while fewer points are stored.
    int controlPointCount() const override;
    // Stored point index; (0, 0) when there is none.
    QPointF controlPoint(int index) override;
    // ZP_OUTER for every index.
    ZControlPointType controlPointType(int index) override;
    // The polyline through points 0, 1 and 2; empty while fewer are stored.
    QPainterPath path() override;
    bool isClosed() const override;
    bool enableTransformEditor() const override;
    // Control points 0 and 1; (-1, -1) for any other index.
    int getAnchorPointCount() override;
    QPointF getAnchorPointByIndex(int index) override;
    // The figure does not follow the editor rectangle.
    void resetEditorRect(const QRectF &rect, bool editing) override;
    // The base keys, then "xdyRatio" (read only when it holds a number).
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void startAngleChanged();
    void endAngleChanged();
    void xdyRatioChanged();

private:
    double m_startAngle = 90;
    double m_endAngle = 180;
    double m_xdyRatio = 1.0;
    QList<QPointF> m_points;
};

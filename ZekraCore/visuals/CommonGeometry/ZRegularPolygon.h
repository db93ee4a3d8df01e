#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZRectRefGeometry.h"

#include <QList>
#include <QVector>

// A regular polygon or star fitted into the reference rectangle, with optionally rounded
// corners.
//
// Its outline runs through 2N vertices (N the edge count), starting at the top middle of the
// rectangle: the even ones are the outer corners on the inscribed ellipse, the odd ones the
// inner corners at the inner radius ratio (a fraction of the rectangle, 0..0.5). Outside star
// mode the ratio is chosen so that every inner corner lies on an edge of the regular N-gon.
//
// Control points: 0-3 the corners, and in star mode 4, the inner-radius handle above the
// centre. The edge count, star mode and curve ratio have no handle and are not saved with the
// geometry: they come from the shape's template.
class ZEKRACORE_EXPORT ZRegularPolygon : public ZRectRefGeometry
{
    Q_OBJECT
    Q_PROPERTY(int edgeNum READ edgeNum WRITE setEdgeNum NOTIFY dataChanged)
    Q_PROPERTY(bool starMode READ starMode WRITE setStarMode NOTIFY dataChanged)
    Q_PROPERTY(double innerRadiu READ innerRadiu WRITE setInnerRadiuLength NOTIFY innerRadiuChanged)
    Q_PROPERTY(double maxInnerRadiu READ maxInnerRadiu NOTIFY innerRadiuChanged)
    Q_PROPERTY(double minInnerRadiu READ minInnerRadiu CONSTANT)
    Q_PROPERTY(double curveRatio READ curveRatio WRITE setCurveRatio NOTIFY curveRatioChanged)

public:
    explicit ZRegularPolygon(QObject *parent = nullptr);
    ~ZRegularPolygon() override;

    // 4 sets the inner radius ratio from the handle's height in the rectangle (kept on a
    // rectangle without area); 0-3 move the corners. Every index clamps the ratio into
    // 0..0.5, rebuilds the vertices and emits the base signals and innerRadiuChanged().
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    QPointF controlPoint(int index) override;
    ZControlPointType controlPointType(int index) override;
    // The vertices closed into one smooth outline; curve ratio 0 gives straight edges.
    QPainterPath path() override;
    // The centre, then every vertex.
    int getAnchorPointCount() override;
    QPointF getAnchorPointByIndex(int index) override;

    int edgeNum() const { return m_edgeNum; }
    // A changed count is stored and star mode is applied again.
    void setEdgeNum(int edgeNum);
    bool starMode() const { return m_starMode; }
    // Acts also on an unchanged value. Outside star mode the inner ratio becomes
    // cos(180 / N degrees) / 2, which makes the outline the regular N-gon (kept for N = 0).
    // Emits needUpdateBBX() and dataChanged().
    void setStarMode(bool starMode);
    // S * inner radius ratio (clamped into 0..0.5).
    double innerRadiu() const;
    // Sets the ratio to radiu / S, clamped into 0..0.5 (kept on a rectangle without area).
    void setInnerRadiuLength(double radiu);
    double maxInnerRadiu() const;
    double minInnerRadiu() const { return 0; }
    double curveRatio() const { return m_curveRatio; }
    // A changed value (exact comparison) is stored and announced; one that is not finite is
    // ignored.
    void setCurveRatio(double ratio);

    double innerRatio() const { return m_innerRatio; }

    // In star mode saving writes the inner ratio itself ("innerradiurate") beside the control
    // points, and loading takes it back after the handles: the rounded handle position alone
    // does not give the ratio back bit for bit. Outside star mode the edge count sets it.
    bool onSerialize(QJsonObject &json, bool load) override;

    // The outer and inner corners in star mode, else the outer corners only.
    QList<QPointF> polygonPoints() const;

signals:
    void dataChanged();
    void innerRadiuChanged();
    void curveRatioChanged();

protected:
    // Sets the inner radius ratio to radiu as it is (a value that is not finite is ignored).
    Q_INVOKABLE void setInnerRadiu(double radiu);

private:
    // Rebuilds the vertex list from the rectangle, the edge count and the inner ratio.
    void updateVertices();
    // The inner-radius handle: (x + width / 2, y + (0.5 - ratio) * height).
    QPointF innerHandle() const;
    // Rebuilds the vertices and emits the base signals and innerRadiuChanged().
    void announceInnerRatio();

    int m_edgeNum = 5;
    // Until the first control-point move clamps it.
    double m_innerRatio = 1.0;
    QVector<QPointF> m_vertices;
    bool m_starMode = false;
    double m_curveRatio = 0;
};

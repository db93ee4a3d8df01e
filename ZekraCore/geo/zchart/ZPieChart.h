#pragma once

#include "geo/zchart/ZChartStyle.h"
#include "runtime/ZekraCoreExport.h"

// One pie per data series, placed in a grid of square cells.
class ZEKRACORE_EXPORT ZPieChart : public ZChartDirectorStyle
{
    Q_OBJECT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY settingChanged)
    Q_PROPERTY(double startAngle READ startAngle WRITE setStartAngle NOTIFY settingChanged)
    Q_PROPERTY(double donutWidth READ donutWidth WRITE setDonutWidth NOTIFY settingChanged)
    Q_PROPERTY(double depth READ depth WRITE setDepth NOTIFY settingChanged)
    Q_PROPERTY(double angle READ angle WRITE setAngle NOTIFY settingChanged)
    Q_PROPERTY(PieStyle pieStyle READ pieStyle WRITE setPieStyle NOTIFY settingChanged)
    Q_PROPERTY(SectorStyle sectorStyle READ sectorStyle WRITE setSectorStyle NOTIFY settingChanged)
    Q_PROPERTY(LabelStyle labelStyle READ labelStyle WRITE setLabelStyle NOTIFY settingChanged)

public:
    // The enumerations hold any int, since QML and documents may give values outside them.
    enum PieStyle : int { Pie2D = 0, Pie3D = 1, PieShadow3D = 2 };
    Q_ENUM(PieStyle)
    enum SectorStyle : int {
        DefaultShading = 0,
        FlatShading = 1,
        LocalGradientShading = 2,
        GlobalGradientShading = 3,
        ConcaveShading = 4,
        RoundedEdgeNoGlareShading = 5,
        RoundedEdgeShading = 6,
        RadialShading = 7,
        RingShading = 8
    };
    Q_ENUM(SectorStyle)
    enum LabelStyle : int {
        InnerPercent = 0,
        CirclePercent = 1,
        SidePercent = 2,
        CircleNamePercent = 3,
        SideNamePercent = 4,
        CircleNameValuePercent = 5,
        SideNameValuePercent = 6
    };
    Q_ENUM(LabelStyle)

    explicit ZPieChart(QObject *parent = nullptr);
    ~ZPieChart() override;

    // Radius as a fraction of half a grid cell.
    double radius() const { return m_radius; }
    void setRadius(double radius);
    // Where the first sector starts, in degrees clockwise from 12 o'clock.
    double startAngle() const { return m_startAngle; }
    void setStartAngle(double angle);
    // Filled fraction of the radius: 1 draws a full pie, less a ring.
    double donutWidth() const { return m_donutWidth; }
    void setDonutWidth(double width);
    // Height of the 3D band in pixels.
    double depth() const { return m_depth; }
    void setDepth(double depth);
    // 3D view angle in degrees.
    double angle() const { return m_angle; }
    void setAngle(double angle);
    PieStyle pieStyle() const { return m_pieStyle; }
    void setPieStyle(PieStyle style);
    SectorStyle sectorStyle() const { return m_sectorStyle; }
    void setSectorStyle(SectorStyle style);
    LabelStyle labelStyle() const { return m_labelStyle; }
    void setLabelStyle(LabelStyle style);

    // A multi-chart with one pie per series; null when there is nothing to draw.
    std::unique_ptr<ZChart::BaseChart> buildChart(int width, int height) override;
    // One key per column name in its palette colour.
    void fillLegend(ZChart::Legend *legend) override;

signals:
    void settingChanged();

private:
    void changed();

    double m_radius = 0.4;
    double m_startAngle = 0.0;
    double m_donutWidth = 1.0;
    double m_depth = 10.0;
    double m_angle = 45.0;
    PieStyle m_pieStyle = Pie2D;
    SectorStyle m_sectorStyle = DefaultShading;
    LabelStyle m_labelStyle = InnerPercent;
};

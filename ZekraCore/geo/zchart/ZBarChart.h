#pragma once

#include "geo/zchart/ZChartStyle.h"
#include "runtime/ZekraCoreExport.h"

// The bars of every series side by side in each category.
class ZEKRACORE_EXPORT ZBarChart : public ZChartDirectorStyle
{
    Q_OBJECT
    Q_PROPERTY(BarStyle barStyle READ barStyle WRITE setBarStyle NOTIFY settingChanged)

public:
    enum BarStyle : int { Bar2D = 0, Bar3D = 1, BarGeometry3D = 2 };
    Q_ENUM(BarStyle)

    explicit ZBarChart(QObject *parent = nullptr);
    ~ZBarChart() override;

    // Bars are drawn flat whatever is asked.
    BarStyle barStyle() const { return Bar2D; }
    void setBarStyle(BarStyle) { }

    std::unique_ptr<ZChart::BaseChart> buildChart(int width, int height) override;

signals:
    void settingChanged();
};

// The XY chart shared by the bar and spline charts for a picture of width x height: the
// chart inside the view's margin, its plot area, the y-axis margins and the category labels;
// null when there is nothing to draw.
ZEKRACORE_EXPORT std::unique_ptr<ZChart::XYChart> buildXYChartFrame(const ZChartStyle *style,
                                                                    int width, int height);
// Adds to layer one data set per series of style's view, in the style's colours, named after
// the series; the view must exist (buildXYChartFrame checked it).
ZEKRACORE_EXPORT void addSeriesDataSets(const ZChartStyle *style, ZChart::Layer *layer);

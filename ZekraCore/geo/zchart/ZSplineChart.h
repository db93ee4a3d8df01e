#pragma once

#include "geo/zchart/ZChartStyle.h"
#include "runtime/ZekraCoreExport.h"

// One smooth curve per series through its values over the categories.
class ZEKRACORE_EXPORT ZSplineChart : public ZChartDirectorStyle
{
    Q_OBJECT

public:
    explicit ZSplineChart(QObject *parent = nullptr);
    ~ZSplineChart() override;

    std::unique_ptr<ZChart::BaseChart> buildChart(int width, int height) override;
};

import QtQuick 2.5
import Zekra 1.0
import "../../../common"

// A spline chart: one smooth curve per data series of its table (its rows, or its columns
// with "swapRowCol") through its values over the categories, in the series' colours, over a
// plot area with the categories below it. A new chart shows a small sample table.
//
// Attributes: those of ChartAttribute.qml.
ChartVisual {
    chartName: "曲线图"
    attributes: attr
    chartStyle: ZSplineChart {}

    ChartAttribute {
        id: attr

        rows: ["甲", "乙"]
        cols: ["一月", "二月", "三月", "四月", "五月"]
        data: [12, 20, 16, 28, 24, 8, 14, 22, 18, 30]
    }
}

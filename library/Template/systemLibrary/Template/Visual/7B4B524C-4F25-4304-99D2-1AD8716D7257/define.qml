import QtQuick 2.5
import Zekra 1.0
import "../../../common"

// A bar chart: one group of bars per category of its table (its columns, or its rows with
// "swapRowCol"), the bars of the data series side by side in the series' colours, over a plot
// area with the categories below it. A new chart shows a small sample table.
//
// Attributes: those of ChartAttribute.qml.
ChartVisual {
    chartName: "柱状图"
    attributes: attr
    chartStyle: ZBarChart {}

    ChartAttribute {
        id: attr

        rows: ["甲", "乙"]
        cols: ["一月", "二月", "三月", "四月"]
        data: [30, 20, 35, 15, 18, 26, 22, 31]
    }
}

import QtQuick 2.5
import Zekra 1.0
import "../../../common"

// A pie chart: one pie per data series of its table (its rows, or its columns with
// "swapRowCol"), laid out in a grid, each sector a category's share of its series, titled
// with the series' name. A new chart shows a small sample table.
//
// Attributes: those of ChartAttribute.qml, and
//   "radius"       the pie's radius as a fraction of half its grid cell
//   "startAngle"   where the first sector starts, in degrees clockwise from 12 o'clock
//   "donutWidth"   the filled fraction of the radius: 1 a full pie, less a ring
//   "pieStyle"     0 flat, 1 three-dimensional, 2 flat over a shadow
//   "sectorStyle"  the shading of the sectors (0 to 8)
//   "labelStyle"   0 percentages inside, 1 and 2 percentages on a circle or at the sides,
//                  3 and 4 names and percentages, 5 and 6 names, percentages and values
//   "depth"        the three-dimensional depth in pixels
//   "angle"        the three-dimensional view angle in degrees
ChartVisual {
    chartName: "饼图"
    attributes: attr
    chartStyle: ZPieChart {
        radius: attr.radius
        startAngle: attr.startAngle
        donutWidth: attr.donutWidth
        pieStyle: attr.pieStyle
        sectorStyle: attr.sectorStyle
        labelStyle: attr.labelStyle
        depth: attr.depth
        angle: attr.angle
    }

    ChartAttribute {
        id: attr

        rows: ["销量"]
        cols: ["一月", "二月", "三月", "四月"]
        data: [30, 20, 35, 15]
        legendStyle: 1

        property real radius: 0.8
        property real startAngle: 0
        property real donutWidth: 1
        property int pieStyle: 0
        property int sectorStyle: 0
        property int labelStyle: 0
        property real depth: 10
        property real angle: 45
    }
}

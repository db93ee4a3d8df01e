// The attribute object shared by the chart templates: the table and the settings every chart
// style reads. A template adds its style's own values to it.
//   "rows", "cols"       the names of the table's rows and columns (lists of text)
//   "data"               the table's values, row by row (a list of numbers)
//   "dataPalette"        the colours of the data series (a list of colour names); series past
//                        its end take the chart's fixed colours
//   "legendStyle"        -1 no legend, 0 keys side by side, 1 keys one under the other
//   "swapRowCol"         false: every row is a series over the columns; true: every column is
//                        a series over the rows
//   "dataControlMode"    0: a pie shows its values as the share "dataControlFactor" of the
//                        circle; 1: a pie shows only its first "dataControlFactor" of sectors
//   "dataControlFactor"  the fraction used by "dataControlMode" (0 to 1)
//   "explodeDistance"    how far sectors of columns whose names end in "*" are pulled out
//   "textColor"          the colour of titles and labels
//   "fontScaleFactor"    the scale of every chart text
//   "place"              the top-left corner of the chart in the visual's coordinates
import QtQuick 2.5
import Zekra 1.0

ZAttribute {
    property point place
    property var rows: []
    property var cols: []
    property var data: []
    property var dataPalette: []
    property int legendStyle: 1
    property bool swapRowCol: false
    property int dataControlMode: 1
    property real dataControlFactor: 1
    property real explodeDistance: 10
    property color textColor: "#202020"
    property real fontScaleFactor: 1
}

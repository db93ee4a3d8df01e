// The visual of a chart template: a chart view filling the visual, drawing the table and
// settings of the template's attribute object (a ChartAttribute, or one built on it) with the
// template's chart style. A template declares
//     ChartVisual {
//         chartName: "..."
//         attributes: attr
//         chartStyle: ZPieChart { ... }
//         ChartAttribute { id: attr; ... }
//     }
// The chart lies at the attribute "place" inside the visual, which stays where its symbol (or
// a frame of the symbol) puts it, and is the visual's size.
//
// Creation arguments (a map): "rect", the chart's rectangle in the symbol's coordinates (a new
// symbol lies at the page's origin, so these are page coordinates); a rectangle without area
// gives a chart of the visual's own size at its corner. Other arguments change nothing.
import QtQuick 2.5
import Zekra 1.0

ZSymbolVisual {
    id: root

    property string chartName: ""
    property QtObject attributes: null
    property QtObject chartStyle: null
    readonly property alias chartView: view

    width: 320
    height: 240
    editorRect: Qt.rect(place.x, place.y, width, height)

    readonly property point place: attributes ? attributes.place : Qt.point(0, 0)

    function getName() {
        return chartName
    }

    function finite(value) {
        return typeof value === "number" && isFinite(value)
    }

    // A list attribute as the view takes it: a document saves an empty list as nothing.
    function listOf(value) {
        return value !== undefined && value !== null && typeof value.length === "number"
            ? value : []
    }

    function isRect(r) {
        return r !== undefined && r !== null && typeof r === "object" && finite(r.x)
            && finite(r.y) && finite(r.width) && finite(r.height)
    }

    function onSetArgs(args) {
        if (args === undefined || args === null || typeof args !== "object" || !attributes)
            return
        var r = args.rect
        if (!isRect(r))
            return
        attributes.place = Qt.point(Math.min(r.x, r.x + r.width), Math.min(r.y, r.y + r.height))
        if (r.width !== 0 && r.height !== 0) {
            root.width = Math.abs(r.width)
            root.height = Math.abs(r.height)
        }
    }

    // The selection tool's resize: the rectangle, in the visual's own coordinates, becomes the
    // chart's place and size (a mirrored rectangle is taken as it covers the page).
    onResetEditorRect: {
        if (!attributes || !isRect(rect) || rect.width === 0 || rect.height === 0)
            return
        attributes.place = Qt.point(Math.min(rect.x, rect.x + rect.width),
                                    Math.min(rect.y, rect.y + rect.height))
        root.width = Math.abs(rect.width)
        root.height = Math.abs(rect.height)
    }

    ZChartView {
        id: view

        objectName: "chartView"
        x: root.place.x
        y: root.place.y
        width: root.width
        height: root.height
        rows: root.listOf(root.attributes ? root.attributes.rows : null)
        cols: root.listOf(root.attributes ? root.attributes.cols : null)
        data: root.listOf(root.attributes ? root.attributes.data : null)
        dataPalette: root.listOf(root.attributes ? root.attributes.dataPalette : null)
        legendStyle: root.attributes ? root.attributes.legendStyle : ZChartView.DefaultVLegend
        swapRowCol: !!root.attributes && root.attributes.swapRowCol
        dataControlMode: root.attributes ? root.attributes.dataControlMode
                                         : ZChartView.DataCount
        dataControlFactor: root.attributes ? root.attributes.dataControlFactor : 1
        explodeDistance: root.attributes ? root.attributes.explodeDistance : -1
        textColor: root.attributes ? root.attributes.textColor : "black"
        fontScaleFactor: root.attributes ? root.attributes.fontScaleFactor : 1
        style: root.chartStyle
    }
}

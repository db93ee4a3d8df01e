import QtQuick 2.5
import Zekra 1.0

// A thematic map chart: the regions of a region map coloured, dotted or topped with small bar
// and pie charts by the values of a table whose rows name the regions. Attributes:
//   "place"              the chart's top-left corner in the visual's coordinates; the visual's
//                        width and height are the chart's size
//   "rows", "cols"       the table's region names and measure names
//   "data"               the values, row after row
//   "dataPalette"        the colours the values ramp through, and the colours of the small
//                        charts' bars and sectors
//   "mapStyle"           measure name to its kind: 0 region colour, 1 dot, 2 bars, 3 pie (an
//                        unnamed first measure colours the regions)
//   "mapSource"          the region map, a "MAP" argument: an SVG file of titled paths or a
//                        ".zmap" file of named outlines
//   "palette"            the region colours when no measure colours them
//   "strokeColor", "strokeWidth", "showName"   the outlines and the region names
//   and the chart settings the other charts share ("legendStyle", "swapRowCol",
//   "dataControlMode", "dataControlFactor", "explodeDistance", "textColor",
//   "fontScaleFactor").
// A chart made with creation arguments shows the shipped region map of Zekrania with a table of
// its seven provinces; one read from a document shows the region map the document names, and
// none when the document names none it may reach.
//
// Creation arguments (a map; every key optional):
//   "rect"   the chart's rectangle in the symbol's coordinates (a new symbol lies at the page's
//            origin, so these are page coordinates); one without an area keeps the size
ZSymbolVisual {
    id: root

    readonly property string shippedRegionMap: "svgmap/system/zekrania.svg"

    width: 480
    height: 384
    editorRect: Qt.rect(attr.place.x, attr.place.y, width, height)

    function getName() {
        return "专题地图"
    }

    function finite(value) {
        return typeof value === "number" && isFinite(value)
    }

    function onSetArgs(args) {
        if (args === undefined || args === null || typeof args !== "object")
            return
        if (attr.mapSource && String(attr.mapSource.value) === "")
            attr.mapSource.value = shippedRegionMapUrl()
        var r = args.rect
        if (r === undefined || r === null || !finite(r.x) || !finite(r.y) || !finite(r.width)
                || !finite(r.height))
            return
        attr.place = Qt.point(Math.min(r.x, r.x + r.width), Math.min(r.y, r.y + r.height))
        if (r.width !== 0 && r.height !== 0) {
            root.width = Math.abs(r.width)
            root.height = Math.abs(r.height)
        }
    }

    // The selection tool's resize: the rectangle in the visual's own coordinates becomes the
    // chart's place and size.
    onResetEditorRect: {
        if (!finite(rect.x) || !finite(rect.y) || !finite(rect.width) || !finite(rect.height)
                || rect.width === 0 || rect.height === 0)
            return
        attr.place = Qt.point(Math.min(rect.x, rect.x + rect.width),
                              Math.min(rect.y, rect.y + rect.height))
        root.width = Math.abs(rect.width)
        root.height = Math.abs(rect.height)
    }

    // The shipped region map as a file URL of the shipped resource folder.
    function shippedRegionMapUrl() {
        var base = String(Resource.getShippedResourcePath())
        if (base === "")
            return ""
        if (base.charAt(base.length - 1) !== "/")
            base += "/"
        return base + shippedRegionMap
    }

    ZAttribute {
        id: attr

        property point place
        property var rows: ["北原", "湖滨", "西漠", "中州", "东岭", "南湾", "海岬"]
        property var cols: ["人口", "产值"]
        property var data: [32, 18, 45, 21, 12, 6, 68, 54, 40, 33, 51, 29, 27, 38]
        property var dataPalette: ["#fff3d6", "#d0452c"]
        property int legendStyle: -1
        property bool swapRowCol: false
        property int dataControlMode: 0
        property real dataControlFactor: 1
        property real explodeDistance: -1
        property color textColor: "#000000"
        property real fontScaleFactor: 1
        property var mapStyle: ({})
        property ZArgument mapSource: attr.createArgument("MAP")
        property var palette: ["#f3ead2", "#dce8f2", "#e4f0d8", "#f2dde4"]
        property color strokeColor: "#5a5a5a"
        property int strokeWidth: 1
        property bool showName: false
    }

    // A list or map read back empty from a document may arrive as null.
    ZChartView {
        id: view

        objectName: "chartView"
        x: attr.place.x
        y: attr.place.y
        width: root.width
        height: root.height
        rows: attr.rows || []
        cols: attr.cols || []
        data: attr.data || []
        dataPalette: attr.dataPalette || []
        legendStyle: attr.legendStyle
        swapRowCol: attr.swapRowCol
        dataControlMode: attr.dataControlMode
        dataControlFactor: attr.dataControlFactor
        explodeDistance: attr.explodeDistance
        textColor: attr.textColor
        fontScaleFactor: attr.fontScaleFactor
        style: ZMapChart {
            mapStyle: attr.mapStyle || ({})
            mapSource: attr.mapSource ? attr.mapSource.value : ""
            palette: attr.palette || []
            strokeColor: attr.strokeColor
            strokeWidth: attr.strokeWidth
            showName: attr.showName
        }
    }
}

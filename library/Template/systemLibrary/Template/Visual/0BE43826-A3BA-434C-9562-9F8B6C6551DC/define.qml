import QtQuick 2.5
import Zekra 1.0

// A scale bar: a bar of four segments (a centimetre each unless taken from a map) at the
// document's resolution, with the distances of 0, 1, 2 and 4 segments and a unit. Attributes:
//   "type"           the drawn style (ZSpatialScaleBar's BarType; the panel offers 0 to 6, 8
//                    and 10)
//   "spatialScale"   the distance one segment of the bar stands for
//   "unitLength"     the length of a segment in centimetres (1 unless taken from a map)
//   "linked"         whether the bar follows the scale of the map on its page: the first
//                    map projected in metres. A bar on such a page is always linked, so its
//                    ticks state the map's distances; one that opens unlinked on a map (an
//                    older document) is linked again and says so once
//   "typedDistance"  whether a linked bar keeps its distance per segment (a typed one) while
//                    its segment stays readable, only the segment's length following the map;
//                    otherwise it takes a round distance near a centimetre
//   "unit"           the unit's text
//   "drawWithScale"  whether the distances and the unit are drawn
//   "place"          the top-left corner of the bar in the visual's coordinates: the bar lies
//                    there and the visual stays where its symbol (or a frame) puts it, so the
//                    editor rectangle is the bar's own box in the symbol's coordinates
// The visual is as large as the bar, which sizes itself for its type, its labels and the
// resolution a moment after a change. The selection tool moves and turns it, but its resize
// changes nothing: the bar is four centimetres long by definition. A distance the bar refuses
// (one that is not finite or lies beyond the range of a 64-bit integer, as a damaged document
// may hold) gives way to the bar's own value.
//
// Creation arguments: a point or rectangle, or a map whose "rect" is one, gives the place (in
// the symbol's coordinates, which for a new symbol are the page's).
ZSymbolVisual {
    id: root

    width: bar.width
    height: bar.height
    editorRect: Qt.rect(attr.place.x, attr.place.y, bar.width, bar.height)

    readonly property Item scaleBar: bar

    function getName() {
        return "比例尺"
    }

    function finite(value) {
        return typeof value === "number" && isFinite(value)
    }

    // The map a linked bar follows: the first map on the bar's page whose reference is
    // projected in metres, as "取自地图" finds it; null when there is none.
    readonly property var pageMap: findPageMap(root.symbolParent ? root.symbolParent.page : null)

    function findPageMap(page) {
        var children = page ? page.symbolChildren : []
        for (var i = 0; i < children.length; ++i) {
            var visual = children[i] ? children[i].visual : null
            if (!visual || typeof visual.isProjectedInMetres !== "function")
                continue
            // Read so that a change of the reference finds the map again.
            var reference = visual.spatialReference
            if (reference !== "" && visual.isProjectedInMetres())
                return visual
        }
        return null
    }

    // A bar on a page with a map in metres follows that map, so it never states a distance the
    // map does not have. A bar that was not linked (one saved before, or one placed on the
    // page) is linked outside the undo history, as the map's scale is the bar's own state;
    // its distance is kept when the map can show it truly, and a change is told once.
    property bool relinkTold: false

    function relink() {
        if (!root.pageMap || attr.linked || bar.metresPerUnit(attr.unit) <= 0)
            return
        var scale = attr.spatialScale
        var length = attr.unitLength
        bar.spatialScale = scale
        bar.unitLength = length
        attr.typedDistance = bar.roundedToLabel(scale) === scale
        attr.linked = true
        // A distance the map could not keep was no choice to hold on to.
        if (attr.spatialScale !== scale)
            attr.typedDistance = false
        if (!root.relinkTold && (attr.spatialScale !== scale || attr.unitLength !== length)) {
            root.relinkTold = true
            Logger.showInfo("比例尺已按地图的比例尺标注：每段 "
                            + attr.spatialScale + " " + attr.unit)
        }
    }

    // Later in the turn, once a document being read has given the attributes their values.
    onPageMapChanged: Qt.callLater(relink)
    Component.onCompleted: Qt.callLater(relink)

    function onSetArgs(args) {
        if (args === undefined || args === null || typeof args !== "object")
            return
        var r = args.rect !== undefined ? args.rect : args
        if (r !== null && typeof r === "object" && finite(r.x) && finite(r.y))
            attr.place = Qt.point(r.x, r.y)
    }

    ZAttribute {
        id: attr

        property int type: ZSpatialScaleBar.BT_AlternatingScaleBar1
        property real spatialScale: 50
        property real unitLength: 1
        property bool linked: false
        property bool typedDistance: false
        property string unit: "km"
        property bool drawWithScale: true
        // The top-left corner of the bar in the visual's coordinates.
        property point place

        onSpatialScaleChanged: {
            bar.spatialScale = spatialScale
            if (bar.spatialScale !== spatialScale)
                spatialScale = bar.spatialScale
        }
        onUnitLengthChanged: {
            bar.unitLength = unitLength
            if (bar.unitLength !== unitLength)
                unitLength = bar.unitLength
        }
    }

    ZSpatialScaleBar {
        id: bar

        x: attr.place.x
        y: attr.place.y
        drawAsUI: false
        type: attr.type
        unit: attr.unit
        drawWithScale: attr.drawWithScale
        linkedMap: attr.linked ? root.pageMap : null
        keepDistance: attr.typedDistance
        Component.onCompleted: {
            spatialScale = attr.spatialScale
            unitLength = attr.unitLength
        }
        // A linked bar takes its distance and segment length from the map; the attributes
        // keep them, so a document saved with the bar shows them without the map.
        onSpatialScaleChanged: {
            if (attr.linked && attr.spatialScale !== spatialScale)
                attr.spatialScale = spatialScale
        }
        onUnitLengthChanged: {
            if (attr.linked && attr.unitLength !== unitLength)
                attr.unitLength = unitLength
        }
    }
}

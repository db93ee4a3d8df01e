import QtQuick 2.5
import Zekra 1.0

// A map sheet: a map stage that shows its extent in its spatial reference inside a white band
// of 30 around the map area, which starts pale blue. The symbols placed on it keep their
// projected places when the extent or the sheet's size changes, and the sheet clips them to
// its rectangle.
//
// Without arguments it shows the whole world in WGS 84 (longitude and latitude in degrees),
// north up. Creation arguments, a map with
//   "rect"              the sheet's rectangle, margin band included, in the coordinates of the
//                       page it is drawn on (RectCreator); or
//   "content"           a rectangle whose size is the map area's: the sheet is that size plus
//                       the margin on each side, at (0, 0);
//   "spatialReference"  the WKT text of the spatial reference (else WGS 84);
//   "spatialPosition"   the extent in projected units, (x, y) at the map area's top left and a
//                       negative height for north up (else the reference's area: the world
//                       for degrees, a projection's area of use).
// Arguments without a usable rectangle change nothing. The stage fits every extent to the map
// area at one scale, inside the world for degrees, so the map is never stretched.
//
// A new sheet has one graticule, 10 degrees between its meridians and between its parallels.
ZMapStage {
    id: map

    readonly property string worldReference: 'GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563,AUTHORITY["EPSG","7030"]],AUTHORITY["EPSG","6326"]],PRIMEM["Greenwich",0,AUTHORITY["EPSG","8901"]],UNIT["degree",0.0174532925199433,AUTHORITY["EPSG","9122"]],AUTHORITY["EPSG","4326"]]'

    readonly property color seaColor: "#dcecf7"

    clip: true

    // A grid with the decoration as its QObject parent, so that the QML engine never collects
    // it; the decoration deletes it with its list.
    Component {
        id: graticuleMaker
        ZMapGrid {
            gridType: "Graticule"
            xInterval: 10
            yInterval: 10
        }
    }

    function getName() {
        return "地图"
    }

    function finite(value) {
        return typeof value === "number" && isFinite(value)
    }

    function isRect(r) {
        return r !== undefined && r !== null && typeof r === "object" && finite(r.x)
            && finite(r.y) && finite(r.width) && finite(r.height)
    }

    // The reference's area as the stage fits it to the map area; the world, north up, when the
    // reference names none.
    function areaExtent() {
        var area = referenceExtent()
        return area.width !== 0 && area.height !== 0 ? area : Qt.rect(-180, 90, 360, -180)
    }

    function onSetArgs(args) {
        if (args === undefined || args === null || typeof args !== "object")
            return
        var margin = mapMargin
        if (isRect(args.content)) {
            var c = args.content
            adjustEditorRect(Qt.rect(0, 0, Math.abs(c.width) + 2 * margin,
                                     Math.abs(c.height) + 2 * margin))
        } else if (isRect(args.rect)) {
            var r = args.rect
            adjustEditorRect(Qt.rect(Math.min(r.x, r.x + r.width), Math.min(r.y, r.y + r.height),
                                     Math.abs(r.width), Math.abs(r.height)))
        } else {
            return
        }
        if (typeof args.spatialReference === "string" && args.spatialReference !== "")
            spatialReference = args.spatialReference
        spatialPosition = isRect(args.spatialPosition) ? args.spatialPosition : areaExtent()
    }

    Component.onCompleted: {
        // A document being opened sets its own reference, extent and background after this.
        spatialReference = worldReference
        spatialPosition = areaExtent()
        // A pale sea under the white band, so a new sheet shows on a white page.
        if (background && background.attributeObject
                && background.attributeObject.color !== undefined)
            background.attributeObject.color = seaColor
        // A document's "grids" replace the list, the graticule included, when it is opened.
        if (mapDecoration)
            mapDecoration.appendMapGrid(graticuleMaker.createObject(mapDecoration))
    }
}

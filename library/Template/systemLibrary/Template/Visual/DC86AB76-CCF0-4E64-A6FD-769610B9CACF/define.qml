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
//                       negative height for north up (else the world, widened about its
//                       centre to the map area's aspect).
// Arguments without a usable rectangle change nothing.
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

    // Longitude -180 to 180 and latitude -90 to 90, north up, the shorter side widened about
    // the centre so the extent has the aspect of a map area width by height.
    function worldExtent(width, height) {
        var w = 360
        var h = 180
        if (width > 0 && height > 0) {
            if (width * h > height * w)
                w = h * width / height
            else
                h = w * height / width
        }
        return Qt.rect(-w / 2, h / 2, w, -h)
    }

    function contentWidth() {
        return width - 2 * mapMargin
    }

    function contentHeight() {
        return height - 2 * mapMargin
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
        spatialPosition = isRect(args.spatialPosition)
            ? args.spatialPosition : worldExtent(contentWidth(), contentHeight())
    }

    Component.onCompleted: {
        // A document being opened sets its own reference, extent and background after this.
        spatialReference = worldReference
        spatialPosition = worldExtent(contentWidth(), contentHeight())
        // A pale sea under the white band, so a new sheet shows on a white page.
        if (background && background.attributeObject
                && background.attributeObject.color !== undefined)
            background.attributeObject.color = seaColor
        // A document's "grids" replace the list, the graticule included, when it is opened.
        if (mapDecoration)
            mapDecoration.appendMapGrid(graticuleMaker.createObject(mapDecoration))
    }
}

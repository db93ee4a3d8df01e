.pragma library
// The creation arguments of the military mark templates: the points MilitaryCreator.qml
// places ("points", or a plain list of points), handed to the mark's geometry. While the
// creator still places points ("complete" false) the mark is built as being drawn; otherwise
// as finished.
.import "LineArgs.js" as LineArgs

// Hands the points of args to geometry (a ZMilitaryGeometry). Arguments without a point, or
// with an element that is not a finite point, change nothing.
function setPoints(geometry, args) {
    if (!geometry)
        return
    var points = LineArgs.points(args, 1)
    if (!points)
        return
    geometry.setArrowInnerCps(points, args.complete === false)
}

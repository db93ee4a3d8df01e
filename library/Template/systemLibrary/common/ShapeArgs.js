// The creation arguments of the shape templates: their geometries' onSetArgs(args) hand the
// arguments to one of these functions. Arguments that do not fit change nothing, so a step
// without a usable value leaves the shape as it was.
.pragma library

// The rectangle that args gives, as {x, y, width, height} of finite numbers, or null: args is
// a rectangle itself (the program passes one, for instance for the marker of an imported
// point) or a map whose "rect" holds one (RectCreator).
function rectOf(args) {
    if (args === undefined || args === null || typeof args !== "object")
        return null
    var r = args.rect !== undefined ? args.rect : args
    if (r === undefined || r === null || typeof r !== "object")
        return null
    var x = Number(r.x)
    var y = Number(r.y)
    var width = Number(r.width)
    var height = Number(r.height)
    if (!isFinite(x) || !isFinite(y) || !isFinite(width) || !isFinite(height))
        return null
    return { x: x, y: y, width: width, height: height }
}

// Geometries that follow a reference rectangle (rectangle, ellipse, regular polygon, rings,
// arc, pie, speech bubbles): the rectangle of args becomes the reference rectangle. Its shape
// parameters are ratios of that rectangle, so they scale with it.
function setRect(geometry, args) {
    var r = rectOf(args)
    if (!geometry || !r)
        return
    // Corner 0 moves the top-left corner and keeps the opposite edges; corner 2 then sets
    // the size.
    geometry.setControlPoint(0, Qt.point(r.x, r.y), 0, true)
    geometry.setControlPoint(2, Qt.point(r.x + r.width, r.y + r.height), 0, true)
}

// A polygon (ZShapePolygon) through the points of args.points (PolylineCreator), closed back
// to its first point. Fewer than two points, or a point that is not a pair of finite numbers,
// change nothing.
function setClosedPoints(geometry, args) {
    if (!geometry || args === undefined || args === null || typeof args !== "object")
        return
    var given = args.points
    if (given === undefined || given === null || given.length === undefined)
        return
    var points = []
    for (var i = 0; i < given.length; ++i) {
        var p = given[i]
        if (p === undefined || p === null)
            return
        var x = Number(p.x)
        var y = Number(p.y)
        if (!isFinite(x) || !isFinite(y))
            return
        points.push(Qt.point(x, y))
    }
    if (points.length < 2)
        return
    // The polygon stores its first point again at the end; a list whose ends meet is taken
    // as closed.
    points.push(points[0])
    geometry.setPoints(points, false)
}

.pragma library
// Reads the creation arguments of the line, curve and connector templates. The shared
// creators send design page points: "points" (a list of points), or "start" and "end". A
// plain list of points is taken the same way, and a rectangle ("rect", or the arguments
// themselves) stands for its top-left and bottom-right corners.
//
// Only finite numbers pass: a geometry never stores a point that is not a number.

function isPoint(p) {
    return p !== undefined && p !== null && typeof p.x === "number" && typeof p.y === "number" &&
        isFinite(p.x) && isFinite(p.y)
}

function isRect(r) {
    return isPoint(r) && typeof r.width === "number" && typeof r.height === "number" &&
        isFinite(r.width) && isFinite(r.height)
}

// The points of args in order, or null when args hold fewer than minimum of them or a list
// holding something that is not a finite point.
function points(args, minimum) {
    if (args === undefined || args === null)
        return null
    var source = null
    if (args.points !== undefined && args.points !== null && args.points.length !== undefined)
        source = args.points
    else if (typeof args.length === "number" && typeof args !== "string")
        source = args
    var result = []
    if (source !== null) {
        for (var i = 0; i < source.length; ++i) {
            if (!isPoint(source[i]))
                return null
            result.push(Qt.point(source[i].x, source[i].y))
        }
    } else if (isPoint(args.start) && isPoint(args.end)) {
        result = [Qt.point(args.start.x, args.start.y), Qt.point(args.end.x, args.end.y)]
    } else {
        var r = args.rect !== undefined ? args.rect : args
        if (isRect(r))
            result = [Qt.point(r.x, r.y), Qt.point(r.x + r.width, r.y + r.height)]
    }
    return result.length >= minimum ? result : null
}

// The Bezier nodes of args.nodes (BezierCreator), each a list of three points: anchor,
// incoming handle, outgoing handle. Null when there are fewer than minimum nodes or a node
// that is not three finite points.
function nodes(args, minimum) {
    if (args === undefined || args === null || args.nodes === undefined || args.nodes === null ||
            args.nodes.length === undefined)
        return null
    var result = []
    for (var i = 0; i < args.nodes.length; ++i) {
        var node = args.nodes[i]
        if (node === undefined || node === null || node.length !== 3)
            return null
        for (var j = 0; j < 3; ++j) {
            if (!isPoint(node[j]))
                return null
        }
        result.push([Qt.point(node[0].x, node[0].y), Qt.point(node[1].x, node[1].y),
                     Qt.point(node[2].x, node[2].y)])
    }
    return result.length >= minimum ? result : null
}

// The point at fraction t of the way from a to b, moved by bow times the length of a-b to the
// side of the line that lies upwards on screen for a line pointing right (the +90 degree side).
function sidePoint(a, b, t, bow) {
    var dx = b.x - a.x
    var dy = b.y - a.y
    return Qt.point(a.x + dx * t + dy * bow, a.y + dy * t - dx * bow)
}

// Free transform: the element beneath warped by a grid of three by three points that the user
// drags on the page. The picture passes through every point: the corners, the middles of the
// edges and the centre. Its attribute:
//   controlPoints   the nine points row by row from the top-left corner, relative to the
//                   top-left corner of the element's box; empty: the element's own grid with
//                   its middle column raised by a fifth of its height, a gentle arch
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect

    tranformational: true

    readonly property var points: {
        var stored = attr.controlPoints
        if (stored && stored.length === 9)
            return stored
        var w = effect.area.width
        var h = effect.area.height
        var lift = h / 5
        var grid = []
        for (var row = 0; row < 3; ++row) {
            for (var column = 0; column < 3; ++column)
                grid.push(Qt.point(column * w / 2, row * h / 2 - (column === 1 ? lift : 0)))
        }
        return grid
    }
    property var __cps: []
    function updateControlPoints() {
        __cps = effect.points
    }

    // The control net of the quadratic patch through the points: along every row, then along
    // every column, a middle point m becomes 2m - (first + last) / 2.
    readonly property var net: {
        var p = points
        var rows = []
        var i
        for (i = 0; i < 9; ++i)
            rows.push(Qt.point(p[i].x, p[i].y))
        for (var row = 0; row < 3; ++row) {
            var a = rows[row * 3], m = rows[row * 3 + 1], b = rows[row * 3 + 2]
            rows[row * 3 + 1] = Qt.point(2 * m.x - (a.x + b.x) / 2, 2 * m.y - (a.y + b.y) / 2)
        }
        for (var column = 0; column < 3; ++column) {
            var c = rows[column], n = rows[3 + column], d = rows[6 + column]
            rows[3 + column] = Qt.point(2 * n.x - (c.x + d.x) / 2, 2 * n.y - (c.y + d.y) / 2)
        }
        return rows
    }
    // The patch lies inside its control net's box.
    readonly property rect box: {
        var minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity
        for (var i = 0; i < net.length; ++i) {
            minX = Math.min(minX, net[i].x)
            maxX = Math.max(maxX, net[i].x)
            minY = Math.min(minY, net[i].y)
            maxY = Math.max(maxY, net[i].y)
        }
        if (!isFinite(minX) || !isFinite(minY) || !isFinite(maxX) || !isFinite(maxY))
            return Qt.rect(0, 0, 0, 0)
        return Qt.rect(minX, minY, maxX - minX, maxY - minY)
    }

    ShaderEffect {
        x: effect.area.x + effect.box.x
        y: effect.area.y + effect.box.y
        width: effect.box.width
        height: effect.box.height
        mesh: GridMesh { resolution: Qt.size(32, 32) }
        property variant source: effect.sourceTexture
        property point origin: Qt.point(effect.box.x, effect.box.y)
        property point p0: effect.net[0]
        property point p1: effect.net[1]
        property point p2: effect.net[2]
        property point p3: effect.net[3]
        property point p4: effect.net[4]
        property point p5: effect.net[5]
        property point p6: effect.net[6]
        property point p7: effect.net[7]
        property point p8: effect.net[8]
        vertexShader: "
            attribute highp vec4 qt_Vertex;
            attribute highp vec2 qt_MultiTexCoord0;
            uniform highp mat4 qt_Matrix;
            uniform highp vec2 origin;
            uniform highp vec2 p0;
            uniform highp vec2 p1;
            uniform highp vec2 p2;
            uniform highp vec2 p3;
            uniform highp vec2 p4;
            uniform highp vec2 p5;
            uniform highp vec2 p6;
            uniform highp vec2 p7;
            uniform highp vec2 p8;
            varying highp vec2 qt_TexCoord0;
            highp vec3 weights(highp float t) {
                return vec3((1.0 - t) * (1.0 - t), 2.0 * t * (1.0 - t), t * t);
            }
            void main() {
                highp vec3 u = weights(qt_MultiTexCoord0.x);
                highp vec3 v = weights(qt_MultiTexCoord0.y);
                highp vec2 top = u.x * p0 + u.y * p1 + u.z * p2;
                highp vec2 middle = u.x * p3 + u.y * p4 + u.z * p5;
                highp vec2 bottom = u.x * p6 + u.y * p7 + u.z * p8;
                highp vec2 at = v.x * top + v.y * middle + v.z * bottom;
                qt_TexCoord0 = qt_MultiTexCoord0;
                gl_Position = qt_Matrix * vec4(at - origin + qt_Vertex.xy * 0.0, 0.0, 1.0);
            }"
    }

    ZAttribute {
        id: attr
        property variant controlPoints: []
    }
}

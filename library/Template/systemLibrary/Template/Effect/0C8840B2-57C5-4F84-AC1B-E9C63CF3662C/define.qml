// Projective transform: the element beneath seen in perspective, its four corners dragged by
// the user on the page; straight lines stay straight. Its attribute:
//   controlPoints   the corners top-left, top-right, bottom-right, bottom-left, relative to the
//                   top-left corner of the element's box; empty: the element tilted back, its
//                   top edge narrowed by a tenth of its width on each side
// Four corners that do not make a convex shape have no perspective view: the element is then
// spread bilinearly between them.
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect

    tranformational: true

    readonly property var points: {
        var stored = attr.controlPoints
        if (stored && stored.length === 4)
            return stored
        var w = effect.area.width
        var h = effect.area.height
        return [Qt.point(w / 10, 0), Qt.point(w * 9 / 10, 0), Qt.point(w, h), Qt.point(0, h)]
    }
    property var __cps: []
    function updateControlPoints() {
        __cps = effect.points
    }

    // Whether the corners, in order, turn the same way at every corner.
    readonly property bool convex: {
        var p = points
        var sign = 0
        for (var i = 0; i < 4; ++i) {
            var a = p[i], b = p[(i + 1) % 4], c = p[(i + 2) % 4]
            var cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x)
            if (Math.abs(cross) < 1e-9)
                return false
            var s = cross > 0 ? 1 : -1
            if (sign !== 0 && s !== sign)
                return false
            sign = s
        }
        return true
    }
    // The projective map of the unit square onto the corners (u, v) -> (x, y):
    // x = (a u + b v + c) / w, y = (d u + e v + f) / w, w = g u + h v + 1.
    readonly property var map: {
        var p = points
        var x0 = p[0].x, y0 = p[0].y, x1 = p[1].x, y1 = p[1].y
        var x2 = p[2].x, y2 = p[2].y, x3 = p[3].x, y3 = p[3].y
        var g = 0, h = 0
        var sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3
        if (convex && (Math.abs(sx) > 1e-9 || Math.abs(sy) > 1e-9)) {
            var dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2
            var den = dx1 * dy2 - dx2 * dy1
            if (Math.abs(den) > 1e-12) {
                g = (sx * dy2 - dx2 * sy) / den
                h = (dx1 * sy - sx * dy1) / den
            }
        }
        return {
            row0: Qt.vector3d(x1 - x0 + g * x1, x3 - x0 + h * x3, x0),
            row1: Qt.vector3d(y1 - y0 + g * y1, y3 - y0 + h * y3, y0),
            row2: Qt.vector3d(g, h, 1)
        }
    }
    readonly property rect box: {
        var minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity
        for (var i = 0; i < 4; ++i) {
            minX = Math.min(minX, points[i].x)
            maxX = Math.max(maxX, points[i].x)
            minY = Math.min(minY, points[i].y)
            maxY = Math.max(maxY, points[i].y)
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
        property real projective: effect.convex ? 1 : 0
        property vector3d row0: effect.map.row0
        property vector3d row1: effect.map.row1
        property vector3d row2: effect.map.row2
        property point c0: effect.points[0]
        property point c1: effect.points[1]
        property point c2: effect.points[2]
        property point c3: effect.points[3]
        vertexShader: "
            attribute highp vec4 qt_Vertex;
            attribute highp vec2 qt_MultiTexCoord0;
            uniform highp mat4 qt_Matrix;
            uniform highp vec2 origin;
            uniform highp float projective;
            uniform highp vec3 row0;
            uniform highp vec3 row1;
            uniform highp vec3 row2;
            uniform highp vec2 c0;
            uniform highp vec2 c1;
            uniform highp vec2 c2;
            uniform highp vec2 c3;
            varying highp vec2 qt_TexCoord0;
            void main() {
                highp vec3 uv = vec3(qt_MultiTexCoord0, 1.0);
                highp vec2 at;
                if (projective > 0.5) {
                    at = vec2(dot(row0, uv), dot(row1, uv)) / dot(row2, uv);
                } else {
                    highp vec2 top = mix(c0, c1, uv.x);
                    highp vec2 bottom = mix(c3, c2, uv.x);
                    at = mix(top, bottom, uv.y);
                }
                qt_TexCoord0 = qt_MultiTexCoord0;
                gl_Position = qt_Matrix * vec4(at - origin + qt_Vertex.xy * 0.0, 0.0, 1.0);
            }"
    }

    ZAttribute {
        id: attr
        property variant controlPoints: []
    }
}

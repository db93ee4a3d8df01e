// Bends the element beneath (the source) along a path: the source's box becomes a band of the
// source's height that follows the path, the path lying at `pathPostionPrecent` across the
// band (0.5: on its middle line). The deriving template sets `kind`:
//   "curve"  the path is a curve of Bezier nodes (in-handle, anchor, out-handle triples)
//   "arc"    the path is the arc through three points (middle point, start, end)
// and `defaultPoints(w, h)`, the control points used while the attribute "controlPoints" is
// empty (w and h are the source's size).
//
// Control points are kept relative to the top-left corner of the source's box, as the on-page
// editors of the curve and arc morphs expect ("__cps" after "updateControlPoints()"). The
// band is drawn by a grid mesh whose vertices read their places from the "curvemorph" lookup
// image: one sample of the path per column of the grid.
//
// Attributes (declared by the deriving template in the ZAttribute it hands over as
// `attributes`):
//   controlPoints        the path's points; empty: defaultPoints
//   pathPostionPrecent   where the path lies across the band, 0 (top edge) to 1 (bottom edge)
//   repeat               0: the source is stretched along the whole path; 1: it repeats along
//                        the path at its own width
import QtQuick 2.5
import Zekra 1.0

SourceFilterEffect {
    id: effect

    property string kind: "curve"
    property var defaultPoints: function(w, h) { return [] }

    tranformational: true

    // The points in use and the ones the editors read.
    readonly property var points: {
        var stored = effect.attributes ? effect.attributes.controlPoints : undefined
        if (stored && stored.length > 0)
            return stored
        return effect.defaultPoints(effect.area.width, effect.area.height)
    }
    property var __cps: []
    function updateControlPoints() {
        __cps = effect.points
    }

    property QtObject attributes: null
    readonly property real percent: {
        var p = attributes ? Number(attributes.pathPostionPrecent) : 0.5
        return isFinite(p) ? Math.max(0, Math.min(1, p)) : 0.5
    }
    readonly property bool repeating: attributes ? Number(attributes.repeat) === 1 : false

    // The band's box ("bbx", relative to the source's box).
    readonly property var band: {
        var h = effect.area.height
        if (h <= 0 || !effect.points || effect.points.length === 0)
            return { grid: 0, bbx: Qt.rect(0, 0, 0, 0) }
        return effect.kind === "arc" ? zMath.getArcMorphEffectBBX(effect.points, h, effect.percent)
                                     : zMath.getCurveMorphEffectBBX(effect.points, h,
                                                                    effect.percent)
    }
    readonly property bool bent: band.bbx.width > 0 && band.bbx.height > 0 && band.grid > 0
    // Samples along the path, one per vertex column of the mesh. Fixed, so the lookup image
    // is always asked for at its final width.
    readonly property int samples: 401

    function lookupId() {
        var coords = []
        for (var i = 0; i < points.length; ++i)
            coords.push(points[i].x, points[i].y)
        // The curve is sampled evenly by length, so the source is not squeezed where the
        // nodes lie close together.
        var name = kind === "arc" ? "arc" : "curve_nodensity"
        return name + "/" + percent + "/" + area.height + "/" + coords.join(",")
    }

    // The lookup image: two columns per sample, read back by the mesh below.
    Image {
        id: lookup
        width: 0
        height: 0
        smooth: false
        mipmap: false
        cache: false
        source: effect.bent ? "image://curvemorph/" + effect.lookupId() : ""
        sourceSize.width: effect.samples * 2
        sourceSize.height: 16
    }

    ShaderEffect {
        id: bandMesh
        visible: effect.bent && lookup.status === Image.Ready
        x: effect.area.x + effect.band.bbx.x
        y: effect.area.y + effect.band.bbx.y
        width: effect.band.bbx.width
        height: effect.band.bbx.height
        mesh: GridMesh { resolution: Qt.size(effect.samples - 1, 1) }
        property variant source: effect.sourceTexture
        property variant lookup: lookup
        property real samples: effect.samples
        property real bandHeight: effect.area.height
        property point origin: Qt.point(effect.band.bbx.x, effect.band.bbx.y)
        property real repeatWidth: effect.repeating ? effect.area.width : 0
        vertexShader: "
            attribute highp vec4 qt_Vertex;
            attribute highp vec2 qt_MultiTexCoord0;
            uniform highp mat4 qt_Matrix;
            uniform sampler2D lookup;
            uniform highp float samples;
            uniform highp float bandHeight;
            uniform highp vec2 origin;
            uniform highp float repeatWidth;
            varying highp vec2 coord;
            // A number stored as a low and a high pixel, two rows apart.
            highp float number(highp float column, highp float row) {
                highp vec4 low = floor(texture2D(lookup, vec2(column, (row + 0.5) / 16.0))
                                       * 255.0 + 0.5);
                highp vec4 high = floor(texture2D(lookup, vec2(column, (row + 2.5) / 16.0))
                                        * 255.0 + 0.5);
                highp float n = high.g * 16777216.0 + high.b * 65536.0 + low.r * 256.0 + low.g;
                highp float v = n + low.b / 255.0;
                return high.r > 127.0 ? -v : v;
            }
            void main() {
                highp float f = floor(qt_MultiTexCoord0.x * (samples - 1.0) + 0.5);
                highp float column = (2.0 * f + 0.5) / (2.0 * samples);
                highp vec2 centre = vec2(number(column, 0.0), number(column, 4.0));
                highp float across = radians(number(column, 8.0));
                highp float length = number(column, 12.0);
                highp vec2 side = vec2(cos(across), -sin(across));
                highp vec2 at = centre + (0.5 - qt_MultiTexCoord0.y) * bandHeight * side;
                coord = vec2(repeatWidth > 0.0 ? length / repeatWidth : qt_MultiTexCoord0.x,
                             qt_MultiTexCoord0.y);
                gl_Position = qt_Matrix * vec4(at - origin + qt_Vertex.xy * 0.0, 0.0, 1.0);
            }"
        fragmentShader: "
            varying highp vec2 coord;
            uniform sampler2D source;
            uniform highp float repeatWidth;
            uniform lowp float qt_Opacity;
            void main() {
                highp float u = repeatWidth > 0.0 ? fract(coord.x) : clamp(coord.x, 0.0, 1.0);
                gl_FragColor = texture2D(source, vec2(u, clamp(coord.y, 0.0, 1.0))) * qt_Opacity;
            }"
    }

    // Without a path the source shows as it is.
    ShaderEffect {
        visible: !effect.bent
        x: effect.area.x
        y: effect.area.y
        width: effect.bent ? 0 : effect.area.width
        height: effect.bent ? 0 : effect.area.height
        property variant source: effect.sourceTexture
    }
}

// The tone curves: four curves in the unit square map input levels to output levels, one for
// all channels and one each for red, green and blue. Each channel c becomes
// rgbCurve(cCurve(c)). The shader samples each curve as a 256 x 1 lookup picture of the image
// provider "histogram". Attributes:
//   rgbPoints, rPoints, gPoints, bPoints  the control points of each curve as the provider's
//                                         id text "x_y_x_y..."
//   channel, shadow, midtone, highlight   the single curve of older documents: outputs 0 to 255
//                                         at the inputs 64, 128 and 192 on the channels given
//                                         by channel (0 all, 1 red, 2 green, 3 blue). They are
//                                         read once into the points of that curve and then
//                                         set to -1, which means none.
// A new effect starts with a gentle S on the all-channel curve, which adds contrast.
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect

    // A straight curve: every level stays as it is.
    readonly property string identity: "0_0_1_1"

    // The control points (x, y) of an id text, numbers joined by "_".
    function pointsText(points) {
        var parts = []
        for (var i = 0; i < points.length; ++i)
            parts.push(String(points[i].x), String(points[i].y))
        return parts.join("_")
    }

    // The older single curve becomes five points on the curve of its channel; the other
    // curves stay straight. A channel outside 0 to 3 changed nothing and becomes no curve.
    function convertSliders() {
        if (attr.channel < 0 && attr.shadow < 0 && attr.midtone < 0 && attr.highlight < 0)
            return
        var level = function (value, fallback) {
            var v = value < 0 ? fallback : value
            return Math.min(1, Math.max(0, v / 255))
        }
        var curve = effect.pointsText([Qt.point(0, 0), Qt.point(0.25, level(attr.shadow, 40)),
                                       Qt.point(0.5, level(attr.midtone, 128)),
                                       Qt.point(0.75, level(attr.highlight, 216)),
                                       Qt.point(1, 1)])
        var channel = attr.channel < 0 ? 0 : attr.channel
        attr.rgbPoints = channel === 0 ? curve : effect.identity
        attr.rPoints = channel === 1 ? curve : effect.identity
        attr.gPoints = channel === 2 ? curve : effect.identity
        attr.bPoints = channel === 3 ? curve : effect.identity
        attr.channel = -1
        attr.shadow = -1
        attr.midtone = -1
        attr.highlight = -1
    }

    ShaderEffect {
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        property variant source: effect.sourceTexture
        property variant rgbCurve: rgbLookup
        property variant rCurve: rLookup
        property variant gCurve: gLookup
        property variant bCurve: bLookup
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform sampler2D rgbCurve;
            uniform sampler2D rCurve;
            uniform sampler2D gCurve;
            uniform sampler2D bCurve;
            uniform lowp float qt_Opacity;
            // The output of curve at the level v: pixel i of the lookup holds the output at
            // i / 255, so v is read at the centre of its pixel, between pixels interpolated.
            highp float lookUp(sampler2D curve, highp float v) {
                return texture2D(curve, vec2((clamp(v, 0.0, 1.0) * 255.0 + 0.5) / 256.0, 0.5)).r;
            }
            void main() {
                lowp vec4 c = texture2D(source, qt_TexCoord0);
                highp vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
                rgb = vec3(lookUp(rgbCurve, lookUp(rCurve, rgb.r)),
                           lookUp(rgbCurve, lookUp(gCurve, rgb.g)),
                           lookUp(rgbCurve, lookUp(bCurve, rgb.b)));
                gl_FragColor = vec4(rgb * c.a, c.a) * qt_Opacity;
            }"
    }

    // The lookup pictures, used as textures only.
    Image {
        id: rgbLookup
        visible: false
        width: 0
        height: 0
        source: "image://histogram/" + attr.rgbPoints
    }
    Image {
        id: rLookup
        visible: false
        width: 0
        height: 0
        source: "image://histogram/" + attr.rPoints
    }
    Image {
        id: gLookup
        visible: false
        width: 0
        height: 0
        source: "image://histogram/" + attr.gPoints
    }
    Image {
        id: bLookup
        visible: false
        width: 0
        height: 0
        source: "image://histogram/" + attr.bPoints
    }

    ZAttribute {
        id: attr
        property string rgbPoints: "0_0_0.25_0.1568627450980392_0.5_0.5019607843137255_0.75_0.8470588235294118_1_1"
        property string rPoints: "0_0_1_1"
        property string gPoints: "0_0_1_1"
        property string bPoints: "0_0_1_1"
        property int channel: -1
        property int shadow: -1
        property int midtone: -1
        property int highlight: -1

        // A document reads its attributes one by one: the conversion waits until all are in.
        onChannelChanged: Qt.callLater(effect.convertSliders)
        onShadowChanged: Qt.callLater(effect.convertSliders)
        onMidtoneChanged: Qt.callLater(effect.convertSliders)
        onHighlightChanged: Qt.callLater(effect.convertSliders)
    }
}

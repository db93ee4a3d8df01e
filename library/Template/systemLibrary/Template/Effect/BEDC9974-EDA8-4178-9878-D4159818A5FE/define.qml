// The tone curve: a smooth curve through black (0, 0), three points at the inputs 64, 128 and
// 192 and white (255, 255) maps every input level to an output level. Attributes:
//   shadow, midtone, highlight  the outputs at the inputs 64, 128 and 192, 0 to 255
//   channel                     the channels the curve applies to: 0 all, 1 red, 2 green, 3 blue
// The default is a gentle S, which adds contrast.
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect

    ShaderEffect {
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        property variant source: effect.sourceTexture
        property real y1: attr.shadow / 255
        property real y2: attr.midtone / 255
        property real y3: attr.highlight / 255
        property vector3d channels: Qt.vector3d(attr.channel === 0 || attr.channel === 1 ? 1 : 0,
                                             attr.channel === 0 || attr.channel === 2 ? 1 : 0,
                                             attr.channel === 0 || attr.channel === 3 ? 1 : 0)
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform highp float y1;
            uniform highp float y2;
            uniform highp float y3;
            uniform lowp vec3 channels;
            // One Catmull-Rom segment from p1 to p2.
            highp float segment(highp float p0, highp float p1, highp float p2, highp float p3, highp float f) {
                return 0.5 * (2.0 * p1 + (p2 - p0) * f + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * f * f
                              + (3.0 * p1 - p0 - 3.0 * p2 + p3) * f * f * f);
            }
            // The curve through 0, y1, y2, y3 and 1 at the inputs 0, 1/4, 1/2, 3/4 and 1.
            highp float curve(highp float v) {
                highp float t = clamp(v, 0.0, 1.0) * 4.0;
                if (t < 1.0)
                    return segment(-y1, 0.0, y1, y2, t);
                if (t < 2.0)
                    return segment(0.0, y1, y2, y3, t - 1.0);
                if (t < 3.0)
                    return segment(y1, y2, y3, 1.0, t - 2.0);
                return segment(y2, y3, 1.0, 2.0 - y3, t - 3.0);
            }
            void main() {
                lowp vec4 c = texture2D(source, qt_TexCoord0);
                highp vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
                highp vec3 mapped = vec3(curve(rgb.r), curve(rgb.g), curve(rgb.b));
                rgb = clamp(mix(rgb, mapped, channels), 0.0, 1.0);
                gl_FragColor = vec4(rgb * c.a, c.a) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int channel: 0
        property int shadow: 40
        property int midtone: 128
        property int highlight: 216
    }
}

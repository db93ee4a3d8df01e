// The radial blur: the picture is smeared along circles around its centre, as if it spun.
// Attributes:
//   angle              the arc of the smear in degrees, 0 to 90
//   centerX, centerY   the centre in percent of the width and height, 0 to 100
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
        property real arc: attr.angle * Math.PI / 180
        property point center: Qt.point(attr.centerX / 100, attr.centerY / 100)
        property size pixels: Qt.size(Math.max(1, width), Math.max(1, height))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform highp float arc;
            uniform highp vec2 center;
            uniform highp vec2 pixels;
            void main() {
                highp vec2 p = (qt_TexCoord0 - center) * pixels;
                lowp vec4 sum = vec4(0.0);
                for (int i = 0; i < 25; ++i) {
                    highp float a = arc * (float(i) / 24.0 - 0.5);
                    highp vec2 q = vec2(p.x * cos(a) - p.y * sin(a), p.x * sin(a) + p.y * cos(a));
                    sum += texture2D(source, clamp(center + q / pixels, 0.0, 1.0));
                }
                gl_FragColor = sum / 25.0 * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int angle: 10
        property int centerX: 50
        property int centerY: 50
    }
}

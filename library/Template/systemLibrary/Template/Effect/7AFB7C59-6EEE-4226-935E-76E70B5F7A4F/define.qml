// The directional blur: the picture is smeared along one direction, as by a movement.
// Attributes:
//   angle   the direction in degrees, 0 (horizontal) to 360, counted clockwise
//   length  the length of the smear in pixels, 0 to 100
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
        property point step: Qt.point(Math.cos(attr.angle * Math.PI / 180) * attr.length / Math.max(1, width),
                                       Math.sin(attr.angle * Math.PI / 180) * attr.length / Math.max(1, height))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform highp vec2 step;
            void main() {
                lowp vec4 sum = vec4(0.0);
                for (int i = 0; i < 25; ++i) {
                    highp float f = float(i) / 24.0 - 0.5;
                    sum += texture2D(source, clamp(qt_TexCoord0 + step * f, 0.0, 1.0));
                }
                gl_FragColor = sum / 25.0 * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int angle: 0
        property int length: 20
    }
}

// The zoom blur: the picture is smeared towards and away from a centre, as by a zoom while the
// picture is taken. Attributes:
//   strength           the length of the smear in percent of the distance to the centre, 0 to 100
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
        property real strength: Math.max(0, Math.min(100, attr.strength)) / 100
        property point center: Qt.point(attr.centerX / 100, attr.centerY / 100)
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform highp float strength;
            uniform highp vec2 center;
            void main() {
                lowp vec4 sum = vec4(0.0);
                for (int i = 0; i < 25; ++i) {
                    highp float f = float(i) / 24.0 - 0.5;
                    sum += texture2D(source, clamp(center + (qt_TexCoord0 - center) * (1.0 - strength * f), 0.0, 1.0));
                }
                gl_FragColor = sum / 25.0 * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int strength: 20
        property int centerX: 50
        property int centerY: 50
    }
}

// Colour balance: moves the colours of one tonal range of the element beneath between
// opposite colours. Its attributes:
//   tone                 the range: 0 shadows, 1 midtones, 2 highlights
//   cyanRed              -100 (towards cyan) to 100 (towards red)
//   magentaGreen         -100 (towards magenta) to 100 (towards green)
//   yellowBlue           -100 (towards yellow) to 100 (towards blue)
//   preserveLuminosity   keeps each pixel's brightness as it was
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
        property real tone: Math.max(0, Math.min(2, attr.tone))
        property point shiftRG: Qt.point(attr.cyanRed / 100, attr.magentaGreen / 100)
        property real shiftB: attr.yellowBlue / 100
        property real preserve: attr.preserveLuminosity ? 1 : 0
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float tone;
            uniform highp vec2 shiftRG;
            uniform highp float shiftB;
            uniform lowp float preserve;
            uniform lowp float qt_Opacity;
            void main() {
                lowp vec4 pixel = texture2D(source, qt_TexCoord0);
                if (pixel.a <= 0.0) {
                    gl_FragColor = vec4(0.0);
                    return;
                }
                highp vec3 c = pixel.rgb / pixel.a;
                highp vec3 weights = vec3(0.299, 0.587, 0.114);
                highp float l = dot(c, weights);
                // How much the pixel belongs to the chosen range.
                highp float w = tone < 0.5 ? (1.0 - l) * (1.0 - l)
                              : tone < 1.5 ? 4.0 * l * (1.0 - l) : l * l;
                highp vec3 shifted = clamp(c + 0.5 * w * vec3(shiftRG, shiftB), 0.0, 1.0);
                shifted = mix(shifted,
                              clamp(shifted + (l - dot(shifted, weights)), 0.0, 1.0), preserve);
                gl_FragColor = vec4(shifted * pixel.a, pixel.a) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int tone: 1
        property real cyanRed: 40
        property real magentaGreen: 0
        property real yellowBlue: -30
        property bool preserveLuminosity: true
    }
}

// Colour separation (posterise): the element beneath drawn with only a few levels in each
// colour channel. Its attribute:
//   levels   the number of levels per channel, 2 to 255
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
        property real levels: Math.max(2, Math.min(255, Math.round(attr.levels)))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform highp float levels;
            uniform lowp float qt_Opacity;
            void main() {
                lowp vec4 pixel = texture2D(source, qt_TexCoord0);
                if (pixel.a <= 0.0) {
                    gl_FragColor = vec4(0.0);
                    return;
                }
                highp vec3 c = pixel.rgb / pixel.a;
                c = min(floor(c * levels), levels - 1.0) / (levels - 1.0);
                gl_FragColor = vec4(c * pixel.a, pixel.a) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int levels: 4
    }
}

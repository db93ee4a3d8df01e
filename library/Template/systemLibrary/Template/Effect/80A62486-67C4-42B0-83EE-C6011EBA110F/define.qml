// Natural saturation: raises (or lowers) the saturation of the element beneath, the dull
// colours more than the vivid ones, so that vivid colours do not clip. Its attributes:
//   vibrance     -100 to 100, weighted by how dull a colour is
//   saturation   -100 to 100, the same for every colour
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
        property real vibrance: Math.max(-1, Math.min(1, attr.vibrance / 100))
        property real saturation: Math.max(-1, Math.min(1, attr.saturation / 100))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float vibrance;
            uniform lowp float saturation;
            uniform lowp float qt_Opacity;
            void main() {
                lowp vec4 pixel = texture2D(source, qt_TexCoord0);
                if (pixel.a <= 0.0) {
                    gl_FragColor = vec4(0.0);
                    return;
                }
                highp vec3 c = pixel.rgb / pixel.a;
                highp float grey = dot(c, vec3(0.299, 0.587, 0.114));
                highp float vivid = max(c.r, max(c.g, c.b)) - min(c.r, min(c.g, c.b));
                highp float amount = 1.0 + saturation + vibrance * (1.0 - vivid);
                c = clamp(mix(vec3(grey), c, max(0.0, amount)), 0.0, 1.0);
                gl_FragColor = vec4(c * pixel.a, pixel.a) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property real vibrance: 50
        property real saturation: 0
    }
}

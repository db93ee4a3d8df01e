// The levels: the input range from inputBlack to inputWhite is stretched over the output range
// from outputBlack to outputWhite (levels 0 to 255), with the midtones bent by gamma (1 keeps
// them; above 1 brightens, below 1 darkens). The default stretches the range a little, which
// adds contrast.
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
        property real inBlack: attr.inputBlack / 255
        property real inWhite: attr.inputWhite / 255
        property real outBlack: attr.outputBlack / 255
        property real outWhite: attr.outputWhite / 255
        property real gamma: Math.max(0.1, attr.gamma)
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform highp float inBlack;
            uniform highp float inWhite;
            uniform highp float outBlack;
            uniform highp float outWhite;
            uniform highp float gamma;
            void main() {
                lowp vec4 c = texture2D(source, qt_TexCoord0);
                highp vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
                highp vec3 v = clamp((rgb - vec3(inBlack)) / max(inWhite - inBlack, 1.0 / 255.0), 0.0, 1.0);
                v = pow(v, vec3(1.0 / gamma));
                rgb = clamp(vec3(outBlack) + v * (outWhite - outBlack), 0.0, 1.0);
                gl_FragColor = vec4(rgb * c.a, c.a) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int inputBlack: 30
        property int inputWhite: 225
        property real gamma: 1.0
        property int outputBlack: 0
        property int outputWhite: 255
    }
}

// The colour reverse: every colour becomes its opposite (a negative). Attribute "strength": how
// far, 0 (unchanged) to 100 (the full negative), in percent.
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
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform lowp float strength;
            void main() {
                lowp vec4 c = texture2D(source, qt_TexCoord0);
                highp vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
                rgb = mix(rgb, vec3(1.0) - rgb, strength);
                gl_FragColor = vec4(rgb * c.a, c.a) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int strength: 100
    }
}

// The threshold: every pixel becomes black or white, white where its brightness reaches the
// level. Attribute "threshold": the level, 0 to 255.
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
        property real level: attr.threshold / 255
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform highp float level;
            void main() {
                lowp vec4 c = texture2D(source, qt_TexCoord0);
                highp vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
                highp float value = step(level, dot(rgb, vec3(0.299, 0.587, 0.114)));
                gl_FragColor = vec4(vec3(value) * c.a, c.a) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int threshold: 128
    }
}

// The stylize filters, which work on the edges of the picture. Attributes:
//   style     0 emboss (a grey relief lit from the top left), 1 find edges (dark lines on white
//             where the brightness changes)
//   strength  how far, 0 (unchanged) to 100, in percent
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
        property real style: attr.style
        property real strength: Math.max(0, Math.min(100, attr.strength)) / 100
        property size texel: Qt.size(1 / Math.max(1, width), 1 / Math.max(1, height))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform lowp float style;
            uniform lowp float strength;
            uniform highp vec2 texel;
            // The brightness of the neighbour at offset (in pixels), over white where it is transparent.
            highp float brightness(highp vec2 offset) {
                lowp vec4 n = texture2D(source, qt_TexCoord0 + offset * texel);
                return dot(n.rgb + vec3(1.0 - n.a), vec3(0.299, 0.587, 0.114));
            }
            void main() {
                lowp vec4 c = texture2D(source, qt_TexCoord0);
                highp vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
                highp vec3 styled;
                if (style < 0.5) {
                    highp float relief = brightness(vec2(-1.0, -1.0)) - brightness(vec2(1.0, 1.0));
                    styled = vec3(clamp(0.5 + 2.0 * relief, 0.0, 1.0));
                } else {
                    highp float gx = brightness(vec2(1.0, -1.0)) + 2.0 * brightness(vec2(1.0, 0.0))
                        + brightness(vec2(1.0, 1.0)) - brightness(vec2(-1.0, -1.0))
                        - 2.0 * brightness(vec2(-1.0, 0.0)) - brightness(vec2(-1.0, 1.0));
                    highp float gy = brightness(vec2(-1.0, 1.0)) + 2.0 * brightness(vec2(0.0, 1.0))
                        + brightness(vec2(1.0, 1.0)) - brightness(vec2(-1.0, -1.0))
                        - 2.0 * brightness(vec2(0.0, -1.0)) - brightness(vec2(1.0, -1.0));
                    styled = vec3(1.0 - clamp(length(vec2(gx, gy)), 0.0, 1.0));
                }
                rgb = mix(rgb, styled, strength);
                gl_FragColor = vec4(rgb * c.a, c.a) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int style: 0
        property int strength: 100
    }
}

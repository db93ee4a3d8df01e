// The Gaussian blur: every pixel is spread over its neighbourhood with a Gaussian weight (its
// deviation half the radius), in a horizontal and a vertical pass. Attribute "radius": the blur
// radius in pixels, 0 to 50.
// Outside the picture its edge pixels repeat, so the edge does not fade.
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect

    ShaderEffect {
        id: horizontal
        visible: false
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        property variant source: effect.sourceTexture
        property point spread: Qt.point(attr.radius / Math.max(1, width), 0)
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform highp vec2 spread;
            void main() {
                lowp vec4 sum = vec4(0.0);
                highp float total = 0.0;
                for (int i = 0; i < 33; ++i) {
                    highp float f = float(i) / 16.0 - 1.0;
                    highp float weight = exp(-2.0 * f * f);
                    sum += texture2D(source, clamp(qt_TexCoord0 + spread * f, 0.0, 1.0)) * weight;
                    total += weight;
                }
                gl_FragColor = sum / total * qt_Opacity;
            }"
    }

    ShaderEffectSource {
        id: horizontalPass
        sourceItem: horizontal
        textureSize: effect.sourceTexture.textureSize
        hideSource: true
        visible: false
        width: 0
        height: 0
    }

    ShaderEffect {
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        property variant source: horizontalPass
        property point spread: Qt.point(0, attr.radius / Math.max(1, height))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform highp vec2 spread;
            void main() {
                lowp vec4 sum = vec4(0.0);
                highp float total = 0.0;
                for (int i = 0; i < 33; ++i) {
                    highp float f = float(i) / 16.0 - 1.0;
                    highp float weight = exp(-2.0 * f * f);
                    sum += texture2D(source, clamp(qt_TexCoord0 + spread * f, 0.0, 1.0)) * weight;
                    total += weight;
                }
                gl_FragColor = sum / total * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int radius: 8
    }
}

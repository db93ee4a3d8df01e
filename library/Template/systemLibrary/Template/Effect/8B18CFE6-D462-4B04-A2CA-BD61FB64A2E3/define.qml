// Colour filter: the element beneath seen through a coloured filter, as a photo through a
// coloured lens. Its attributes:
//   color                the filter's colour
//   density              how strongly the filter tints, 0 to 100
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
        property color color: attr.color
        property real density: Math.max(0, Math.min(1, attr.density / 100))
        property real preserve: attr.preserveLuminosity ? 1 : 0
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp vec4 color;
            uniform lowp float density;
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
                highp vec3 tinted = mix(c, c * color.rgb * 2.0, density);
                tinted = clamp(tinted, 0.0, 1.0);
                tinted = mix(tinted, clamp(tinted + dot(c, weights) - dot(tinted, weights), 0.0, 1.0),
                             preserve);
                gl_FragColor = vec4(tinted * pixel.a, pixel.a) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property color color: "#ec8a00"
        property real density: 35
        property bool preserveLuminosity: true
    }
}

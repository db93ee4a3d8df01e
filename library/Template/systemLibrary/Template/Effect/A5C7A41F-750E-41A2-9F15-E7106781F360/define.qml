// The feather: the picture fades out towards its edges, from opaque at the given width inside
// the edge to transparent at the edge. Attribute "width": the width of the fade in pixels, 0 (no
// fade) to 200.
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
        property real fade: Math.max(0, attr.width)
        property size pixels: Qt.size(Math.max(1, width), Math.max(1, height))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform highp float fade;
            uniform highp vec2 pixels;
            void main() {
                highp vec2 p = qt_TexCoord0 * pixels;
                highp float inside = min(min(p.x, pixels.x - p.x), min(p.y, pixels.y - p.y));
                highp float keep = fade > 0.0 ? smoothstep(0.0, fade, inside) : 1.0;
                gl_FragColor = texture2D(source, qt_TexCoord0) * keep * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int width: 20
    }
}

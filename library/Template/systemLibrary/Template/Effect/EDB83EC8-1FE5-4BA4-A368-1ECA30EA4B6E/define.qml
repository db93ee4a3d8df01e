// Inner glow: a glow along the inside of the edges of the element beneath. The element's
// outline is blurred, and where the blur fades (near an edge) the glow colour is laid over the
// element. Its attributes:
//   color      the glow's colour
//   size       how far the glow reaches in from the edges, in pixels
//   strength   how much the glow covers the element at its edges, 0 to 1
import QtQuick 2.5
import QtGraphicalEffects 1.0
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect

    // The source's picture as an item of the source's size, which the filters below take as
    // their source (they read an item's size, and the texture item has none).
    ShaderEffect {
        id: sourcePicture
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        visible: false
        property variant source: effect.sourceTexture
    }

    FastBlur {
        id: outline
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        visible: false
        source: sourcePicture
        radius: Math.max(0, attr.size)
        transparentBorder: true
    }
    ShaderEffectSource {
        id: outlineTexture
        sourceItem: outline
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
        property variant source: effect.sourceTexture
        property variant outline: outlineTexture
        property color color: attr.color
        property real strength: Math.max(0, Math.min(1, attr.strength))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform sampler2D outline;
            uniform lowp vec4 color;
            uniform lowp float strength;
            uniform lowp float qt_Opacity;
            void main() {
                lowp vec4 pixel = texture2D(source, qt_TexCoord0);
                lowp float inner = texture2D(outline, qt_TexCoord0).a;
                lowp float glow = clamp(2.0 * (1.0 - inner), 0.0, 1.0) * strength;
                gl_FragColor = vec4(mix(pixel.rgb, color.rgb * pixel.a, glow), pixel.a)
                               * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property color color: "#fff3a0"
        property real size: 16
        property real strength: 0.8
    }
}

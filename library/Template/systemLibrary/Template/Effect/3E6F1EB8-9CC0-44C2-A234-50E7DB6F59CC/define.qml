// Slanted shadow: the shadow the element beneath casts on the ground behind it. The shadow
// stands on the element's bottom edge, is shortened to a part of its height and leans to
// the side, fading out towards its far end. Its attributes:
//   angle     the lean in degrees, -80 (to the left) to 80 (to the right)
//   length    the shadow's height, 0 to 1 of the element's height
//   color     the shadow's colour
//   opacity   its opacity at the bottom edge, 0 to 1
// The effect's box takes the shadow in.
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect

    readonly property real length: Math.max(0, Math.min(1, attr.length))
    readonly property real shadowHeight: effect.area.height * effect.length
    // How far the shadow's top end leans sideways.
    readonly property real lean: shadowHeight
                                 * Math.tan(Math.max(-80, Math.min(80, attr.angle)) * Math.PI / 180)

    ShaderEffect {
        x: effect.area.x + Math.min(0, effect.lean)
        y: effect.area.y + effect.area.height - effect.shadowHeight
        width: effect.area.width + Math.abs(effect.lean)
        height: effect.shadowHeight
        visible: width > 0 && height > 0
        property variant source: effect.sourceTexture
        property real scaleX: effect.area.width > 0 ? width / effect.area.width : 1
        property real offsetU: effect.area.width > 0 ? Math.min(0, effect.lean) / effect.area.width
                                                     : 0
        property real leanU: effect.area.width > 0 ? effect.lean / effect.area.width : 0
        property color color: attr.color
        property real strength: Math.max(0, Math.min(1, attr.opacity))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform highp float scaleX;
            uniform highp float offsetU;
            uniform highp float leanU;
            uniform lowp vec4 color;
            uniform lowp float strength;
            uniform lowp float qt_Opacity;
            void main() {
                highp float v = qt_TexCoord0.y;
                highp vec2 at = vec2(offsetU + qt_TexCoord0.x * scaleX - (1.0 - v) * leanU, v);
                lowp float inside = step(0.0, at.x) * step(at.x, 1.0);
                lowp float alpha = texture2D(source, clamp(at, 0.0, 1.0)).a * inside;
                lowp float a = alpha * strength * (0.3 + 0.7 * v);
                gl_FragColor = vec4(color.rgb, 1.0) * a * qt_Opacity;
            }"
    }

    ShaderEffect {
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        property variant source: effect.sourceTexture
    }

    ZAttribute {
        id: attr
        property real angle: 45
        property real length: 0.5
        property color color: "#000000"
        property real opacity: 0.4
    }
}

// Reflection: the element beneath with its mirror image below it, fading out downwards. Its
// attributes:
//   distance   the gap between the element and its reflection, in pixels
//   length     how much of the element the reflection shows, 0 to 1 of its height
//   opacity    the reflection's opacity where it starts, 0 to 1
// The effect's box takes the reflection in.
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect

    readonly property real length: Math.max(0, Math.min(1, attr.length))

    ShaderEffect {
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        property variant source: effect.sourceTexture
    }

    ShaderEffect {
        x: effect.area.x
        y: effect.area.y + effect.area.height + Math.max(0, attr.distance)
        width: effect.area.width
        height: effect.area.height * effect.length
        visible: height > 0
        property variant source: effect.sourceTexture
        property real length: effect.length
        property real strength: Math.max(0, Math.min(1, attr.opacity))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform highp float length;
            uniform lowp float strength;
            uniform lowp float qt_Opacity;
            void main() {
                highp vec2 at = vec2(qt_TexCoord0.x, 1.0 - qt_TexCoord0.y * length);
                lowp float fade = strength * (1.0 - qt_TexCoord0.y);
                gl_FragColor = texture2D(source, at) * fade * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property real distance: 0
        property real length: 0.5
        property real opacity: 0.5
    }
}

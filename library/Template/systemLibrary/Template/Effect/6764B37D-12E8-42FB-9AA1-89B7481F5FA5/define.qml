// Mirror: the element beneath drawn flipped in its own box. Its attributes:
//   horizontal   flips left and right
//   vertical     flips top and bottom
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect
    // What is drawn no longer lies where the element's own outline is.
    tranformational: attr.horizontal || attr.vertical

    ShaderEffect {
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        property variant source: effect.sourceTexture
        property real flipX: attr.horizontal ? 1 : 0
        property real flipY: attr.vertical ? 1 : 0
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float flipX;
            uniform lowp float flipY;
            uniform lowp float qt_Opacity;
            void main() {
                highp vec2 at = mix(qt_TexCoord0, 1.0 - qt_TexCoord0, vec2(flipX, flipY));
                gl_FragColor = texture2D(source, at) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property bool horizontal: true
        property bool vertical: false
    }
}

// The transparency: the element beneath shows through by the given amount. Attribute
// "transparency": 0 (opaque, as it was) to 100 (invisible), in percent.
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
        property real keep: 1 - Math.max(0, Math.min(100, attr.transparency)) / 100
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform lowp float keep;
            void main() {
                gl_FragColor = texture2D(source, qt_TexCoord0) * keep * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int transparency: 40
    }
}

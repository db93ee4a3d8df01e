// The mosaic: the picture becomes square cells of one colour each, the colour at the cell's
// centre. Attribute "cellSize": the side of a cell in pixels, 2 to 100.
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
        property size cells: Qt.size(Math.max(1, width / Math.max(2, attr.cellSize)),
                                        Math.max(1, height / Math.max(2, attr.cellSize)))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform highp vec2 cells;
            void main() {
                highp vec2 at = (floor(qt_TexCoord0 * cells) + 0.5) / cells;
                gl_FragColor = texture2D(source, clamp(at, 0.0, 1.0)) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int cellSize: 16
    }
}

// The parameters of the mosaic effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "cellSize", label: "单元大小", min: 2, max: 100 }
    ]
}

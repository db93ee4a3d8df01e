import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "color", label: "颜色", kind: "color" },
        { name: "density", label: "浓度", min: 0, max: 100, percent: true },
        { name: "preserveLuminosity", label: "保持明度", kind: "bool" }
    ]
}

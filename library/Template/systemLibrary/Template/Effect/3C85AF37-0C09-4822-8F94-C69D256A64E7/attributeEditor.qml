// The parameters of the stylize effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "style", label: "样式", kind: "choice", options: ["浮雕", "查找边缘"] },
        { name: "strength", label: "程度", min: 0, max: 100, percent: true }
    ]
}

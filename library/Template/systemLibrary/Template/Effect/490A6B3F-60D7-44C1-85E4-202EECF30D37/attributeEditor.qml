// The parameters of the zoom blur effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "strength", label: "数量", min: 0, max: 100, percent: true },
        { name: "centerX", label: "中心水平", min: 0, max: 100, percent: true },
        { name: "centerY", label: "中心垂直", min: 0, max: 100, percent: true }
    ]
}

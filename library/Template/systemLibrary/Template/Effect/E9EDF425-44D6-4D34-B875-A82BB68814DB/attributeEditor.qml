// The parameters of the radial blur effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "angle", label: "角度", min: 0, max: 90 },
        { name: "centerX", label: "中心水平", min: 0, max: 100, percent: true },
        { name: "centerY", label: "中心垂直", min: 0, max: 100, percent: true }
    ]
}

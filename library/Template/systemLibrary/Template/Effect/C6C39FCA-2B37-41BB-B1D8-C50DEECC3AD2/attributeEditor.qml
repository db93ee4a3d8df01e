import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "startColor", label: "起始颜色", kind: "color" },
        { name: "endColor", label: "结束颜色", kind: "color" },
        { name: "angle", label: "角度", min: 0, max: 360 },
        { name: "strength", label: "强度", min: 0, max: 100, scale: 100, percent: true }
    ]
}

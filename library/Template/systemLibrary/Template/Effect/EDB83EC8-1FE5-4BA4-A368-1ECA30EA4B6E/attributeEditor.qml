import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "color", label: "颜色", kind: "color" },
        { name: "size", label: "大小", min: 0, max: 64 },
        { name: "strength", label: "强度", min: 0, max: 100, scale: 100, percent: true }
    ]
}

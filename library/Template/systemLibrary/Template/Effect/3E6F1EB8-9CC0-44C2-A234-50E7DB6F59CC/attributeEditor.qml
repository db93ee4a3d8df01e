import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "angle", label: "角度", min: -80, max: 80 },
        { name: "length", label: "长度", min: 0, max: 100, scale: 100, percent: true },
        { name: "color", label: "颜色", kind: "color" },
        { name: "opacity", label: "不透明度", min: 0, max: 100, scale: 100, percent: true }
    ]
}

import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "color", label: "颜色", kind: "color" },
        { name: "opacity", label: "不透明度", min: 0, max: 100, scale: 100, percent: true },
        { name: "size", label: "大小", min: 0, max: 32 },
        { name: "spread", label: "扩展", min: 0, max: 100, scale: 100, percent: true }
    ]
}

import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "color", label: "颜色", kind: "color" },
        { name: "opacity", label: "不透明度", min: 0, max: 100, scale: 100, percent: true },
        { name: "offsetX", label: "水平距离", min: -100, max: 100 },
        { name: "offsetY", label: "垂直距离", min: -100, max: 100 },
        { name: "blur", label: "模糊", min: 0, max: 32 },
        { name: "spread", label: "扩展", min: 0, max: 100, scale: 100, percent: true }
    ]
}

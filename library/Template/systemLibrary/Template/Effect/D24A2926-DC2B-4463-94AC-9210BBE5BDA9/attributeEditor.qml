import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "distance", label: "距离", min: 0, max: 200 },
        { name: "length", label: "长度", min: 0, max: 100, scale: 100, percent: true },
        { name: "opacity", label: "不透明度", min: 0, max: 100, scale: 100, percent: true }
    ]
}

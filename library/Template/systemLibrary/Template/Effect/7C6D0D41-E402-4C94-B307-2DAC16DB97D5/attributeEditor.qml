// The parameters of the levels effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "inputBlack", label: "输入黑场", min: 0, max: 255 },
        { name: "inputWhite", label: "输入白场", min: 0, max: 255 },
        { name: "gamma", label: "灰度系数", min: 10, max: 500, scale: 100, percent: true },
        { name: "outputBlack", label: "输出黑场", min: 0, max: 255 },
        { name: "outputWhite", label: "输出白场", min: 0, max: 255 }
    ]
}

import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "tone", label: "色调", kind: "choice", options: ["阴影", "中间调", "高光"] },
        { name: "cyanRed", label: "青色-红色", min: -100, max: 100 },
        { name: "magentaGreen", label: "洋红-绿色", min: -100, max: 100 },
        { name: "yellowBlue", label: "黄色-蓝色", min: -100, max: 100 },
        { name: "preserveLuminosity", label: "保持明度", kind: "bool" }
    ]
}

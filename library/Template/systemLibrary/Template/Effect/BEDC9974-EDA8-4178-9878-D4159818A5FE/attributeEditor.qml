// The parameters of the curve effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "channel", label: "通道", kind: "choice", options: ["RGB", "红", "绿", "蓝"] },
        { name: "shadow", label: "暗调", min: 0, max: 255 },
        { name: "midtone", label: "中间调", min: 0, max: 255 },
        { name: "highlight", label: "高光", min: 0, max: 255 }
    ]
}

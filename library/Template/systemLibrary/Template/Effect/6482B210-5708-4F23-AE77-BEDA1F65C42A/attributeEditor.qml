// The parameters of the basic style effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "style", label: "样式", kind: "choice", options: ["黑白", "怀旧", "冷色", "暖色"] },
        { name: "strength", label: "程度", min: 0, max: 100, percent: true }
    ]
}

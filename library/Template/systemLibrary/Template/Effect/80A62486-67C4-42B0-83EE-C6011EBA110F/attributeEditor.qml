import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "vibrance", label: "自然饱和度", min: -100, max: 100 },
        { name: "saturation", label: "饱和度", min: -100, max: 100 }
    ]
}

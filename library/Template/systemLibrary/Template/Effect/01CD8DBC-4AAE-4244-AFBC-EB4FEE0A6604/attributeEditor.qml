import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "brightness", label: "亮度", min: -100, max: 100 },
        { name: "contrast", label: "对比度", min: -100, max: 100 },
        { name: "hue", label: "色相", min: -180, max: 180 },
        { name: "saturation", label: "饱和度", min: -100, max: 100 }
    ]
}

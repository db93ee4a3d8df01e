// The parameters of the threshold effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "threshold", label: "阈值", min: 0, max: 255 }
    ]
}

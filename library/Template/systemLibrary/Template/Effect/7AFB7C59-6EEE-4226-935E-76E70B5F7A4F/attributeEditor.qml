// The parameters of the directional blur effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "angle", label: "角度", min: 0, max: 360 },
        { name: "length", label: "距离", min: 0, max: 100 }
    ]
}

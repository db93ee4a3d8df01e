// The parameters of the swirl effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "angle", label: "角度", min: -720, max: 720 },
        { name: "radius", label: "半径", min: 1, max: 100, percent: true }
    ]
}

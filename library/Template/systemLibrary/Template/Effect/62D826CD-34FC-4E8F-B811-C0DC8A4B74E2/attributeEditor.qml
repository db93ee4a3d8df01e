// The parameters of the Gaussian blur effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "radius", label: "半径", min: 0, max: 50 }
    ]
}

// The parameters of the colour reverse effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "strength", label: "程度", min: 0, max: 100, percent: true }
    ]
}

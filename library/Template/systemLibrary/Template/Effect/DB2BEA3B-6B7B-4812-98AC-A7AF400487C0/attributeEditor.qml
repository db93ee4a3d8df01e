// The parameters of the transparency effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "transparency", label: "透明度", min: 0, max: 100, percent: true }
    ]
}

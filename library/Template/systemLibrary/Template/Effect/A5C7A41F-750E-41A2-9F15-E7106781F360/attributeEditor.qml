// The parameters of the feather effect.
import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "width", label: "宽度", min: 0, max: 200 }
    ]
}

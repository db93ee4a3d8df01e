import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "levels", label: "色阶", min: 2, max: 255 }
    ]
}

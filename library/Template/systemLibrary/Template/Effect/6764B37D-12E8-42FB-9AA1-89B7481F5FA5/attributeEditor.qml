import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "horizontal", label: "水平翻转", kind: "bool" },
        { name: "vertical", label: "垂直翻转", kind: "bool" }
    ]
}

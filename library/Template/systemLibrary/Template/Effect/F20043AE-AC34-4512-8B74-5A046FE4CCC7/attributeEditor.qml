import QtQuick 2.5
import "../../../common"

EffectAttributeEditor {
    parameters: [
        { name: "pathPostionPrecent", label: "路径位置", min: 0, max: 100, scale: 100,
          percent: true }
    ]
}

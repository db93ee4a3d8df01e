import QtQuick 2.5
import Zekra 1.0

// The texture's picture, how much of it shows and whether it repeats; every change is written
// through the undo history (a drag of the strength is one step).
ZAttributeEditor {
    id: editor

    implicitWidth: 240
    implicitHeight: column.implicitHeight + 20
    height: implicitHeight

    function write(name, value, editStartTime) {
        if (!editor.target)
            return
        if (editStartTime === undefined || editStartTime === null || editStartTime === false
                || editStartTime === -1)
            History.modifyItemAttribute(editor.target, name, value)
        else
            History.modifyItemAttributeMerge(editor.target, name, value, editStartTime)
    }

    Column {
        id: column
        x: 10
        y: 10
        width: Math.max(0, editor.width - 20)
        spacing: 8

        Row {
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "图片"
                color: "#333333"
                font.pixelSize: 12
            }
            ZResourcePathModifier {
                objectName: "parameter_image"
                anchors.verticalCenter: parent.verticalCenter
                width: 180
                fileName: editor.currentValue && editor.currentValue.image
                          ? editor.currentValue.image.toString() : ""
                nameFilters: ["图片文件 ( " + Zekra.supportedReadImage() + ")"]
                acceptCallback: function(path) {
                    editor.write("image", Zekra.fromLocalFile(path), -1)
                }
            }
        }
        ZSliderLabelIntInput {
            objectName: "parameter_strength"
            width: column.width
            label: "强度"
            labelIsInRow: true
            minimumValue: 0
            maximumValue: 100
            showPercentLabel: true
            value: editor.currentValue ? Math.round(editor.currentValue.strength * 100) : 0
            onUpdateValue: editor.write("strength", newValue / 100, editStartTime)
        }
        ZCheckBox {
            objectName: "parameter_tile"
            label: "平铺"
            checked: editor.currentValue ? editor.currentValue.tile === true : false
            onUpdateChecked: editor.write("tile", newValue, -1)
        }
    }
}

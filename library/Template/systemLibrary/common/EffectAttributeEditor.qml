import QtQuick 2.5
import Zekra 1.0

// The attribute panel of an effect whose parameters are numbers, colours, switches and
// choices: one row per entry of parameters, in order, each showing the attribute of the
// edited effect and writing it through the undo history. An entry is an object:
//   name     the attribute
//   label    the text before the control
//   kind     "number" (default): a slider with a number field; "color": a colour swatch;
//            "bool": a check box; "choice": one radio button per text of options, the
//            attribute being the index of the chosen one
//   min, max the range shown by a number (default 0 and 100)
//   scale    a number is shown as the attribute times scale (default 1): an opacity of 0 to
//            1 with scale 100 shows as a percentage
//   percent  a number shows a percent sign
//   alpha    a colour offers the alpha channel
// A drag, a wheel turn or a held key is one continuous edit and becomes one undo step.
ZAttributeEditor {
    id: editor

    property var parameters: []

    implicitWidth: 240
    implicitHeight: column.implicitHeight + 20
    height: implicitHeight

    function valueOf(name) {
        var values = editor.currentValue
        return values ? values[name] : undefined
    }

    // A single change is its own step; the changes of a continuous edit share the edit's
    // start time and merge into one step.
    function write(name, value, editStartTime) {
        if (!editor.target)
            return
        if (editStartTime === false || editStartTime === undefined || editStartTime === null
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

        Repeater {
            model: editor.parameters
            delegate: Loader {
                readonly property var parameter: modelData
                width: column.width
                sourceComponent: parameter.kind === "color" ? colorRow
                                 : parameter.kind === "bool" ? boolRow
                                 : parameter.kind === "choice" ? choiceRow : numberRow
            }
        }
    }

    Component {
        id: numberRow
        ZSliderLabelIntInput {
            objectName: "parameter_" + parameter.name
            readonly property real scale: parameter.scale !== undefined ? parameter.scale : 1
            label: parameter.label
            labelIsInRow: true
            minimumValue: parameter.min !== undefined ? parameter.min : 0
            maximumValue: parameter.max !== undefined ? parameter.max : 100
            showPercentLabel: parameter.percent === true
            value: {
                var v = editor.valueOf(parameter.name)
                return typeof v === "number" ? Math.round(v * scale) : minimumValue
            }
            onUpdateValue: editor.write(parameter.name, newValue / scale, editStartTime)
        }
    }

    Component {
        id: colorRow
        Item {
            objectName: "parameter_" + parameter.name
            implicitHeight: 25
            Text {
                id: colorLabel
                anchors.verticalCenter: parent.verticalCenter
                text: parameter.label
                color: "#333333"
                font.pixelSize: 12
            }
            ZColorPicker {
                anchors.left: colorLabel.right
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: 60
                height: 20
                showAlpha: parameter.alpha === true
                color: editor.valueOf(parameter.name) || "black"
                onUpdateColor: editor.write(parameter.name, newColor, merge ? mergeId : -1)
            }
        }
    }

    Component {
        id: boolRow
        ZCheckBox {
            objectName: "parameter_" + parameter.name
            label: parameter.label
            checked: editor.valueOf(parameter.name) === true
            onUpdateChecked: editor.write(parameter.name, newValue, -1)
        }
    }

    Component {
        id: choiceRow
        Column {
            objectName: "parameter_" + parameter.name
            spacing: 4
            Text {
                text: parameter.label
                color: "#333333"
                font.pixelSize: 12
            }
            Row {
                spacing: 10
                Repeater {
                    model: parameter.options
                    delegate: Item {
                        width: choiceBox.implicitWidth
                        height: 18
                        readonly property bool chosen: editor.valueOf(parameter.name) === index
                        Row {
                            id: choiceBox
                            spacing: 4
                            anchors.verticalCenter: parent.verticalCenter
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14
                                height: 14
                                radius: 7
                                color: "white"
                                border.color: choiceArea.containsMouse ? "#a70000" : "#8a8a8a"
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 6
                                    height: 6
                                    radius: 3
                                    color: "#a70000"
                                    visible: chosen
                                }
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData
                                font.pixelSize: 12
                            }
                        }
                        MouseArea {
                            id: choiceArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: {
                                if (!chosen)
                                    editor.write(parameter.name, index, -1)
                            }
                        }
                    }
                }
            }
        }
    }
}

// The cube's texture (a picture file, or none), its colour without texture and its turn.
import QtQuick 2.5
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.2
import Zekra 1.0

ZAttributeEditor {
    id: panel
    implicitWidth: 240
    implicitHeight: column.implicitHeight + 20

    readonly property var values: currentValue
    readonly property var swatches: ["#4a7fc1", "#d03030", "#f0c020", "#30a040", "#808080",
        "#ffffff"]

    function setValue(name, value) {
        if (panel.target)
            History.modifyItemAttribute(panel.target, name, value)
    }

    FileDialog {
        id: dialog
        title: qsTr("Choose a picture")
        nameFilters: [qsTr("Pictures") + " (" + Zekra.supportedReadImage() + ")",
            qsTr("All files") + " (*)"]
        selectExisting: true
        selectMultiple: false
        onAccepted: {
            Zekra.rememberDialogFolder("pictures", dialog.fileUrl)
            panel.setValue("texture", dialog.fileUrl)
        }
    }

    Column {
        id: column
        x: 10
        y: 10
        width: Math.max(0, panel.width - 20)
        spacing: 8

        Text {
            text: "三维立方体"
            font.bold: true
            font.pixelSize: 14
        }

        Text {
            width: parent.width
            elide: Text.ElideMiddle
            text: panel.values && panel.values.texture.toString() !== ""
                ? "贴图：" + panel.values.texture.toString().replace(/^.*\//, "") : "贴图：无"
        }

        Row {
            spacing: 6
            Button {
                text: "选择贴图…"
                onClicked: {
                    dialog.open()
                    // The folder last chosen for pictures (the documents folder the first
                    // time), set once the system dialog is shown, which takes none before.
                    dialog.folder = Zekra.dialogFolderOf("pictures")
                }
            }
            Button {
                text: "清除"
                enabled: !!panel.values && panel.values.texture.toString() !== ""
                onClicked: panel.setValue("texture", "")
            }
        }

        Flow {
            width: parent.width
            spacing: 4
            Repeater {
                model: panel.swatches
                delegate: Rectangle {
                    readonly property bool chosen: panel.values && Qt.colorEqual(panel.values.color, modelData)

                    width: 18
                    height: 18
                    color: modelData
                    border.width: chosen ? 2 : 1
                    border.color: chosen ? "#2080d0" : "#808080"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: panel.setValue("color", modelData)
                    }
                }
            }
        }

        Repeater {
            model: [{ name: "rotationX", label: "上下旋转" }, { name: "rotationY", label: "左右旋转" }]
            delegate: Row {
                spacing: 6
                Text {
                    width: 60
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.label
                }
                Slider {
                    width: column.width - 66
                    minimumValue: -3.1416
                    maximumValue: 3.1416
                    value: panel.values ? panel.values[modelData.name] : 0
                    onPressedChanged: {
                        if (!pressed && panel.values && value !== panel.values[modelData.name])
                            panel.setValue(modelData.name, value)
                    }
                }
            }
        }
    }
}

import QtQuick 2.5
import QtQuick.Controls 1.4
import Zekra 1.0

// Chooses a package's icon: one of the system icons or a PNG file of the user's. The choice
// is currentSelect; Save or Enter hands it to saveButtonCallback once and closes.
ZFramedDialog {
    id: dialog

    property string currentSelect: ""
    property var saveButtonCallback: null
    readonly property string systemFolder: "qrc:/DefaultResourceIcon/images/DefaultResourceIcon/"
    readonly property var systemIcons: ["file", "shape", "text", "3d", "media", "table", "page",
        "environment", "weather", "other"]
    property bool __saved: false

    width: 815
    height: 530
    caption: qsTr("Set Icon")

    acceptStep: function () { dialog.save() }
    cancelStep: function () { dialog.close() }

    function openWith(icon) {
        currentSelect = icon
        __saved = false
        var custom = icon !== "" && icon.indexOf("qrc:") !== 0
        customButton.checked = custom
        systemButton.checked = !custom
        open()
    }

    function save() {
        if (__saved || !visible)
            return
        __saved = true
        if (typeof saveButtonCallback === "function")
            saveButtonCallback(currentSelect)
        close()
    }

    ExclusiveGroup { id: kind }

    Column {
        x: 20
        y: 15
        spacing: 10
        ZRadioButton {
            id: systemButton
            objectName: "systemIconButton"
            text: qsTr("System Icon")
            exclusiveGroup: kind
            checked: true
        }
        Grid {
            columns: 5
            spacing: 6
            enabled: systemButton.checked
            opacity: enabled ? 1 : 0.5
            Repeater {
                model: dialog.systemIcons
                Rectangle {
                    objectName: "systemIcon"
                    property string url: dialog.systemFolder + modelData + ".png"
                    width: 100
                    height: 100
                    color: dialog.currentSelect === url ? "#d2d2d2" : "transparent"
                    border.color: "#a9a9a9"
                    Image {
                        anchors.centerIn: parent
                        source: parent.url
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: dialog.currentSelect = parent.url
                    }
                }
            }
        }
        ZRadioButton {
            id: customButton
            objectName: "customIconButton"
            text: qsTr("Custom Icon")
            exclusiveGroup: kind
        }
        Row {
            spacing: 8
            enabled: customButton.checked
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Path:")
            }
            ZFileSelector {
                width: 420
                fileName: customButton.checked ? dialog.currentSelect : ""
                nameFilters: ["图片文件 (*.png)"]
                acceptCallback: function (path) {
                    dialog.currentSelect = Zekra.fromLocalFile(path).toString()
                }
            }
        }
    }

    Column {
        anchors.right: parent.right
        anchors.rightMargin: 30
        y: 40
        spacing: 10
        Rectangle {
            width: 100
            height: 100
            color: "white"
            border.color: "#a9a9a9"
            Image {
                objectName: "preview"
                anchors.fill: parent
                anchors.margins: 1
                fillMode: Image.PreserveAspectFit
                source: dialog.currentSelect
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Preview")
        }
    }

    ZDialogButton {
        objectName: "saveButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        text: qsTr("Save")
        onClicked: dialog.save()
    }
}

import QtQuick 2.5
import Zekra 1.0

// Brings a vector file onto the map sheet: whether its features become shapes, the attribute
// field whose equal values merge features into one shape, and the field whose values become
// labels. Both lists offer the first layer's fields after "none", which leaves that step out.
ZFramedDialog {
    id: dialog

    // The vector file; the field lists are read from it as it is set.
    property url url
    property bool needShape: true
    readonly property var fields: GeoUtil.getShapeFileFields(url)
    readonly property var fieldModel: [qsTr("none")].concat(fields)

    width: 460
    height: 290
    caption: qsTr("Import vector data")

    // The field chosen in a list: empty for "none".
    function fieldAt(index) {
        return index > 0 && index <= fields.length ? fields[index - 1] : ""
    }

    acceptStep: function () {
        dialog.close()
        History.addShapeFile(dialog.url, dialog.needShape, fieldAt(mergeCombo.currentIndex),
                             fieldAt(labelCombo.currentIndex))
        dialog.okButtonClicked()
    }

    Column {
        x: 30
        y: 16
        spacing: 14

        ZText {
            width: 220
            text: {
                var path = dialog.url.toString()
                return decodeURIComponent(path.substring(path.lastIndexOf("/") + 1))
            }
            elide: Text.ElideMiddle
        }
        ZCheckBox {
            objectName: "createShapesCheck"
            label: qsTr("Create shapes")
            checked: dialog.needShape
            onUpdateChecked: dialog.needShape = newValue
        }
        Row {
            spacing: 10
            ZText { width: 80; height: 24; text: qsTr("Merge field:") }
            ZComboBox {
                id: mergeCombo
                objectName: "mergeFieldCombo"
                width: 140
                model: dialog.fieldModel
            }
        }
        Row {
            spacing: 10
            ZText { width: 80; height: 24; text: qsTr("Label field:") }
            ZComboBox {
                id: labelCombo
                objectName: "labelFieldCombo"
                width: 140
                model: dialog.fieldModel
            }
        }
    }

    Column {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 12
        ZDialogButton {
            objectName: "okButton"
            text: qsTr("Ok")
            onClicked: dialog.acceptStep()
        }
        ZSampleDialogButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            onClicked: dialog.cancelStep()
        }
    }
}

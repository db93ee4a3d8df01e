import QtQuick 2.5
import Zekra 1.0

// The button row at the bottom right of a framed dialog's content: OK and Cancel, either of
// them hidden by an empty label.
Row {
    id: row

    property string okLabel: qsTr("Ok")
    property string cancelLabel: qsTr("Cancel")

    signal okClicked
    signal cancelClicked

    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: 10
    spacing: 20

    ZDialogButton {
        objectName: "okButton"
        visible: row.okLabel !== ""
        text: row.okLabel
        onClicked: row.okClicked()
    }
    ZSampleDialogButton {
        objectName: "cancelButton"
        visible: row.cancelLabel !== ""
        text: row.cancelLabel
        onClicked: row.cancelClicked()
    }
}

import QtQuick 2.5

// The keyboard shortcuts of the program, listed with their operations.
ZFramedDialog {
    id: dialog

    signal dialogClosed

    width: 560
    height: 700
    caption: qsTr("Short Cut")

    acceptStep: function () { dialog.close(); dialog.dialogClosed() }
    cancelStep: acceptStep

    ZDialogButtonRow {
        okLabel: qsTr("close")
        cancelLabel: ""
        anchors.bottomMargin: 25
        onOkClicked: dialog.acceptStep()
    }
}

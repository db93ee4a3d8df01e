// A dialog window with a caption and, when showOkAndCancelBtn is set, an OK and a cancel button
// under its content. OK (or Enter) emits okButtonClicked and leaves closing to the receiver;
// cancel, the cross and Escape close the dialog and emit cancelButtonClicked.
import QtQuick 2.5

ZDialogWindow {
    id: dialog

    property bool showOkAndCancelBtn: true
    property string okBtnName: qsTr("OK")
    default property alias body: body.data

    signal okButtonClicked()
    signal cancelButtonClicked()

    onAcceptRequested: {
        if (showOkAndCancelBtn)
            okButtonClicked()
    }
    onCancelRequested: {
        close()
        cancelButtonClicked()
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.bottomMargin: buttons.visible ? buttons.height + 24 : 0
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        spacing: 12
        visible: dialog.showOkAndCancelBtn

        ZDialogButton {
            objectName: "okButton"
            text: dialog.okBtnName
            onClicked: dialog.acceptRequested()
        }
        ZSampleDialogButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            onClicked: dialog.cancelRequested()
        }
    }
}

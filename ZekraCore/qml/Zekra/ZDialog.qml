// A dialog window with a caption and an OK and a cancel button at the bottom, btnBottomMargin
// above the edge. OK (or Enter) closes the dialog and emits okButtonClicked; with needSetting
// the dialog stays open so the receiver can check the settings and close it itself. Cancel,
// the cross and Escape close it.
import QtQuick 2.5

ZDialogWindow {
    id: dialog

    property string okBtnName: qsTr("OK")
    property string cancelBtnName: qsTr("Cancel")
    property real btnBottomMargin: 12
    property bool needSetting: false
    default property alias body: body.data

    signal okButtonClicked()

    onAcceptRequested: {
        if (!needSetting)
            close()
        okButtonClicked()
    }
    onCancelRequested: close()

    Item {
        id: body
        anchors.fill: parent
        anchors.bottomMargin: buttons.height + dialog.btnBottomMargin + 12
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: dialog.btnBottomMargin
        spacing: 12

        ZDialogButton {
            objectName: "okButton"
            text: dialog.okBtnName
            onClicked: dialog.acceptRequested()
        }
        ZSampleDialogButton {
            objectName: "cancelButton"
            text: dialog.cancelBtnName
            onClicked: dialog.cancelRequested()
        }
    }
}

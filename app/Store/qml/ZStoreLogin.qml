import QtQuick 2.5

// The login dialog: its title in the dialog frame, with no fields; it sends nothing.
// "Register" replaces it by the registration dialog at the same place.
ZStoreDialog {
    id: dialog

    Text {
        anchors.centerIn: parent
        text: "登录"
        font.pixelSize: 20
    }

    onClickRegister: zDialogSet.openRegisterDlg({ x: dialog.x, y: dialog.y })
}

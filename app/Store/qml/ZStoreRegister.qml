import QtQuick 2.5

// The registration dialog: its title in the dialog frame, with no fields; it sends nothing.
// "Login" replaces it by the login dialog at the same place.
ZStoreDialog {
    id: dialog

    Text {
        anchors.centerIn: parent
        text: "注册"
        font.pixelSize: 20
    }

    onClickLogin: zDialogSet.openLoginDlg({ x: dialog.x, y: dialog.y })
}

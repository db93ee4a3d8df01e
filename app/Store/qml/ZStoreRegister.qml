import QtQuick 2.5

// The registration dialog (by e-mail). "Login" replaces it by the login dialog at the same
// place.
ZStoreDialog {
    id: dialog

    Text {
        anchors.centerIn: parent
        text: "注册"
        font.pixelSize: 20
    }

    onClickLogin: zDialogSet.openLoginDlg({ x: dialog.x, y: dialog.y })
}

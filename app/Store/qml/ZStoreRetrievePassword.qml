import QtQuick 2.5

// The dialog for a forgotten password: its title in the dialog frame, with no fields; it sends
// nothing, and cancel closes it.
ZStoreDialog {
    id: dialog

    showCancelButton: true

    Text {
        anchors.centerIn: parent
        text: "找回密码"
        font.pixelSize: 20
    }

    onClickCancel: close()
}

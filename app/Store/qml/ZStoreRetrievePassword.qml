import QtQuick 2.5

// The dialog that retrieves a forgotten password; cancel closes it.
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

import QtQuick 2.5
import Zekra 1.0

// The agreement dialog: the user agreement ("user") or the agreement for uploading and
// downloading packages ("post"), read again each time the dialog shows. "同意协议" answers the
// opener's callback with true and closes.
ZStoreDialog2 {
    id: dialog

    // "user" or "post".
    property string protocol: "user"
    // The agreement shown.
    property string protocolText: ""

    title: protocol === "post" ? "用户上传及下载素材服务协议" : "用户协议"

    onVisibleChanged: {
        if (!visible)
            return
        protocolText = protocol === "user" ? User.userProtocol() : Publisher.postProtocol()
        protocolView.contentY = 0
    }

    Flickable {
        id: protocolView
        objectName: "protocolView"
        anchors.left: parent.left
        anchors.leftMargin: 30
        anchors.right: parent.right
        anchors.rightMargin: 30
        anchors.top: parent.top
        anchors.topMargin: 20
        anchors.bottom: agreeButton.top
        anchors.bottomMargin: 20
        clip: true
        contentWidth: width
        contentHeight: protocolTextItem.height
        boundsBehavior: Flickable.StopAtBounds

        Text {
            id: protocolTextItem
            objectName: "protocolText"
            width: protocolView.width - 16
            text: dialog.protocolText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#333333"
            font.pixelSize: 14
            lineHeight: 1.3
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            onWheel: CommonFunc.flickableWheel(wheel, protocolView, 60)
        }
    }

    ZStoreScrollBar {
        objectName: "protocolScrollBar"
        anchors.right: protocolView.right
        anchors.top: protocolView.top
        anchors.bottom: protocolView.bottom
        flickable: protocolView
    }

    ZStoreButton {
        id: agreeButton
        objectName: "agreeProtocolButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 30
        width: 130
        height: 30
        text: "同意协议"
        onClicked: {
            var answer = dialog.callback
            dialog.close()
            if (typeof answer === "function")
                answer(true)
        }
    }
}

import QtQuick 2.5

// What a store page shows in place of its content when its request failed: the message and
// "重试", which asks again.
Column {
    id: failure

    property string text: ""

    signal retry()

    spacing: 12

    ZStoreSimpleText {
        objectName: "storeFailureText"
        anchors.horizontalCenter: parent.horizontalCenter
        text: failure.text
        elide: Text.ElideNone
        horizontalAlignment: Text.AlignHCenter
    }

    ZStoreBlueButton {
        objectName: "storeRetryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "重试"
        onClicked: failure.retry()
    }
}

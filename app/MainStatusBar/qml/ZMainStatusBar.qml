import QtQuick 2.5
import Zekra 1.0

// The status bar: the latest status message of the logger, or "Ready" when there is none.
Rectangle {
    id: statusBar

    property string statusInfo: ""

    implicitHeight: uiStyle.statusBarHeight
    color: uiStyle.backgroundColor

    function updateLog(message) {
        statusInfo = message
    }

    Component.onCompleted: Logger.infoChanged.connect(updateLog)
    Component.onDestruction: Logger.infoChanged.disconnect(updateLog)

    Text {
        objectName: "statusText"
        anchors.verticalCenter: parent.verticalCenter
        x: 320
        width: parent.width - x - 20
        clip: true
        text: " " + (statusBar.statusInfo !== "" ? statusBar.statusInfo : qsTr("Ready"))
        font.family: "Times New Roman"
        font.pixelSize: 18
    }
}

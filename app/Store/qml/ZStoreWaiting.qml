import QtQuick 2.5

// The loading indicator: a turning image and "正在加载，请稍候...".
Item {
    id: waiting

    // The image turns while running.
    property bool running: visible
    // Time of one full turn in milliseconds.
    property int interval: 1000

    implicitWidth: row.width
    implicitHeight: 60

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10

        Image {
            id: turning
            objectName: "storeWaitingImage"
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            source: "qrc:/StoreImg/images/Store/loading.png"
            fillMode: Image.PreserveAspectFit
            smooth: true

            RotationAnimation on rotation {
                running: waiting.running
                from: 0
                to: 360
                duration: Math.max(1, waiting.interval)
                loops: Animation.Infinite
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "正在加载，请稍候..."
            color: "#68686A"
            font.family: typeof storeUIManager !== "undefined" && storeUIManager
                         ? storeUIManager.basicFontFamily : ""
            font.pixelSize: 14
        }
    }
}

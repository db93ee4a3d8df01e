import QtQuick 2.5

// The progress overlay of a long operation: it swallows the mouse wheel and shows a sliding
// bar in a small panel at the centre.
Item {
    id: waitProgress

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: wheel.accepted = true
    }

    Rectangle {
        anchors.centerIn: parent
        width: 300
        height: 100
        color: Qt.rgba(240 / 255, 240 / 255, 240 / 255, 1)
        border.width: 1
        border.color: "grey"

        Rectangle {
            id: bar
            anchors.centerIn: parent
            width: 200
            height: 14
            color: "lightgrey"
            clip: true

            Image {
                width: bar.width * 2
                height: bar.height
                source: "qrc:/images/loading.png"
                fillMode: Image.TileHorizontally

                NumberAnimation on x {
                    from: -bar.width
                    to: 0
                    duration: 3000
                    loops: Animation.Infinite
                }
            }
        }
    }
}

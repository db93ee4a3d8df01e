import QtQuick 2.5
import Zekra 1.0

// The progress box of the running geodata imports: what runs, how far it is when that is
// known (a sliding bar otherwise), and "取消", which stops every running import. It stands
// over the wait indicator's panel at the window's centre, and swallows presses and the wheel
// on itself only.
Item {
    id: progressBox

    readonly property int percent: History.geoImportPercent

    Rectangle {
        id: panel
        objectName: "geoImportPanel"
        anchors.centerIn: parent
        width: 400
        height: 140
        color: Qt.rgba(240 / 255, 240 / 255, 240 / 255, 1)
        border.width: 1
        border.color: "grey"

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel.accepted = true
        }

        Text {
            id: caption
            objectName: "geoImportText"
            x: 20
            y: 18
            width: parent.width - 40
            text: History.geoImportText
            elide: Text.ElideMiddle
            color: "#333333"
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
        }

        Rectangle {
            id: track
            x: 20
            y: 56
            width: parent.width - 40 - percentText.width - 10
            height: 14
            color: "lightgrey"
            clip: true

            // Known progress: the part done.
            Rectangle {
                objectName: "geoImportBar"
                visible: progressBox.percent >= 0
                width: track.width * Math.max(0, progressBox.percent) / 100
                height: track.height
                color: "#3c8dde"
            }

            // Unknown progress: the wait indicator's sliding bar.
            Image {
                visible: progressBox.percent < 0
                width: track.width * 2
                height: track.height
                source: "qrc:/images/loading.png"
                fillMode: Image.TileHorizontally

                NumberAnimation on x {
                    running: progressBox.percent < 0
                    from: -track.width
                    to: 0
                    duration: 3000
                    loops: Animation.Infinite
                }
            }
        }

        Text {
            id: percentText
            objectName: "geoImportPercent"
            anchors.verticalCenter: track.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 20
            width: 44
            horizontalAlignment: Text.AlignRight
            text: progressBox.percent >= 0 ? progressBox.percent + "%" : ""
            color: "#333333"
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
        }

        ZSampleDialogButton {
            objectName: "geoImportCancel"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            text: "取消"
            onClicked: History.cancelGeoImports()
        }
    }
}

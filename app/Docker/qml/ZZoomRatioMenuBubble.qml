import QtQuick 2.5
import Zekra 1.0

// The zoom menu: fits of the page and fixed ratios. The fits and 100 % centre the page; the
// other ratios keep the page offset.
ZBubble {
    id: menu

    // Tall enough for all eleven rows.
    width: 110
    height: rows.length * 25 + 2

    // Places the page in the middle of the page view.
    function centrePage() {
        var view = Explorer
        Explorer.pageOffset = Qt.point((view.width - view.pageWidth) / 2,
                                       (view.height - view.pageHeight) / 2)
    }

    function choose(row) {
        menu.dismissPopup()
        switch (row) {
        case 0:
            Explorer.pageZoomRatio = Explorer.fittnessPageZoomRatio
            centrePage()
            break
        case 1:
            Explorer.pageZoomRatio = Explorer.fittnessPageZoomRatioX
            centrePage()
            break
        case 2:
            Explorer.pageZoomRatio = Explorer.fittnessPageZoomRatioY
            centrePage()
            break
        default:
            var ratio = rows[row][1]
            Explorer.pageZoomRatio = ratio
            if (ratio === 1)
                centrePage()
            break
        }
    }

    // Text and ratio of every row; the fits have no fixed ratio.
    readonly property var rows: [
        ["整页显示", 0], ["整宽显示", 0], ["整高显示", 0], ["10%", 0.10], ["25%", 0.25],
        ["50%", 0.50], ["75%", 0.75], ["100%", 1], ["150%", 1.50], ["200%", 2], ["400%", 4]
    ]

    Rectangle {
        anchors.fill: parent
        color: "#f7f7f7"
        border.color: "black"
        clip: true

        Column {
            x: 1
            y: 1
            Repeater {
                model: menu.rows
                Rectangle {
                    objectName: "zoomRow_" + modelData[0]
                    width: 108
                    height: 25
                    color: rowArea.containsMouse ? "#d0d0d0" : "transparent"

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 10
                        text: modelData[0]
                        font.pixelSize: 16
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: menu.choose(index)
                    }
                }
            }
        }
    }
}

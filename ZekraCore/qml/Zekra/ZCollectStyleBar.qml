import QtQuick 2.5

// The header of a collapsible group: an arrow showing expand, the title, and, when collectFunc
// is a function, a star button at the right that calls it (adds the group to the favourites).
// A click on the header emits clicked; expand is what its owner binds.
Rectangle {
    id: root
    property string title: ""
    property bool expand: true
    property var collectFunc: null
    signal clicked()

    implicitWidth: 240
    implicitHeight: 30
    color: headerArea.pressed ? "#cfcfcf" : headerArea.containsMouse ? "#e2e2e2" : "#ebebeb"

    onExpandChanged: arrow.requestPaint()

    MouseArea {
        id: headerArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    Canvas {
        id: arrow
        width: 8
        height: 8
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "#606060"
            ctx.beginPath()
            if (root.expand) {
                ctx.moveTo(0, 1)
                ctx.lineTo(8, 1)
                ctx.lineTo(4, 7)
            } else {
                ctx.moveTo(1, 0)
                ctx.lineTo(7, 4)
                ctx.lineTo(1, 8)
            }
            ctx.closePath()
            ctx.fill()
        }
    }
    Text {
        anchors.left: arrow.right
        anchors.leftMargin: 8
        anchors.right: collectButton.visible ? collectButton.left : parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        elide: Text.ElideRight
        color: "#333333"
        font.family: uiStyle.basicFontFamily
        font.pixelSize: uiStyle.basicFontSize
    }
    Item {
        id: collectButton
        objectName: "collectButton"
        width: 18
        height: 18
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: typeof root.collectFunc === "function"
        Canvas {
            id: star
            anchors.fill: parent
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = starArea.containsMouse ? "#a70000" : "#909090"
                ctx.beginPath()
                var cx = width / 2, cy = height / 2 + 1
                for (var i = 0; i < 10; ++i) {
                    var r = i % 2 === 0 ? width / 2 : width / 5
                    var a = -Math.PI / 2 + i * Math.PI / 5
                    var px = cx + r * Math.cos(a), py = cy + r * Math.sin(a)
                    if (i === 0)
                        ctx.moveTo(px, py)
                    else
                        ctx.lineTo(px, py)
                }
                ctx.closePath()
                ctx.fill()
            }
        }
        ZButtonArea {
            id: starArea
            anchors.fill: parent
            onContainsMouseChanged: star.requestPaint()
            onClicked: root.collectFunc()
        }
    }
}

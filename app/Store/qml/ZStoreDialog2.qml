import QtQuick 2.5
import QtQuick.Window 2.2

// The frame of the agreement and payment dialogs: a frameless application-modal window over
// its own background picture, with a 30 px title bar that drags the window and holds the title
// and the close button. open(callback) keeps the callback for the content to call.
Window {
    id: dialog

    property string title: "用户协议"
    // What the content calls with its answer (the agreement dialog: true on "同意协议").
    property var callback: null
    // The red message line; empty when there is nothing to say.
    property string tipText: ""
    default property alias content: contentArea.data

    // Set when the opener gave a position (x, y): open() keeps it instead of centring.
    property bool __placed: false

    width: 790
    height: 530
    flags: Qt.SplashScreen | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    visible: false
    color: "white"

    // Centred on the main window when the dialog fits on the screen there, else on the screen.
    function centre() {
        var main = typeof zMainWindow !== "undefined" ? zMainWindow : null
        var cx = Screen.desktopAvailableWidth / 2
        var cy = Screen.desktopAvailableHeight / 2
        if (main && main.x + (main.width - width) / 2 >= 0 && main.y + (main.height - height) / 2 >= 0
                && main.x + (main.width + width) / 2 <= Screen.desktopAvailableWidth
                && main.y + (main.height + height) / 2 <= Screen.desktopAvailableHeight) {
            cx = main.x + main.width / 2
            cy = main.y + main.height / 2
        }
        x = Math.round(cx - width / 2)
        y = Math.round(cy - height / 2)
    }

    function open(callback) {
        dialog.callback = callback !== undefined ? callback : null
        if (!__placed)
            centre()
        visible = true
        requestActivate()
    }

    function close() {
        visible = false
    }

    Component.onCompleted: __placed = (x !== 0 || y !== 0)

    Image {
        anchors.fill: parent
        source: "qrc:/StoreImg/images/Store/protocolBg.png"
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "#888888"
        z: 2
    }

    Item {
        id: titleBar
        objectName: "titleBar"
        width: parent.width
        height: 30

        MouseArea {
            property point pressPoint
            anchors.fill: parent
            onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
            onPositionChanged: {
                dialog.x += mouse.x - pressPoint.x
                dialog.y += mouse.y - pressPoint.y
            }
        }

        Text {
            objectName: "titleText"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.title
            color: "white"
            font.pixelSize: 14
        }

        Rectangle {
            id: closeButton
            objectName: "closeButton"
            property string tooltip: "关闭"
            anchors.right: parent.right
            width: 41
            height: 30
            color: closeArea.pressed ? "#8a0000" : (closeArea.containsMouse ? "#c01818" : "transparent")
            Text {
                anchors.centerIn: parent
                text: "\u2715"
                color: "white"
                font.pixelSize: 14
            }
            // The close button also drags the window; a click without a drag closes it.
            MouseArea {
                id: closeArea
                property point pressPoint
                property bool dragged: false
                anchors.fill: parent
                hoverEnabled: true
                onPressed: {
                    pressPoint = Qt.point(mouse.x, mouse.y)
                    dragged = false
                }
                onPositionChanged: {
                    if (!pressed)
                        return
                    var dx = mouse.x - pressPoint.x
                    var dy = mouse.y - pressPoint.y
                    if (!dragged && Math.abs(dx) + Math.abs(dy) < 4)
                        return
                    dragged = true
                    dialog.x += dx
                    dialog.y += dy
                }
                onClicked: {
                    if (!dragged)
                        dialog.close()
                }
            }
            Timer {
                id: tooltipDelay
                interval: 600
                running: closeArea.containsMouse && !closeArea.pressed
            }
        }
    }

    Item {
        id: contentArea
        objectName: "contentArea"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    Text {
        objectName: "tipText"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        text: dialog.tipText
        color: "red"
        font.pixelSize: 14
    }

    // The close button's tooltip, under the button once the mouse rests on it.
    Rectangle {
        objectName: "closeTooltip"
        z: 3
        visible: closeArea.containsMouse && !closeArea.pressed && !tooltipDelay.running
        anchors.top: titleBar.bottom
        anchors.topMargin: 2
        anchors.right: parent.right
        anchors.rightMargin: 6
        width: tooltipText.implicitWidth + 12
        height: tooltipText.implicitHeight + 6
        color: "#ffffe1"
        border.color: "#767676"
        Text {
            id: tooltipText
            anchors.centerIn: parent
            text: closeButton.tooltip
            font.pixelSize: 12
        }
    }
}

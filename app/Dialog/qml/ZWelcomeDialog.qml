import QtQuick 2.5
import QtQuick.Window 2.3

// The start screen: recently opened documents at the left, document templates at the right.
// open() shows it at once; close() hides it and tells the loader that created it.
Window {
    id: dialog

    property var __loader: null

    width: 1459
    height: 901
    flags: Qt.SplashScreen | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "transparent"
    visible: false

    function open(fonts) {
        var main = typeof zMainWindow !== "undefined" ? zMainWindow : null
        var centreX = main ? main.x + (main.width - width) / 2 : (Screen.desktopAvailableWidth - width) / 2
        var centreY = main ? main.y + (main.height - height) / 2 : (Screen.desktopAvailableHeight - height) / 2
        // On a screen smaller than the dialog its caption and close cross stay on the screen.
        x = Math.max(Screen.virtualX, Math.round(centreX))
        y = Math.max(Screen.virtualY, Math.round(centreY))
        visible = true
    }

    function close() {
        visible = false
        if (__loader && typeof __loader.onClose === "function")
            __loader.onClose()
    }

    Rectangle {
        anchors.fill: parent
        anchors.rightMargin: 4
        anchors.bottomMargin: 4
        color: "#f0f0f0"
        border.color: "#a9a9a9"
    }

    Rectangle {
        id: titlePlate
        x: 17
        y: 17
        width: 1399
        height: 45
        color: "#d9d9d9"
        MouseArea {
            property point pressPoint
            anchors.fill: parent
            onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
            onPositionChanged: {
                dialog.x += mouse.x - pressPoint.x
                dialog.y += mouse.y - pressPoint.y
            }
        }
        Rectangle {
            id: closeButton
            objectName: "closeButton"
            anchors.right: parent.right
            width: 45
            height: 45
            color: "lightgrey"
            border.color: "grey"
            opacity: closeArea.containsMouse ? 0.5 : (closeArea.pressed ? 0.8 : 0)
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: dialog.close()
            }
        }
        Text {
            anchors.centerIn: closeButton
            text: "\u2715"
            font.pixelSize: 20
        }
    }

    Rectangle {
        x: 17
        y: 17 + titlePlate.height
        width: 1399
        height: 760
        color: uiStyle.backgroundColor
        Text {
            x: 20
            y: 20
            text: qsTr("Recent Open")
            font.family: uiStyle.contextFontFamily
            font.pixelSize: 20
            color: uiStyle.foregroundColor
        }
        Text {
            x: 243
            y: 20
            text: "模板"
            font.family: uiStyle.contextFontFamily
            font.pixelSize: 20
            color: uiStyle.foregroundColor
        }
    }
}

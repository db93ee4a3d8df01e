import QtQuick 2.5
import QtQuick.Window 2.3
import "qrc:/Welcome/qml"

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

    BorderImage {
        anchors.fill: parent
        source: "qrc:/Dialog/images/FavorityDialog/background.png"
        asynchronous: true
        border.left: 50
        border.right: 50
        border.top: 90
        border.bottom: 90
    }

    // Clicks beside the content do nothing.
    MouseArea {
        anchors.fill: parent
    }

    Image {
        id: titleImage
        x: 17
        y: 17
        source: "qrc:/Welcome/images/Welcome/DialogTitle.png"
        MouseArea {
            property point pressPoint
            anchors.fill: parent
            onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
            onPositionChanged: {
                dialog.x += mouse.x - pressPoint.x
                dialog.y += mouse.y - pressPoint.y
            }
        }
    }

    Rectangle {
        id: closeButton
        objectName: "closeButton"
        x: titleImage.x + titleImage.width - width
        y: titleImage.y
        width: 45
        height: 45
        color: "lightgrey"
        border.color: "grey"
        opacity: closeArea.containsMouse ? 0.5 : (closeArea.pressed ? 0.8 : 0)
    }
    Image {
        anchors.centerIn: closeButton
        source: "qrc:/Welcome/images/Welcome/close.png"
    }
    MouseArea {
        id: closeArea
        anchors.fill: closeButton
        hoverEnabled: true
        onClicked: dialog.close()
    }

    Rectangle {
        id: content
        objectName: "welcomeContent"
        x: 17
        y: 17 + titleImage.height
        width: 1399
        height: 760
        color: uiStyle.backgroundColor

        ZOpenPanel {
            id: openPanel
            objectName: "openPanel"
            width: 223
            height: parent.height
            onDone: dialog.close()
        }
        ZNewPanel {
            objectName: "newPanel"
            anchors.left: openPanel.right
            anchors.right: parent.right
            height: parent.height
            onDone: dialog.close()
        }
    }
}

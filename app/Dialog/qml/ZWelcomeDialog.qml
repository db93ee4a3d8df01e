import QtQuick 2.5
import QtQuick.Window 2.3
import Zekra 1.0
import "qrc:/Welcome/qml"

// The start screen: recently opened documents at the left, document templates at the right.
// It keeps its drawn size of 1459 x 901 where the screen's free area holds it and otherwise
// shrinks to that area (the template grid scrolls), so its close button stays on the screen.
// open() shows it at once; close() and Escape hide it and tell the loader that created it.
// The main window's shortcuts do not reach this window, so it takes the keys of New, Open and
// Quit itself (the key sequences of the main window's actions) and does what they do there.
Window {
    id: dialog

    property var __loader: null

    readonly property int drawnWidth: 1459
    readonly property int drawnHeight: 901
    // The free area of the dialog's screen: the desktop's free area, no larger than the screen.
    readonly property int availableWidth: Math.min(Screen.width, Screen.desktopAvailableWidth)
    readonly property int availableHeight: Math.min(Screen.height, Screen.desktopAvailableHeight)

    title: "欢迎"
    width: Math.min(drawnWidth, availableWidth)
    height: Math.min(drawnHeight, availableHeight)
    flags: Qt.SplashScreen | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "transparent"
    visible: false

    function open(fonts) {
        var main = typeof zMainWindow !== "undefined" ? zMainWindow : null
        var left = Screen.virtualX
        var top = Screen.virtualY
        var centreX = main ? main.x + (main.width - width) / 2 : left + (availableWidth - width) / 2
        var centreY = main ? main.y + (main.height - height) / 2 : top + (availableHeight - height) / 2
        // Centred on the main window, moved onto the screen's free area where that leaves it.
        x = Math.max(left, Math.min(Math.round(centreX), left + availableWidth - width))
        y = Math.max(top, Math.min(Math.round(centreY), top + availableHeight - height))
        // The shadow around the panel shows only where a compositing manager blends it.
        Zekra.fitWindowToPanel(dialog, Qt.rect(16, 16, width - 57, height - 57))
        visible = true
        requestActivate()
        escapeKeys.forceActiveFocus()
    }

    function close() {
        visible = false
        if (__loader && typeof __loader.onClose === "function")
            __loader.onClose()
    }

    // New and Open close the dialog, as its new-document tile does, and go on in the main
    // window: the save reminder first when there are unsaved changes, then the new-document
    // dialog or the file dialog.
    function newDocument() {
        close()
        zActions.newDocument()
    }

    function openDocument() {
        close()
        zActions.openDocument()
    }

    // Quit is the main window's close request, as the Quit action makes it: the save reminder
    // with unsaved changes, else the designer's queued quit.
    function quit() {
        close()
        zMainWindow.close()
    }

    Shortcut {
        sequence: zActions.newFileAction.shortcut
        onActivated: dialog.newDocument()
    }
    Shortcut {
        sequence: zActions.openFileAction.shortcut
        onActivated: dialog.openDocument()
    }
    Shortcut {
        sequence: zActions.quitAction.shortcut
        onActivated: dialog.quit()
    }

    Item {
        id: escapeKeys
        focus: true
        Keys.onEscapePressed: dialog.close()
    }

    BorderImage {
        anchors.fill: parent
        source: "qrc:/Dialog/images/FavorityDialog/background.png"
        asynchronous: true
        border.left: 50
        border.top: 50
        border.right: 90
        border.bottom: 90
    }

    // Clicks beside the content do nothing.
    MouseArea {
        anchors.fill: parent
    }

    // The caption keeps its mark at the left and stretches its band to the dialog's width.
    BorderImage {
        id: titleImage
        x: 17
        y: 17
        width: dialog.width - 60
        height: 50
        source: "qrc:/Welcome/images/Welcome/DialogTitle.png"
        border.left: 60
        border.right: 2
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
        width: dialog.width - 60
        height: dialog.height - 141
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

import QtQuick 2.5
import QtQuick.Window 2.2
import Zekra 1.0

// The framed dialog window of the shell: a frameless application-modal window with a title
// plate that drags it, a content area and a fade of 100 ms in and out. The dialogs put their
// content into it; okButtonClicked and cancelButtonClicked come from their accept and cancel
// steps. Escape runs the cancel step, Enter and Return the accept step.
Window {
    id: dialog

    property string caption
    // Loader that created the dialog; told to unload it when the dialog has closed.
    property var __loader: null
    default property alias content: contentArea.data
    readonly property alias contentItem: contentArea
    readonly property int titleHeight: 43
    // Opens centred on the main window when it fits on the screen there; else on the screen.
    property bool centreOnMainWindow: true
    // The panel inside the window; around it the frame image draws a shadow, which only a
    // compositing manager blends (without one the window shows the panel alone, not a black
    // frame).
    readonly property rect panel: Qt.rect(16, 16, width - 57, height - 57)

    signal okButtonClicked
    signal cancelButtonClicked

    // The dialog's accept and cancel steps; a dialog with its own steps replaces these.
    property var acceptStep: function () { dialog.close(); dialog.okButtonClicked() }
    property var cancelStep: function () { dialog.close(); dialog.cancelButtonClicked() }

    flags: Qt.SplashScreen | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "transparent"
    visible: false
    opacity: 0

    function placeOnMainWindow() {
        var main = typeof zMainWindow !== "undefined" ? zMainWindow : null
        var cx = Screen.desktopAvailableWidth / 2
        var cy = Screen.desktopAvailableHeight / 2
        if (main && centreOnMainWindow) {
            var mx = main.x + main.width / 2
            var my = main.y + main.height / 2
            if (mx - width / 2 >= 0 && my - height / 2 >= 0
                    && mx + width / 2 <= Screen.desktopAvailableWidth
                    && my + height / 2 <= Screen.desktopAvailableHeight) {
                cx = mx
                cy = my
            }
        }
        x = cx - width / 2
        y = cy - height / 2
    }

    function open() {
        openFramed()
    }

    function fitToPanel() {
        Zekra.fitWindowToPanel(dialog, panel)
    }
    onPanelChanged: fitToPanel()

    // The fade-in itself, for dialogs whose open() takes arguments.
    function openFramed() {
        hideAnimation.stop()
        placeOnMainWindow()
        fitToPanel()
        showAnimation.start()
    }

    function close() {
        showAnimation.stop()
        if (visible)
            hideAnimation.start()
    }

    // The fade-out itself, for dialogs whose close() does more.
    function closeFramed() {
        showAnimation.stop()
        if (visible)
            hideAnimation.start()
    }

    onVisibleChanged: {
        if (!visible && __loader && typeof __loader.onClose === "function")
            __loader.onClose()
    }

    SequentialAnimation {
        id: showAnimation
        PropertyAction { target: dialog; property: "visible"; value: true }
        NumberAnimation { target: dialog; property: "opacity"; from: 0; to: 1; duration: 100; easing.type: Easing.InQuad }
        ScriptAction { script: contentArea.forceActiveFocus() }
    }

    SequentialAnimation {
        id: hideAnimation
        NumberAnimation { target: dialog; property: "opacity"; to: 0; duration: 100; easing.type: Easing.OutQuad }
        PropertyAction { target: dialog; property: "visible"; value: false }
    }

    // The white panel with its shadow, a nine-patch whose borders keep the rounded corners.
    BorderImage {
        id: frame
        objectName: "frameBackground"
        anchors.fill: parent
        source: "qrc:/Dialog/images/FavorityDialog/background.png"
        border.left: 50
        border.top: 50
        border.right: 90
        border.bottom: 90
    }

    // The title plate carrying the caption; it fades while the dialog is not the active window.
    BorderImage {
        id: titlePlate
        objectName: "framedTitle"
        x: 17
        y: 17
        width: dialog.width - 60
        height: dialog.titleHeight
        source: "qrc:/Dialog/images/FavorityDialog/title.png"
        border.left: 50
        border.top: 10
        border.right: 50
        border.bottom: 10
        opacity: dialog.active ? 1 : 0.3
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 15
            text: dialog.caption
            font.family: "微软雅黑"
            font.pixelSize: 18
        }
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

    FocusScope {
        id: contentArea
        x: 17
        y: 17 + dialog.titleHeight
        width: dialog.width - 60
        height: dialog.height - 60 - dialog.titleHeight
        focus: true
        Keys.onEscapePressed: dialog.cancelStep()
        Keys.onReturnPressed: dialog.acceptStep()
        Keys.onEnterPressed: dialog.acceptStep()
        MouseArea {
            anchors.fill: parent
            z: -1
            onClicked: contentArea.forceActiveFocus()
        }
    }
}

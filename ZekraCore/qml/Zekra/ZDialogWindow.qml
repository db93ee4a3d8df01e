// The window of the dialog controls: frameless and application-modal, hidden until open(),
// centred on the window it belongs to (on the screen when it has none). A caption bar that
// drags the window, an optional close cross, and a content area. Escape, the cross and the
// system's close request ask for the cancel step (cancelRequested), Enter and Return for the
// accept step (acceptRequested); the dialogs built on it decide what those do.
import QtQuick 2.5
import QtQuick.Window 2.13

Window {
    id: dialog

    property string caption: ""
    property bool showCloseBtn: true
    // The area below the caption bar; children go into it.
    property alias contentArea: contentArea
    default property alias content: contentArea.data
    readonly property real captionHeight: 36

    signal acceptRequested()
    signal cancelRequested()
    // Emitted each time open() shows the dialog.
    signal dialogOpen()

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    color: "#f5f5f5"
    visible: false
    width: 420
    height: 240

    function open() {
        var owner = transientParent
        if (owner && owner.visible) {
            x = owner.x + Math.round((owner.width - width) / 2)
            y = owner.y + Math.round((owner.height - height) / 2)
        } else {
            x = Screen.virtualX + Math.round((Screen.width - width) / 2)
            y = Screen.virtualY + Math.round((Screen.height - height) / 2)
        }
        visible = true
        requestActivate()
        keys.forceActiveFocus()
        dialogOpen()
    }

    function close() {
        visible = false
    }

    // The system's close request (a window manager's close) hides the dialog as cancel does.
    onClosing: {
        close.accepted = false
        dialog.cancelRequested()
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "#888888"
        border.width: 1
        z: 2
    }

    FocusScope {
        id: keys
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: dialog.cancelRequested()
        Keys.onReturnPressed: dialog.acceptRequested()
        Keys.onEnterPressed: dialog.acceptRequested()

        Rectangle {
            id: captionBar
            width: parent.width
            height: dialog.captionHeight
            color: "#e6e6e6"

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
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.right: closeCross.left
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.caption
                elide: Text.ElideRight
                color: "#333333"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
                font.bold: true
            }
            Item {
                id: closeCross
                objectName: "closeCross"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? parent.height : 0
                height: parent.height
                visible: dialog.showCloseBtn

                Rectangle {
                    anchors.fill: parent
                    color: crossArea.pressed ? "#b0b0b0" : "#d0d0d0"
                    visible: crossArea.containsMouse
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 14
                    height: 2
                    rotation: 45
                    color: "#555555"
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 14
                    height: 2
                    rotation: -45
                    color: "#555555"
                }
                ZButtonArea {
                    id: crossArea
                    anchors.fill: parent
                    onClicked: dialog.cancelRequested()
                }
            }
        }

        Item {
            id: contentArea
            anchors.top: captionBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            // A click on empty content takes the keyboard focus back from an input.
            MouseArea {
                anchors.fill: parent
                onPressed: {
                    keys.forceActiveFocus()
                    mouse.accepted = false
                }
            }
        }
    }
}

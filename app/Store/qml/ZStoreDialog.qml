import QtQuick 2.5
import QtQuick.Window 2.2

// The frame of the account dialogs (login, registration, password retrieval): a frameless
// application-modal window over its own background picture, with a 90 px title area that drags
// the window and holds the close button, the content, the red message line and the button area
// ("注  册" and "登  录", or "取  消" while a request runs). While the cancel button shows, the
// content is disabled.
Window {
    id: dialog

    property bool showCancelButton: false
    property bool showLoginButton: true
    // The red message line; empty when there is nothing to say.
    property string tipText: ""
    default property alias content: contentArea.data

    // Set when the opener gave a position (x, y): open() keeps it instead of centring.
    property bool __placed: false

    signal clickRegister
    signal clickLogin
    signal clickCancel

    width: 667
    height: 405
    flags: Qt.SplashScreen | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    visible: false
    color: "#f5f5f5"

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

    function open() {
        if (!__placed)
            centre()
        visible = true
        requestActivate()
    }

    function close() {
        visible = false
    }

    // A dialog opened where the previous one stood gets its x and y with its creation.
    Component.onCompleted: __placed = (x !== 0 || y !== 0)

    Image {
        anchors.fill: parent
        source: "qrc:/StoreImg/images/Store/img.png"
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "#888888"
        z: 2
    }

    Item {
        id: titleArea
        objectName: "titleArea"
        width: parent.width
        height: 90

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
            objectName: "closeButton"
            anchors.right: parent.right
            width: 39
            height: 39
            color: closeArea.pressed ? "#8a0000" : (closeArea.containsMouse ? "#c01818" : "transparent")
            Text {
                anchors.centerIn: parent
                text: "\u2715"
                color: "white"
                font.pixelSize: 16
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
        }
    }

    Item {
        id: contentArea
        objectName: "contentArea"
        anchors.top: titleArea.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: tip.top
        // Above the message line and the buttons, so that a drop-down of the content may
        // reach over them.
        z: 1
        enabled: !dialog.showCancelButton
    }

    Text {
        id: tip
        objectName: "tipText"
        anchors.bottom: buttons.top
        anchors.bottomMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        height: 20
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: dialog.tipText
        color: "red"
        font.pixelSize: 14
    }

    Row {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 30
        height: 30
        spacing: 40
        ZStoreButton {
            objectName: "registerButton"
            width: 130
            height: 30
            visible: !dialog.showCancelButton && dialog.showLoginButton
            text: "注  册"
            onClicked: dialog.clickRegister()
        }
        ZStoreButton {
            objectName: "loginButton"
            width: 130
            height: 30
            visible: !dialog.showCancelButton && dialog.showLoginButton
            text: "登  录"
            onClicked: dialog.clickLogin()
        }
        ZStoreButton {
            objectName: "cancelButton"
            width: 130
            height: 30
            visible: dialog.showCancelButton
            text: "取  消"
            onClicked: {
                dialog.clickCancel()
                dialog.showCancelButton = false
            }
        }
    }
}

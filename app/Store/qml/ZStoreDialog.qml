import QtQuick 2.5
import QtQuick.Window 2.2

// The frame of the account dialogs (login, registration, password retrieval): a frameless
// application-modal window with a title area that drags it and holds the close button, the
// content, and the register and login buttons (or a cancel button).
Window {
    id: dialog

    property bool showCancelButton: false
    property bool showLoginButton: true
    // The red message line; empty when there is nothing to say.
    property string tipText: ""
    default property alias content: contentArea.data

    signal clickRegister
    signal clickLogin
    signal clickCancel

    width: 667
    height: 405
    flags: Qt.SplashScreen | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    visible: false
    color: "#f5f5f5"

    function open() {
        var main = typeof zMainWindow !== "undefined" ? zMainWindow : null
        var cx = Screen.desktopAvailableWidth / 2
        var cy = Screen.desktopAvailableHeight / 2
        if (main && main.x + (main.width - width) / 2 >= 0 && main.y + (main.height - height) / 2 >= 0
                && main.x + (main.width + width) / 2 <= Screen.desktopAvailableWidth
                && main.y + (main.height + height) / 2 <= Screen.desktopAvailableHeight) {
            cx = main.x + main.width / 2
            cy = main.y + main.height / 2
        }
        x = cx - width / 2
        y = cy - height / 2
        visible = true
    }

    function close() {
        visible = false
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "#888888"
        z: 2
    }

    Rectangle {
        id: titleArea
        width: parent.width
        height: 90
        color: "#313131"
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
            color: closeArea.containsMouse ? "#4e4e4e" : "transparent"
            Text {
                anchors.centerIn: parent
                text: "\u2715"
                color: "white"
                font.pixelSize: 16
            }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: dialog.close()
            }
        }
    }

    Item {
        id: contentArea
        anchors.top: titleArea.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
    }

    Text {
        anchors.bottom: buttons.top
        anchors.horizontalCenter: parent.horizontalCenter
        text: dialog.tipText
        color: "red"
    }

    Row {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 30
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
            onClicked: dialog.clickCancel()
        }
    }
}

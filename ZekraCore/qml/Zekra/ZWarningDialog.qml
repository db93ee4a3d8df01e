// A message dialog: title, message and up to three buttons. Yes runs yesButtonCallback, the
// close button (shown unless disableClose) runs closeButtonCallback, cancel (shown unless
// disableCancel), the cross and Escape only close. The dialog hides before a callback runs,
// so a callback may open the next dialog through the same loader.
import QtQuick 2.5

ZDialogWindow {
    id: dialog

    property string msg: ""
    property string yesButtonLabel: qsTr("Yes")
    property string cancelButtonLabel: qsTr("Cancel")
    property string closeButtonLabel: qsTr("No")
    property var yesButtonCallback: null
    property var closeButtonCallback: null
    property bool disableClose: true
    property bool disableCancel: false
    // The help mark in the caption bar; a click on it emits helpButtonClicked.
    property bool disableHelp: true

    signal yesButtonClicked()
    signal closeButtonClicked()
    signal cancelButtonClicked()
    signal helpButtonClicked()

    caption: title
    width: 420
    height: Math.max(200, captionHeight + message.implicitHeight + 40 + buttons.height + 24)

    onAcceptRequested: __answer(yesButtonCallback, yesButtonClicked)
    onCancelRequested: {
        close()
        cancelButtonClicked()
    }

    function __answer(callback, notify) {
        close()
        notify()
        if (typeof callback === "function")
            callback()
    }

    Text {
        id: message
        objectName: "message"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        text: dialog.msg
        wrapMode: Text.Wrap
        color: "#333333"
        font.family: uiStyle.basicFontFamily
        font.pixelSize: uiStyle.basicFontSize
    }

    Rectangle {
        objectName: "helpButton"
        parent: dialog.contentItem
        x: dialog.width - (dialog.showCloseBtn ? 2 : 1) * dialog.captionHeight
        width: dialog.captionHeight
        height: dialog.captionHeight
        visible: !dialog.disableHelp
        color: helpArea.containsMouse ? "#d0d0d0" : "transparent"

        Text {
            anchors.centerIn: parent
            text: "?"
            color: "#555555"
            font.bold: true
            font.pixelSize: 16
        }
        ZButtonArea {
            id: helpArea
            anchors.fill: parent
            onClicked: dialog.helpButtonClicked()
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        spacing: 12

        ZDialogButton {
            objectName: "yesButton"
            text: dialog.yesButtonLabel
            onClicked: dialog.acceptRequested()
        }
        ZSampleDialogButton {
            objectName: "closeButton"
            visible: !dialog.disableClose
            text: dialog.closeButtonLabel
            onClicked: dialog.__answer(dialog.closeButtonCallback, dialog.closeButtonClicked)
        }
        ZSampleDialogButton {
            objectName: "cancelButton"
            visible: !dialog.disableCancel
            text: dialog.cancelButtonLabel
            onClicked: dialog.cancelRequested()
        }
    }
}

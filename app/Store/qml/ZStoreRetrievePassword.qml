import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The dialog for a forgotten password: the user's registered e-mail address, to which the
// server mails a link that sets a new password. Once the mail is sent, the form gives way to a
// note and a link to the mailbox's web site. No login or register buttons.
ZStoreDialog {
    id: dialog

    // The form takes input (false while the request runs).
    property bool formEnabled: true
    // The server has mailed the link.
    property bool sent: false
    // The address the request went to; it passed validMail.
    property string sentMail: ""

    showLoginButton: false
    showCancelButton: false

    // The web site of the mailbox of an address that passed validMail: "https://mail." and the
    // part after "@"; empty for any other address.
    function mailboxUrl(mail) {
        if (!CommonFunc.validMail(mail))
            return ""
        return "https://mail." + mail.substring(mail.lastIndexOf("@") + 1)
    }

    function retrieve() {
        var mail = emailField.text
        if (!CommonFunc.validMail(mail)) {
            tipText = "请输入正确的邮箱地址"
            return
        }
        tipText = ""
        sentMail = mail
        formEnabled = false
        User.retrievePassword("", mail)
    }

    function openMailbox() {
        var url = mailboxUrl(sentMail)
        if (url === "")
            return
        zUrlOpener.open(url, function (opened) {
            return opened === dialog.mailboxUrl(dialog.sentMail)
        })
    }

    // Every reply on the account's channel while the dialog is shown.
    function takeReply() {
        var code = ""
        var reply = null
        try {
            reply = JSON.parse(User.replyInfo)
        } catch (e) {
            reply = null
        }
        if (reply !== null && typeof reply === "object" && reply.statusCode !== undefined)
            code = String(reply.statusCode)
        else
            console.log("响应格式不正确")
        formEnabled = true
        tipText = StatusCodeFunc.parseReplyInfo(code)
        if (code === StatusCodeFunc.statusCode.resetPasswordSuccess)
            sent = true
    }

    onVisibleChanged: {
        if (visible) {
            tipText = ""
            formEnabled = true
            sent = false
            User.replyInfoChanged.connect(takeReply)
        } else {
            User.replyInfoChanged.disconnect(takeReply)
        }
    }
    Component.onDestruction: User.replyInfoChanged.disconnect(takeReply)

    Column {
        objectName: "retrieveForm"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 50
        spacing: 30
        visible: !dialog.sent

        ZStoreTextField {
            id: emailField
            objectName: "emailField"
            width: 300
            height: 30
            underline: true
            enabled: dialog.formEnabled
            placeholderText: "请输入您的注册邮箱"
            onTextChanged: dialog.tipText = ""
            onAccepted: {
                if (dialog.formEnabled)
                    dialog.retrieve()
            }
        }

        // "找回密码" sends the request; while it runs the button reads "取消" and gives the
        // form back (the reply, if it comes, is still shown).
        ZStoreButton {
            objectName: "retrieveButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 130
            height: 30
            text: dialog.formEnabled ? "找回密码" : "取消"
            onClicked: {
                if (dialog.formEnabled)
                    dialog.retrieve()
                else
                    dialog.formEnabled = true
            }
        }
    }

    Column {
        objectName: "sentNote"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 60
        spacing: 20
        visible: dialog.sent

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "重置密码的邮件已发送到您的邮箱，点击查收"
            color: "#333333"
            font.pixelSize: 16
        }

        Text {
            objectName: "mailboxLink"
            anchors.horizontalCenter: parent.horizontalCenter
            text: dialog.sentMail
            color: "#1e6fd9"
            font.pixelSize: 16
            font.underline: true
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: dialog.openMailbox()
            }
        }
    }
}

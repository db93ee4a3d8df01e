import QtQuick 2.9
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// Sends the user's suggestion or feedback to the store server. The feedback must have 5 to 300
// characters; a user who is not logged in gives an e-mail address or a QQ number to reply to.
// The store's answer replaces the form.
ZSimpleDialog {
    id: dialog

    // A request runs; its answer has come.
    property bool sending: false
    property bool answered: false
    // The red line under the form, or the answer once it has come.
    property string tip: ""

    readonly property string feedbackTip: "请将您的反馈内容字数限定在5-300"
    readonly property string contactTip: "您的邮箱或QQ格式不正确，请重新输入"
    readonly property string committedTip: "您的建议已成功提交！\n我们会尽快分析并处理。"

    width: 600
    height: 450
    caption: "意见反馈"
    showOkAndCancelBtn: false
    showCloseBtn: true

    function submit() {
        var content = contentEdit.text
        if (content.length < 5 || content.length > 300) {
            tip = feedbackTip
            return
        }
        var contact = contactInput.text
        if (!User.logined && !CommonFunc.validMail(contact) && !CommonFunc.validQQ(contact)) {
            tip = contactTip
            return
        }
        sending = true
        User.postFeedback("", content, contact)
    }

    // A reply that is not JSON counts as one without a status code, so the dialog still leaves
    // its sending state.
    function takeReply(text) {
        if (!text)
            return
        var code = ""
        var reply = null
        try {
            reply = JSON.parse(text)
        } catch (e) {
            reply = null
        }
        if (reply !== null && typeof reply === "object" && reply.statusCode !== undefined)
            code = String(reply.statusCode)
        else
            console.debug("响应格式不正确", text)
        tip = StatusCodeFunc.parseReplyInfo(code)
        sending = false
        answered = true
        if (code === StatusCodeFunc.statusCode.commitFeedbackSuccess)
            tip = committedTip
    }

    onVisibleChanged: {
        sending = false
        answered = false
        tip = ""
    }

    Connections {
        target: User
        enabled: dialog.visible
        function onReplyInfoChanged() { dialog.takeReply(User.replyInfo) }
    }

    Column {
        id: form
        objectName: "feedbackForm"
        x: 40
        y: 24
        spacing: 16
        visible: !dialog.answered

        Row {
            spacing: 10
            Text {
                width: 90
                horizontalAlignment: Text.AlignRight
                text: "建议或反馈："
                font.pixelSize: 14
            }
            Rectangle {
                width: 380
                height: 180
                color: "#E2E2E2"
                TextEdit {
                    id: contentEdit
                    objectName: "contentEdit"
                    anchors.fill: parent
                    anchors.margins: 6
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 14
                    selectByMouse: true
                    clip: true
                    focus: true
                }
            }
        }

        Row {
            spacing: 10
            visible: !User.logined
            Text {
                width: 90
                height: 30
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: "邮箱/QQ："
                font.pixelSize: 14
            }
            Rectangle {
                width: 250
                height: 30
                color: "white"
                border.color: "#b0b0b0"
                TextInput {
                    id: contactInput
                    objectName: "contactInput"
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    verticalAlignment: TextInput.AlignVCenter
                    font.pixelSize: 14
                    selectByMouse: true
                    clip: true
                    // Logged in, the reply goes to the account's address.
                    text: User.logined ? User.email : ""
                    onTextChanged: dialog.tip = ""
                }
            }
        }

        Text {
            objectName: "tipText"
            x: 100
            visible: dialog.tip !== ""
            text: dialog.tip
            color: "red"
            font.pixelSize: 13
        }

        ZDialogButton {
            objectName: "submitButton"
            x: 100
            enabled: !dialog.sending
            text: dialog.sending ? "正在提交" : "提交"
            onClicked: dialog.submit()
        }
    }

    Column {
        objectName: "answer"
        anchors.centerIn: parent
        spacing: 24
        visible: dialog.answered
        Text {
            objectName: "answerText"
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: dialog.tip
            font.pixelSize: 16
        }
        ZDialogButton {
            objectName: "closeAnswerButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "关闭"
            onClicked: {
                dialog.cancelButtonClicked()
                dialog.close()
            }
        }
    }
}

import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The change of the account's e-mail address ("mail") or phone number ("phone"): the account
// password, the new value with a button that sends a verification code to it, and that code.
// The code never reaches the page: the server checks it in the change. Saving is possible once
// a code went out for exactly the value typed now; a second code waits for the resend lock. The
// password is compared with the account's digest only when the account knows one (a password
// typed in this run); otherwise the server decides.
Item {
    id: page

    // "mail" or "phone".
    property string kind: "mail"
    property string title: ""
    property string valueLabel: ""
    property string sendText: ""
    property string formatMessage: ""
    property string takenMessage: ""
    property string resendMessage: ""
    // How long a sent code locks the send button, in ms; tests shorten it.
    property int resendInterval: 60000
    property string deliveredCode: ""
    property string takenCode: ""
    property string successCode: ""
    // The result tip's blink length; tests shorten it.
    property alias blinkInterval: modifyTip.blinkInterval
    readonly property alias tip: modifyTip

    // The form takes input (false while the change runs).
    property bool __contextEnable: true
    // A code was requested and the resend lock runs.
    property bool sending: false
    // The value the last code was requested for.
    property string verifyingValue: ""
    // The value a code went out for (the server confirmed it); empty before.
    property string codeSentFor: ""
    // The value the server reported as bound to an account.
    property string takenValue: ""
    // The server refused the typed code; cleared when the code is edited.
    property bool codeRefused: false
    // The reply awaited: "code" (a code request), "change" or "".
    property string __awaiting: ""

    readonly property string password: passwordInput.text
    readonly property string value: valueInput.text
    readonly property string code: codeInput.text
    readonly property bool passwordKnownWrong: password !== "" && User.password !== ""
                                               && User.cryptoPassword(password) !== User.password
    readonly property bool passwordRight: password !== "" && !passwordKnownWrong
    readonly property bool valueValid: validValue(value)
    readonly property bool canSend: passwordRight && valueValid && !sending
                                    && value !== takenValue
    readonly property bool canSave: passwordRight && codeSentFor !== "" && codeSentFor === value
                                    && code !== "" && !codeRefused
    readonly property string statusText: {
        if (value !== "" && !valueValid)
            return formatMessage
        if (value !== "" && value === takenValue)
            return takenMessage
        if (sending)
            return resendMessage
        return ""
    }
    // Input and the back link are taken neither while the change runs nor while the tip blinks.
    readonly property bool formActive: __contextEnable && !modifyTip.running

    implicitHeight: 500

    function validValue(text) {
        return kind === "mail" ? CommonFunc.validMail(text) : CommonFunc.validPhone(text)
    }

    function stopSending() {
        resendTimer.stop()
        sending = false
    }

    function reset() {
        passwordInput.text = ""
        valueInput.text = ""
        codeInput.text = ""
        takenValue = ""
        verifyingValue = ""
        codeSentFor = ""
        codeRefused = false
        __awaiting = ""
        __contextEnable = true
        stopSending()
    }

    function send() {
        if (!formActive || !canSend)
            return
        sending = true
        verifyingValue = value
        codeSentFor = ""
        takenValue = ""
        resendTimer.restart()
        __awaiting = "code"
        var digest = User.cryptoPassword(password)
        if (kind === "mail")
            User.requestModifyMailVerification(value, digest)
        else
            User.requestBindingPhoneVerification(value, digest)
    }

    function save() {
        if (!formActive || !canSave)
            return
        __contextEnable = false
        __awaiting = "change"
        if (kind === "mail")
            User.modifyMail(code, value)
        else
            User.modifyPhone(code, value)
        modifyTip.start("waiting", "")
    }

    function takeReply(text) {
        var replyCode = ""
        try {
            var reply = JSON.parse(text)
            if (reply !== null && typeof reply === "object" && reply.statusCode !== undefined)
                replyCode = String(reply.statusCode)
        } catch (e) {
            replyCode = ""
        }
        if (replyCode === "")
            console.debug("响应格式不正确")
        var awaited = __awaiting
        __awaiting = ""
        __contextEnable = true
        if (replyCode === StatusCodeFunc.statusCode.netError || replyCode === "") {
            modifyTip.start("failure", "")
        } else if (replyCode === successCode) {
            modifyTip.start("success", "")
        } else if (replyCode === takenCode) {
            takenValue = verifyingValue
            stopSending()
            if (modifyTip.status === "waiting")
                modifyTip.stop()
        } else if (replyCode === deliveredCode && awaited === "code" && sending) {
            codeSentFor = verifyingValue
        } else if (replyCode === StatusCodeFunc.statusCode.invalidToken) {
            codeRefused = true
            modifyTip.start("failure", "验证码不正确")
        } else {
            modifyTip.start("failure", StatusCodeFunc.parseReplyInfo(replyCode))
        }
    }

    // After a change: the security settings show, and the login ends when it was by the changed
    // address; otherwise the profile is read again.
    function finishChange() {
        storeUIManager.currentProfileTab = "SaveSetting"
        if (validValue(User.loginNEP))
            User.logout()
        else
            User.requestBaseUserInfo()
    }

    onVisibleChanged: {
        if (visible)
            reset()
    }

    Connections {
        // Connected while the page shows and a request waits for its reply.
        target: page.visible && page.__awaiting !== "" ? User : null
        function onReplyInfoChanged() { page.takeReply(User.replyInfo) }
    }

    Timer {
        id: resendTimer
        objectName: "storeBindResendTimer"
        interval: page.resendInterval
        onTriggered: page.sending = false
    }

    Text {
        x: 0
        y: 18
        text: page.title
        color: "#333333"
        font.family: storeUIManager.basicFontFamily
        font.pixelSize: 20
    }

    Column {
        id: form
        x: 60
        y: 70
        spacing: 22
        enabled: page.formActive

        Row {
            spacing: 12
            ZStoreCPText {
                width: 150
                height: passwordInput.height
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: "账户密码："
            }
            ZStoreCPTextField {
                id: passwordInput
                objectName: "storeBindPassword"
                width: 260
                height: 34
                border: true
                echoMode: TextInput.Password
                maximumLength: 30
                KeyNavigation.tab: valueInput
            }
            ZStoreCPText {
                objectName: "storeBindPasswordHint"
                height: passwordInput.height
                verticalAlignment: Text.AlignVCenter
                visible: page.passwordKnownWrong
                text: "密码不正确"
                color: "#E0262B"
                font.pixelSize: 14
            }
        }

        Row {
            spacing: 12
            ZStoreCPText {
                width: 150
                height: valueInput.height
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: page.valueLabel
            }
            ZStoreCPTextField {
                id: valueInput
                objectName: "storeBindValue"
                width: 260
                height: 34
                border: true
                maximumLength: 64
                KeyNavigation.tab: codeInput
                onAccepted: page.send()
            }
            ZStoreButton {
                objectName: "storeBindSend"
                height: 34
                fontSize: 14
                text: page.sendText
                grayDisable: !page.canSend
                onClicked: page.send()
            }
            ZStoreCPText {
                objectName: "storeBindStatus"
                height: valueInput.height
                verticalAlignment: Text.AlignVCenter
                visible: text !== ""
                text: page.statusText
                color: page.sending && text === page.resendMessage ? "#68686A" : "#E0262B"
                font.pixelSize: 14
            }
        }

        Row {
            spacing: 12
            ZStoreCPText {
                width: 150
                height: codeInput.height
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: "验证码："
            }
            ZStoreCPTextField {
                id: codeInput
                objectName: "storeBindCode"
                width: 260
                height: 34
                border: true
                maximumLength: 16
                KeyNavigation.tab: passwordInput
                onTextChanged: page.codeRefused = false
                onAccepted: page.save()
            }
            ZStoreCPText {
                objectName: "storeBindCodeHint"
                height: codeInput.height
                verticalAlignment: Text.AlignVCenter
                visible: page.codeRefused
                text: "验证码不正确"
                color: "#E0262B"
                font.pixelSize: 14
            }
        }

        Row {
            spacing: 24
            Item {
                width: 150 - 24 + 12
                height: 1
            }
            ZStoreButton {
                objectName: "storeBindSave"
                width: 100
                height: 34
                fontSize: 16
                text: "保存"
                grayDisable: !page.canSave
                onClicked: page.save()
            }
            ZStoreMAText {
                objectName: "storeBindBack"
                anchors.verticalCenter: parent.verticalCenter
                text: "返回放弃修改"
                normalColor: "#2D74C4"
                font.underline: true
                onClicked: storeUIManager.currentProfileTab = "SaveSetting"
            }
        }
    }

    ZStoreModifyTip {
        id: modifyTip
        objectName: "storeModifyTip"
        anchors.centerIn: parent
        z: 10
        onStoped: {
            var succeeded = status === "success"
            page.stopSending()
            if (succeeded)
                page.finishChange()
        }
    }
}

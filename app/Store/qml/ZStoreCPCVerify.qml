import QtQuick 2.5
import Zekra 1.0

// The confirmation rows of the credits pages that move money or change where it goes: the
// account password, the account's bound phone with a button that sends a code to it, and that
// code. The code never reaches the page; the server checks it with the request. The password
// is compared with the account's digest only when the account knows one (a password typed in
// this run); otherwise a typed password counts as right and the server decides.
Column {
    id: rows

    // The bound phone of the account; empty when none is bound.
    property string phone: ""
    property int labelWidth: 150
    // How long a sent code locks the send button, in ms; tests shorten it.
    property int resendInterval: 60000
    // The server confirmed that a code went out; cleared when it refuses the typed one.
    property bool codeSent: false
    // The server refused the typed code; shown until the code input changes.
    property bool codeExpired: false
    // A code was asked for and the resend lock runs.
    property bool sending: false

    readonly property string password: passwordInput.text
    readonly property string code: codeInput.text
    readonly property bool passwordKnownWrong: password !== "" && User.password !== ""
                                               && User.cryptoPassword(password) !== User.password
    readonly property bool passwordRight: password !== "" && !passwordKnownWrong
    readonly property bool canSend: phone !== "" && !sending
    // A code went out and one is typed.
    readonly property bool codeReady: codeSent && code !== "" && !codeExpired

    // The send button was clicked while sending is possible; the lock already runs.
    signal sendClicked()
    // Enter in the code input.
    signal codeAccepted()

    function stopSending() {
        resendTimer.stop()
        sending = false
    }

    function clearCode() {
        codeInput.text = ""
        codeSent = false
    }

    // The server refused the typed code: a new one is needed.
    function markExpired() {
        codeExpired = true
        codeSent = false
    }

    function reset() {
        passwordInput.text = ""
        clearCode()
        codeExpired = false
        stopSending()
    }

    function send() {
        if (!enabled || !canSend)
            return
        sending = true
        resendTimer.restart()
        sendClicked()
    }

    spacing: 22

    Timer {
        id: resendTimer
        objectName: "storeCreditsResendTimer"
        interval: rows.resendInterval
        onTriggered: rows.sending = false
    }

    Row {
        spacing: 12
        ZStoreCPText {
            width: rows.labelWidth
            height: passwordInput.height
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: "Kestrow账号密码："
        }
        ZStoreCPTextField {
            id: passwordInput
            objectName: "storeCreditsPassword"
            width: 220
            height: 34
            border: true
            echoMode: TextInput.Password
            maximumLength: 30
            KeyNavigation.tab: codeInput
        }
        ZStoreCPText {
            objectName: "storeCreditsPasswordHint"
            height: passwordInput.height
            verticalAlignment: Text.AlignVCenter
            visible: rows.passwordKnownWrong
            text: "密码不正确！"
            color: "#E0262B"
            font.pixelSize: 14
        }
    }

    Row {
        spacing: 12
        ZStoreCPText {
            width: rows.labelWidth
            height: 34
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: "手机号码："
        }
        ZStoreCPText {
            objectName: "storeCreditsPhone"
            height: 34
            verticalAlignment: Text.AlignVCenter
            visible: rows.phone !== ""
            text: rows.phone
        }
        ZStoreMAText {
            objectName: "storeCreditsSetPhone"
            anchors.verticalCenter: parent.verticalCenter
            visible: rows.phone === ""
            text: "设置手机号码"
            normalColor: "#2D74C4"
            font.underline: true
            onClicked: storeUIManager.currentProfileTab = "SaveSetting"
        }
        ZStoreButton {
            objectName: "storeCreditsSendCode"
            height: 34
            fontSize: 14
            text: rows.sending ? "1分钟后可重新发送" : "发送验证码"
            grayDisable: !rows.canSend
            onClicked: rows.send()
        }
    }

    Row {
        spacing: 12
        ZStoreCPText {
            width: rows.labelWidth
            height: codeInput.height
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: "手机校验码："
        }
        ZStoreCPTextField {
            id: codeInput
            objectName: "storeCreditsCode"
            width: 220
            height: 34
            border: true
            maximumLength: 16
            KeyNavigation.tab: passwordInput
            onTextChanged: rows.codeExpired = false
            onAccepted: rows.codeAccepted()
        }
        ZStoreCPText {
            objectName: "storeCreditsCodeExpired"
            height: codeInput.height
            verticalAlignment: Text.AlignVCenter
            visible: rows.codeExpired
            text: "验证码已过期"
            color: "#E0262B"
            font.pixelSize: 14
        }
        ZStoreCPText {
            objectName: "storeCreditsCodeSentNote"
            height: codeInput.height
            verticalAlignment: Text.AlignVCenter
            visible: rows.sending && !rows.codeExpired
            text: "校验码已发送，30分钟内输入有效，请勿泄露！"
            color: "#68686A"
            font.pixelSize: 14
        }
    }
}

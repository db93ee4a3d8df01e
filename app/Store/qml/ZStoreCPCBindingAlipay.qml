import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The Alipay account that receives the withdrawals: the current one and the form that sets a
// new one with its holder's name. The change carries the bound phone's code and the digest of
// the account password, which the server checks. Each time the page shows, and after a change,
// the account state is read again while the content hides.
Item {
    id: page

    // How long a sent code locks the send button, in ms; tests shorten it.
    property alias resendInterval: verify.resendInterval
    // The result tip's blink length; tests shorten it.
    property alias blinkInterval: modifyTip.blinkInterval
    readonly property alias tip: modifyTip
    // A code went out to the bound phone (the server said so).
    readonly property bool codeSent: verify.codeSent

    // The account state as the server gave it.
    property string alipayId: ""
    property string alipayName: ""
    property string phone: ""
    property bool alipayStatus: false

    // The content shows (false while the state is read and after a change).
    property bool contentShown: false
    // The reply awaited: "state", "code", "modify" or "".
    property string __awaiting: ""

    readonly property string newAccount: accountInput.text.trim()
    readonly property string newName: nameInput.text.trim()
    readonly property bool canSave: verify.codeReady && newAccount !== "" && newName !== ""
                                    && verify.passwordRight
    // Input is taken neither while a change is sent nor while the tip blinks.
    readonly property bool formActive: __awaiting !== "modify" && !modifyTip.running

    implicitHeight: Math.max(content.y + content.height, notes.y + notes.height) + 20

    // The message of a refresh that failed; "正在刷新..." gives way to it and to "重试".
    property string refreshFailure: ""

    function refresh() {
        refreshFailure = ""
        contentShown = false
        __awaiting = "state"
        User.requestLE(StatusCodeFunc.APIV1.credits + "/pay/account")
    }

    function reset() {
        modifyTip.stop()
        verify.reset()
        accountInput.text = ""
        nameInput.text = ""
        __awaiting = ""
    }

    function sendCode() {
        __awaiting = "code"
        User.requestPhoneVerification(phone)
    }

    function save() {
        if (!formActive || !canSave)
            return
        __awaiting = "modify"
        User.modifyAlipay(newAccount, newName, verify.code, User.cryptoPassword(verify.password))
        modifyTip.start("waiting", "")
    }

    function fill(message) {
        if (message === null || typeof message !== "object")
            return
        alipayId = message.alipayId ? String(message.alipayId) : ""
        alipayName = message.alipayName ? String(message.alipayName) : ""
        phone = message.phone ? String(message.phone) : ""
        alipayStatus = message.alipayStatus === true || message.alipayStatus === 1
    }

    function takeReply(text) {
        var code = ""
        var message = null
        try {
            var reply = JSON.parse(text)
            if (reply !== null && typeof reply === "object" && reply.statusCode !== undefined) {
                code = String(reply.statusCode)
                message = reply.message
            }
        } catch (e) {
            code = ""
        }
        if (code === "")
            console.debug("响应格式不正确")
        var awaited = __awaiting
        __awaiting = ""

        if (code === StatusCodeFunc.statusCode.modifyAlipaySuccess) {
            contentShown = false
            verify.clearCode()
            modifyTip.start("success", "")
            return
        }
        if (code === StatusCodeFunc.statusCode.netError) {
            if (awaited === "state") {
                refreshFailure = StatusCodeFunc.parseReplyInfo(code)
                return
            }
            modifyTip.start("failure", "请求服务失败！\n请检查网络")
            return
        }
        contentShown = true
        // A reply that starts no blink of its own ends the waiting one.
        if (modifyTip.status === "waiting")
            modifyTip.stop()
        if (code === StatusCodeFunc.statusCode.invalidToken) {
            verify.markExpired()
            verify.stopSending()
        } else if (code === StatusCodeFunc.statusCode.requestPhoneTokenSuccess) {
            if (awaited === "code" && verify.sending)
                verify.codeSent = true
        } else if (code === StatusCodeFunc.statusCode.success && awaited === "state") {
            fill(message)
        } else {
            // The refusal's own message where there is one ("密码错误", ...), else the default.
            modifyTip.start("failure", StatusCodeFunc.parseReplyInfo(code))
        }
    }

    onVisibleChanged: {
        reset()
        if (visible)
            refresh()
    }
    Component.onCompleted: {
        if (visible)
            refresh()
    }

    Connections {
        // Connected while the page shows and a request waits for its reply.
        target: page.visible && page.__awaiting !== "" ? User : null
        function onReplyInfoChanged() { page.takeReply(User.replyInfo) }
    }

    ZStoreCPCSubTitle {
        id: title
        text: "支付宝绑定"
    }

    Text {
        objectName: "storeAlipayRefreshing"
        anchors.top: title.bottom
        anchors.topMargin: 30
        x: 60
        visible: !page.contentShown && !modifyTip.running && page.refreshFailure === ""
        text: "正在刷新..."
        color: "#68686A"
        font.family: storeUIManager.basicFontFamily
        font.pixelSize: 16
    }

    ZStoreFailure {
        objectName: "storeRefreshFailure"
        anchors.top: title.bottom
        anchors.topMargin: 30
        x: 60
        visible: page.refreshFailure !== "" && !page.contentShown
        text: page.refreshFailure
        onRetry: page.refresh()
    }

    Column {
        id: content
        anchors.top: title.bottom
        anchors.topMargin: 16
        width: notes.x - 20
        spacing: 22
        visible: page.contentShown

        Row {
            spacing: 12
            ZStoreCPText {
                width: verify.labelWidth
                horizontalAlignment: Text.AlignRight
                text: "当前支付宝："
            }
            ZStoreCPText {
                objectName: "storeAlipayCurrent"
                text: page.alipayId !== "" ? page.alipayId + "(" + page.alipayName + ")" : "未设置"
                color: page.alipayId !== "" ? "black" : "#68686A"
            }
            ZStoreCPText {
                objectName: "storeAlipayMismatch"
                visible: page.alipayId !== "" && !page.alipayStatus
                text: "账户和姓名不匹配"
                color: "#E0262B"
                font.pixelSize: 14
            }
        }

        Column {
            id: form
            spacing: 22
            enabled: page.formActive

            Row {
                spacing: 12
                ZStoreCPText {
                    width: verify.labelWidth
                    height: accountInput.height
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    text: "新的支付宝："
                }
                ZStoreCPTextField {
                    id: accountInput
                    objectName: "storeAlipayAccount"
                    width: 220
                    height: 34
                    border: true
                    maximumLength: 64
                    KeyNavigation.tab: nameInput
                }
            }

            Row {
                spacing: 12
                ZStoreCPText {
                    width: verify.labelWidth
                    height: nameInput.height
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    text: "支付宝真实名称："
                }
                ZStoreCPTextField {
                    id: nameInput
                    objectName: "storeAlipayName"
                    width: 220
                    height: 34
                    border: true
                    maximumLength: 32
                }
            }

            ZStoreCPCVerify {
                id: verify
                phone: page.phone
                onSendClicked: page.sendCode()
                onCodeAccepted: page.save()
            }

            Row {
                Item {
                    width: verify.labelWidth + 12
                    height: 1
                }
                ZStoreButton {
                    objectName: "storeAlipaySave"
                    width: 120
                    height: 36
                    fontSize: 16
                    text: "保存"
                    grayDisable: !page.canSave
                    onClicked: page.save()
                }
            }
        }
    }

    Column {
        id: notes
        objectName: "storeAlipayNotes"
        anchors.top: title.bottom
        anchors.topMargin: 16
        x: parent.width - width
        width: 240
        spacing: 10

        ZStoreCPText {
            text: "温馨提示"
            font.pixelSize: 15
            font.bold: true
        }
        Repeater {
            model: ["支付宝账号和真实名称必须一致，否则无法提现。",
                    "设置支付宝账号前请先绑定手机号码。",
                    "请勿随意更改支付宝账号。",
                    "每月最多可更改3次支付宝账号。"]
            ZStoreCPText {
                width: notes.width
                wrapMode: Text.Wrap
                text: (index + 1) + ". " + modelData
                color: "#68686A"
                font.pixelSize: 13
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
            verify.stopSending()
            if (succeeded)
                page.refresh()
        }
    }
}

import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The withdrawal of earned credits to the account's Alipay account. Each time it shows, the
// credits state is read again while the content hides. Only credits not bought by recharge
// can be withdrawn, in whole yuan from 50 to 5000 at a time; the request carries the bound
// phone's code and the digest of the account password, which the server checks. A request
// that succeeds leads to the overview once its blink ends.
Item {
    id: page

    // How long a sent code locks the send button, in ms; tests shorten it.
    property alias resendInterval: verify.resendInterval
    // The result tip's blink length; tests shorten it.
    property alias blinkInterval: modifyTip.blinkInterval
    readonly property alias tip: modifyTip
    // A code went out to the bound phone (the server said so).
    readonly property bool codeSent: verify.codeSent

    readonly property int minAmount: 50
    readonly property int maxAmount: 5000

    // The credits state as the server gave it.
    property real creditsAll: 0
    property real rechargeCredits: 0
    property string alipayId: ""
    property string phone: ""

    // The content shows (false while the state is read and after a success).
    property bool contentShown: false
    // The user closed the hint about too few withdrawable credits.
    property bool lowHintClosed: false
    // The reply awaited: "state", "code", "withdraw" or "".
    property string __awaiting: ""

    // Withdrawable yuan: the credits not bought by recharge.
    readonly property real withdrawable: Math.max(0, Math.floor(creditsAll - rechargeCredits)) / 100
    readonly property int amount: /^[0-9]+$/.test(amountInput.text) ? parseInt(amountInput.text, 10)
                                                                     : 0
    readonly property bool amountValid: amount >= minAmount && amount <= maxAmount
    readonly property bool canWithdraw: verify.codeReady && alipayId !== ""
                                        && withdrawable >= minAmount && amountValid
                                        && verify.passwordRight
    // Input is taken neither while a withdrawal is sent nor while the tip blinks.
    readonly property bool formActive: __awaiting !== "withdraw" && !modifyTip.running

    implicitHeight: Math.max(content.y + content.height, notes.y + notes.height) + 20

    // The message of a refresh that failed; "正在刷新..." gives way to it and to "重试".
    property string refreshFailure: ""

    function refresh() {
        refreshFailure = ""
        contentShown = false
        __awaiting = "state"
        User.requestLE(StatusCodeFunc.APIV1.credits)
    }

    function reset() {
        modifyTip.stop()
        verify.reset()
        amountInput.text = String(minAmount)
        lowHintClosed = false
        __awaiting = ""
    }

    // A value outside the allowed range is set back to the minimum when the field is left.
    function fixAmount() {
        if (!amountValid)
            amountInput.text = String(minAmount)
    }

    function sendCode() {
        __awaiting = "code"
        User.requestPhoneVerification(phone)
    }

    function withdraw() {
        if (!formActive || !canWithdraw)
            return
        __awaiting = "withdraw"
        User.withdraw(amount * 100, verify.code, User.cryptoPassword(verify.password))
        modifyTip.start("waiting", "正在提交，请稍后...")
    }

    function fill(message) {
        if (message === null || typeof message !== "object")
            return
        creditsAll = Number(message.creditsAll) || 0
        // The balance beside the title follows the account's.
        if (User.credits !== creditsAll)
            User.credits = creditsAll
        rechargeCredits = Number(message.rechargeCredits) || 0
        alipayId = message.alipayId ? String(message.alipayId) : ""
        phone = message.phone ? String(message.phone) : ""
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

        if (code === StatusCodeFunc.statusCode.requestWithDrawSuccess) {
            contentShown = false
            verify.clearCode()
            modifyTip.start("success", "提现请求成功！\n请耐心等待审核。")
            return
        }
        if (code === StatusCodeFunc.statusCode.netError) {
            if (awaited === "state") {
                refreshFailure = StatusCodeFunc.parseReplyInfo(code)
                return
            }
            modifyTip.start("failure", "请求服务失败！\n请检查网络。")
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
            modifyTip.start("failure", "请求失败！\n请稍后再试。")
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
        text: "提现"
    }

    Text {
        objectName: "storeWithdrawRefreshing"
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

        // Closable hint: too few credits can be withdrawn.
        Rectangle {
            objectName: "storeWithdrawLowHint"
            width: parent.width
            height: 34
            visible: page.withdrawable < page.minAmount && !page.lowHintClosed
            color: "#FFF6E0"
            border.color: "#F0C36D"

            ZStoreCPText {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.right: closeHint.left
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: "您的可提现积分不足，赶紧上传素材包赚取积分吧"
                color: "#8A5A00"
                font.pixelSize: 14
            }
            ZStoreMAText {
                id: closeHint
                objectName: "storeWithdrawLowHintClose"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: "×"
                font.pixelSize: 18
                normalColor: "#8A5A00"
                onClicked: page.lowHintClosed = true
            }
        }

        Column {
            spacing: 6
            Row {
                ZStoreCPText {
                    id: creditsLabel
                    text: "当前积分："
                }
                ZStoreCPText {
                    objectName: "storeWithdrawCredits"
                    anchors.baseline: creditsLabel.baseline
                    text: String(page.creditsAll)
                    color: "#a70000"
                }
                ZStoreCPText {
                    anchors.baseline: creditsLabel.baseline
                    text: "，可提现"
                }
                ZStoreCPText {
                    objectName: "storeWithdrawWithdrawable"
                    anchors.baseline: creditsLabel.baseline
                    text: String(page.withdrawable)
                    color: "#a70000"
                }
                ZStoreCPText {
                    anchors.baseline: creditsLabel.baseline
                    text: "元。"
                }
            }
            ZStoreCPText {
                objectName: "storeWithdrawRechargedNote"
                text: "全部积分中包含" + page.rechargeCredits + "积分为充值兑换所得，不可作为提现交易。"
                color: "#68686A"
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
                    height: 34
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    text: "提现支付宝："
                }
                ZStoreCPText {
                    objectName: "storeWithdrawAlipay"
                    height: 34
                    verticalAlignment: Text.AlignVCenter
                    visible: page.alipayId !== ""
                    text: page.alipayId
                }
                ZStoreMAText {
                    objectName: "storeWithdrawSetAlipay"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: page.alipayId === ""
                    text: "设置支付宝账号"
                    normalColor: "#2D74C4"
                    font.underline: true
                    onClicked: creditsPanelManager.currentLeftItem = "支付宝绑定"
                }
            }

            Row {
                spacing: 12
                ZStoreCPText {
                    width: verify.labelWidth
                    height: amountInput.height
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    text: "提现金额："
                }
                ZStoreCPTextField {
                    id: amountInput
                    objectName: "storeWithdrawAmount"
                    width: 120
                    height: 34
                    border: true
                    maximumLength: 4
                    text: String(page.minAmount)
                    validator: RegExpValidator { regExp: /[0-9]*/ }
                    onEditingFinished: page.fixAmount()
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            page.fixAmount()
                    }
                }
                ZStoreCPText {
                    height: amountInput.height
                    verticalAlignment: Text.AlignVCenter
                    text: "元"
                }
                ZStoreCPText {
                    height: amountInput.height
                    verticalAlignment: Text.AlignVCenter
                    text: "单次提现金额最低50元，最高5000元"
                    color: "#68686A"
                    font.pixelSize: 14
                }
            }

            ZStoreCPCVerify {
                id: verify
                phone: page.phone
                onSendClicked: page.sendCode()
                onCodeAccepted: page.withdraw()
            }

            Row {
                spacing: 12
                ZStoreCPText {
                    width: verify.labelWidth
                    horizontalAlignment: Text.AlignRight
                    text: "到账时间："
                }
                ZStoreCPText {
                    text: "Kestrow每周二进行一次积分结算"
                }
            }

            Row {
                Item {
                    width: verify.labelWidth + 12
                    height: 1
                }
                ZStoreButton {
                    objectName: "storeWithdrawConfirm"
                    width: 120
                    height: 36
                    fontSize: 16
                    text: "确认提现"
                    grayDisable: !page.canWithdraw
                    onClicked: page.withdraw()
                }
            }
        }
    }

    Column {
        id: notes
        objectName: "storeWithdrawNotes"
        anchors.top: title.bottom
        anchors.topMargin: 16
        x: parent.width - width
        width: 240
        spacing: 10

        ZStoreCPText {
            text: "提现说明"
            font.pixelSize: 15
            font.bold: true
        }
        Repeater {
            model: ["单次提现金额最低50元，最高5000元，不足1元的部分不予提现。",
                    "每次提现收取1%的手续费，最低1元，最高50元。",
                    "充值兑换所得的积分不可提现。",
                    "需设置支付宝账号，且账号与真实姓名验证一致。",
                    "提现前须先绑定手机号码。"]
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
                creditsPanelManager.currentLeftItem = "我的积分"
        }
    }
}

import QtQuick 2.14
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The recharge page: an amount in whole yuan (typed, or picked from the preset tiles) and the
// payment method's picture, which places the order. The server answers with the order's payment
// page and bill number, which the frame opens (in the browser, with the dialog that waits for
// the payment). The replies on the account's channel are read while the page shows.
Item {
    id: page

    readonly property int minimumAmount: 10
    readonly property int maximumAmount: 100000
    readonly property var presetAmounts: [10, 20, 30, 50, 100, 200, 300, 500, 800, 1000]

    // When the field was last set back to the least amount (ms since the epoch): a pay click
    // that comes with the focus change that reset it only shows the new amount.
    property double __amountResetAt: 0

    // The amount typed, in yuan; 0 while the field holds no amount in the allowed range.
    readonly property int amount: {
        var text = amountInput.text
        if (!/^[0-9]+$/.test(text))
            return 0
        var n = parseInt(text, 10)
        return n >= minimumAmount && n <= maximumAmount ? n : 0
    }
    // An order was sent and its reply is awaited.
    property bool ordering: false
    // The red line under the payment method: why the last order did not open.
    property string tipText: ""

    implicitHeight: Math.max(content.y + content.height, note.y + note.height) + 20

    // Sets the field back to the least amount when it holds none in the allowed range.
    function normalizeAmount() {
        if (amount === 0) {
            amountInput.text = String(minimumAmount)
            // The click that took the focus off the field must not pay the amount put in
            // place of the typed one before the user saw it.
            __amountResetAt = Date.now()
        }
    }

    function selectAmount(yuan) {
        __amountResetAt = 0
        amountInput.text = String(yuan)
        tipText = ""
    }

    // Places an order for the amount, paid by Alipay; the count goes in fen.
    function pay() {
        if (ordering)
            return
        if (amount === 0) {
            normalizeAmount()
            return
        }
        if (Date.now() - __amountResetAt < 1000) {
            __amountResetAt = 0
            return
        }
        if (!User.logined)
            return
        tipText = ""
        ordering = true
        User.recharge("zhifubao", amount * 100)
    }

    function takeReply(text) {
        var reply = null
        var code = ""
        try {
            reply = JSON.parse(text)
            if (reply !== null && typeof reply === "object" && reply.statusCode !== undefined)
                code = String(reply.statusCode)
        } catch (e) {
            reply = null
        }
        if (code === StatusCodeFunc.statusCode.requestPaySuccess) {
            ordering = false
            var message = reply.message !== null && typeof reply.message === "object"
                    ? reply.message : ({})
            // The frame opens only a payment page it trusts; anything else opens nothing.
            if (!creditsPanelManager.openPayment(message.link, message.billNo))
                tipText = "支付页面地址无效，未能打开。"
            return
        }
        // Other replies on the channel answer the other requests, except while an order waits.
        if (!ordering)
            return
        ordering = false
        tipText = code === "" ? "请求失败！请稍后再试。" : StatusCodeFunc.parseReplyInfo(code)
    }

    onVisibleChanged: {
        if (!visible) {
            ordering = false
            tipText = ""
        }
    }

    Connections {
        // Connected while the page shows.
        target: page.visible ? User : null
        function onReplyInfoChanged() { page.takeReply(User.replyInfo) }
    }

    component Label: ZStoreCPText {
        width: 110
        height: 34
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        color: "#68686A"
        font.pixelSize: 15
    }

    ZStoreCPCSubTitle {
        id: subTitle
        width: parent.width
        text: "充值"
    }

    Column {
        id: content
        y: subTitle.height + 24
        width: parent.width - note.width - 30
        spacing: 18

        Row {
            spacing: 10
            Label { text: "充值金额：" }
            ZStoreCPTextField {
                id: amountInput
                objectName: "storeRechargeAmount"
                width: 140
                height: 34
                border: true
                text: "10"
                maximumLength: 6
                validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                onTextChanged: page.tipText = ""
                onActiveFocusChanged: {
                    if (!activeFocus)
                        page.normalizeAmount()
                }
                onAccepted: page.normalizeAmount()
            }
            ZStoreCPText {
                height: 34
                verticalAlignment: Text.AlignVCenter
                text: "元"
                color: "#333333"
                font.pixelSize: 15
            }
            Item {
                width: 10
                height: 1
            }
            ZStoreCPText {
                height: 34
                verticalAlignment: Text.AlignVCenter
                text: "1元=100积分"
                color: "#68686A"
                font.pixelSize: 14
            }
        }
        ZStoreCPText {
            objectName: "storeRechargeLimit"
            x: 120
            text: "单次充值金额最低10元，最高100000元"
            color: page.amount === 0 ? "#E0262B" : "#999999"
            font.pixelSize: 13
        }

        Row {
            spacing: 10
            Label { text: "兑换积分：" }
            ZStoreCPText {
                objectName: "storeRechargeCredits"
                height: 34
                verticalAlignment: Text.AlignVCenter
                text: page.amount === 0 ? "--" : String(page.amount * 100)
                color: "#a70000"
                font.pixelSize: 20
                font.bold: true
            }
        }

        Row {
            spacing: 10
            Label { text: "快速选择：" }
            Grid {
                columns: 4
                spacing: 10
                Repeater {
                    model: page.presetAmounts
                    Rectangle {
                        objectName: "storeRechargePreset" + index
                        readonly property bool selected: page.amount === modelData
                        width: 140
                        height: 44
                        color: selected ? "#FFF4F4" : (presetArea.containsMouse ? "#F7F7F8" : "white")
                        border.color: selected ? "#a70000" : "#CFCFD1"
                        border.width: selected ? 2 : 1
                        ZStoreCPText {
                            anchors.centerIn: parent
                            text: modelData + "元，" + modelData * 100 + "积分"
                            color: parent.selected ? "#a70000" : "#333333"
                            font.pixelSize: 12
                        }
                        MouseArea {
                            id: presetArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: page.selectAmount(modelData)
                        }
                    }
                }
            }
        }

        Row {
            spacing: 10
            Label {
                height: 40
                text: "支付方式："
            }
            // The payment method's picture is the button that places the order.
            Image {
                objectName: "storeRechargePay"
                width: 120
                height: 40
                source: "qrc:/StoreImg/images/Store/alipay.png"
                opacity: page.ordering ? 0.5 : (payArea.pressed ? 0.8 : 1)
                MouseArea {
                    id: payArea
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.pay()
                }
            }
        }
        ZStoreCPText {
            objectName: "storeRechargeTip"
            x: 120
            visible: text !== ""
            width: content.width - x
            wrapMode: Text.Wrap
            text: page.tipText
            color: "#E0262B"
            font.pixelSize: 14
        }
    }

    // The invoice note at the right.
    Rectangle {
        id: note
        objectName: "storeRechargeNote"
        anchors.right: parent.right
        y: subTitle.height + 24
        width: 220
        height: noteColumn.height + 32
        color: "#FFFBEA"
        border.color: "#F0E2B6"

        Column {
            id: noteColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
            ZStoreCPText {
                text: "发票说明"
                color: "#333333"
                font.pixelSize: 15
                font.bold: true
            }
            ZStoreCPText {
                width: parent.width
                wrapMode: Text.Wrap
                lineHeight: 1.3
                text: "累计充值金额满1000元后，可申请开具发票。"
                color: "#68686A"
                font.pixelSize: 13
            }
        }
    }
}

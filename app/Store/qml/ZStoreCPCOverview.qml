import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc
import "StoreCommon.js" as StoreCommon

// The credits overview: the balance with the ways to recharge and to withdraw, and the account's
// totals. The totals are asked for each time the page shows (and when the frame shows it again
// while it shows already), and the replies on the account's channel are read while it shows.
Item {
    id: overview

    // The values of the last overview reply; credits, and fen for the two sums.
    property real allCredits: 0
    property real revenueCredits: 0
    property real purchaseCredits: 0
    property real rechargeSum: 0
    property real withdrawSum: 0
    // An overview reply came since the page was made.
    property bool loaded: false
    // The message of the last request's failure, empty while none failed. The figures then
    // show as unknown ("--"), never as zeros.
    property string failure: ""

    implicitHeight: content.y + content.height + 20

    function refresh() {
        if (!visible)
            return
        failure = ""
        User.requestLE(StatusCodeFunc.APIV1.credits + "/overviews/")
    }

    // A figure while the overview is known, "--" while it is not.
    function figure(text) {
        return loaded && failure === "" ? text : "--"
    }

    // A number of the reply; 0 for a missing or non-numeric value.
    function numberOf(value) {
        var n = Number(value)
        return value === undefined || value === null || isNaN(n) ? 0 : n
    }

    // An amount in fen as yuan, without trailing zeros ("12.5", "100000").
    function yuanText(fen) {
        return String(Math.round(fen) / 100)
    }

    function takeReply(text) {
        var reply = null
        try {
            reply = JSON.parse(text)
        } catch (e) {
            reply = null
        }
        var code = reply !== null && typeof reply === "object" ? String(reply.statusCode) : ""
        var codes = StatusCodeFunc.statusCode
        if (code === codes.netError || code === codes.needLogin || code === codes.serverError
                || code === codes.dbError) {
            // No connection, an expired session or a server fault: the figures are not known.
            failure = StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo)
            return
        }
        if (code !== codes.requestCreditsOverviews)
            return
        var message = reply.message !== null && typeof reply.message === "object" ? reply.message
                                                                                   : ({})
        allCredits = numberOf(message.allCredits)
        revenueCredits = numberOf(message.revenueCredits)
        purchaseCredits = numberOf(message.purchaseCredits)
        rechargeSum = numberOf(message.rechargeSum)
        withdrawSum = numberOf(message.withdrawSum)
        loaded = true
        failure = ""
        // The account's balance (the profile's and the frame's) follows the server's.
        if (User.credits !== allCredits)
            User.credits = allCredits
    }

    onVisibleChanged: {
        if (visible)
            Qt.callLater(refresh)
    }
    Component.onCompleted: {
        if (visible)
            Qt.callLater(refresh)
    }

    Connections {
        target: creditsPanelManager
        function onPageRefresh(entry) {
            if (entry === "我的积分")
                overview.refresh()
        }
    }

    Connections {
        // Connected while the page shows.
        target: overview.visible ? User : null
        function onReplyInfoChanged() { overview.takeReply(User.replyInfo) }
    }

    component TotalLine: Row {
        property alias label: labelText.text
        property alias value: valueText.text
        property string valueName: ""
        height: 36
        ZStoreCPText {
            id: labelText
            width: 140
            height: parent.height
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            color: "#68686A"
            font.pixelSize: 15
        }
        ZStoreCPText {
            id: valueText
            objectName: parent.valueName
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            color: "#333333"
            font.pixelSize: 15
        }
    }

    ZStoreCPCSubTitle {
        id: subTitle
        width: parent.width
        text: "我的积分"
    }

    Column {
        id: content
        y: subTitle.height + 24
        width: parent.width
        spacing: 24

        // The balance with the actions on it.
        Rectangle {
            width: parent.width
            height: 150
            color: "#F7F7F8"
            border.color: "#E4E4E6"

            ZStoreCPText {
                id: balanceLabel
                x: 30
                y: 22
                text: "我的积分余额"
                color: "#68686A"
                font.pixelSize: 15
            }
            Row {
                x: 30
                y: balanceLabel.y + balanceLabel.height + 10
                spacing: 8
                ZStoreCPText {
                    id: balanceText
                    objectName: "storeCreditsOverviewBalance"
                    text: overview.figure(String(overview.allCredits))
                    color: "#a70000"
                    font.pixelSize: 36
                    font.bold: true
                }
                ZStoreCPText {
                    anchors.baseline: balanceText.baseline
                    text: "积分"
                    color: "#68686A"
                    font.pixelSize: 14
                }
            }

            Column {
                anchors.right: parent.right
                anchors.rightMargin: 40
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14

                Row {
                    spacing: 16
                    ZStoreButton {
                        objectName: "storeCreditsOverviewRecharge"
                        width: 110
                        height: 34
                        fontSize: 15
                        text: "充  值"
                        onClicked: creditsPanelManager.currentLeftItem = "充值"
                    }
                    ZStoreBlueButton {
                        objectName: "storeCreditsOverviewWithdraw"
                        width: 110
                        height: 34
                        fontSize: 15
                        text: "提  现"
                        onClicked: creditsPanelManager.currentLeftItem = "提现"
                    }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 40
                    ZStoreMAText {
                        objectName: "storeCreditsOverviewRechargeHistory"
                        text: "充值记录"
                        normalColor: "#2D74C4"
                        font.underline: true
                        onClicked: creditsPanelManager.currentLeftItem = "充值记录"
                    }
                    ZStoreMAText {
                        objectName: "storeCreditsOverviewWithdrawHistory"
                        text: "提现记录"
                        normalColor: "#2D74C4"
                        font.underline: true
                        onClicked: creditsPanelManager.currentLeftItem = "提现记录"
                    }
                }
            }
        }

        ZStoreFailure {
            visible: overview.failure !== ""
            text: overview.failure
            onRetry: overview.refresh()
        }

        // The totals, in two columns.
        Grid {
            columns: 2
            columnSpacing: 40
            rowSpacing: 6

            TotalLine {
                label: "总收益："
                valueName: "storeCreditsRevenue"
                value: overview.figure(String(overview.revenueCredits) + " 积分")
            }
            TotalLine {
                label: "总支出："
                valueName: "storeCreditsPurchase"
                value: overview.figure(String(overview.purchaseCredits) + " 积分")
            }
            TotalLine {
                label: "累计充值金额："
                valueName: "storeCreditsRechargeSum"
                value: overview.figure(overview.yuanText(overview.rechargeSum) + " 元")
            }
            TotalLine {
                label: "累计提现金额："
                valueName: "storeCreditsWithdrawSum"
                value: overview.figure(overview.yuanText(overview.withdrawSum) + " 元")
            }
        }
    }
}

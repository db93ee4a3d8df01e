import QtQuick 2.5
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The recharge records: time, amount in yuan, way of payment and state. An order not paid,
// not closed and not past its expiry (by the server's clock in the reply) waits for payment
// and offers "立刻付款", which opens its payment page and the payment dialog again.
ZStoreCPCHistory {
    id: page

    title: "充值记录"
    route: "recharges"
    acceptedCode: StatusCodeFunc.statusCode.requestCreditsRecharges
    columns: [
        { title: "充值时间", weight: 3 },
        { title: "充值金额", weight: 2 },
        { title: "支付方式", weight: 2 },
        { title: "交易状态", weight: 3 }
    ]
    rowOf: function(record, message) {
        var status = Number(record.status)
        var expires = page.timeValue(record.expiredTimestamp)
        var now = page.timeValue(message.currentDT)
        var state = "等待付款"
        if (status === 1)
            state = "交易已完成"
        else if (status === -1 || (!isNaN(expires) && !isNaN(now) && expires < now))
            state = "交易已关闭"
        return {
            cells: [page.timeText(record.timestamp), page.yuanText(record.amount),
                    record.source === "zhifubao" ? "支付宝支付" : "微信支付", state],
            payable: state === "等待付款"
        }
    }

    onPayClicked: creditsPanelManager.openPayment(page.plain(record.link),
                                                  page.plain(record.bcBillNo))
}

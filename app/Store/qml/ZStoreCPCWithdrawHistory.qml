import QtQuick 2.5
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The withdrawal records: time, amount in yuan, the payout account with its holder, and
// state (done, waiting for review, or failed with the reason).
ZStoreCPCHistory {
    id: page

    title: "提现记录"
    route: "withdraws"
    acceptedCode: StatusCodeFunc.statusCode.requestCreditsWithdraws
    columns: [
        { title: "提现时间", weight: 3 },
        { title: "提现金额", weight: 2 },
        { title: "提现账号", weight: 3 },
        { title: "交易状态", weight: 3 }
    ]
    rowOf: function(record, message) {
        var status = Number(record.status)
        var state = status === 1 ? "交易已完成"
                  : status === 0 && record.status !== null && record.status !== ""
                    ? "等待审核" : "交易失败(" + page.plain(record.description) + ")"
        return {
            cells: [page.timeText(record.timestamp), page.yuanText(record.amount),
                    page.plain(record.alipayId) + "(" + page.plain(record.alipayName) + ")",
                    state],
            payable: false
        }
    }
}

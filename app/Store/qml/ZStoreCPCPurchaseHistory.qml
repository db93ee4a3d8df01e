import QtQuick 2.5
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The purchase records: credits spent on packages, with the package's number when the record
// names one.
ZStoreCPCHistory {
    id: page

    title: "消费记录"
    route: "purchases"
    acceptedCode: StatusCodeFunc.statusCode.requestCreditsPurchases
    columns: [
        { title: "编号", weight: 1 },
        { title: "时间", weight: 3 },
        { title: "消费积分", weight: 2 },
        { title: "素材包", weight: 2 },
        { title: "说明", weight: 3 }
    ]
    rowOf: function(record, message) {
        var good = record.goodId
        var named = good !== undefined && good !== null && good !== "" && Number(good) >= 0
        return {
            cells: [page.plain(record.id), page.timeText(record.timestamp),
                    page.creditsText(record.price), named ? "包编号：" + good : "",
                    page.plain(record.description)],
            payable: false
        }
    }
}

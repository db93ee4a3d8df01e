import QtQuick 2.5
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The revenue records: credits earned when others bought the account's packages.
ZStoreCPCHistory {
    id: page

    title: "收益记录"
    route: "revenues"
    acceptedCode: StatusCodeFunc.statusCode.requestCreditsRevenues
    columns: [
        { title: "编号", weight: 1 },
        { title: "时间", weight: 3 },
        { title: "收益积分", weight: 2 },
        { title: "说明", weight: 4 }
    ]
    rowOf: function(record, message) {
        return {
            cells: [page.plain(record.id), page.timeText(record.timestamp),
                    page.creditsText(record.amount), page.plain(record.description)],
            payable: false
        }
    }
}

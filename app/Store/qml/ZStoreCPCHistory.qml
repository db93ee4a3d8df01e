import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc
import "StoreCommon.js" as StoreCommon

// A credits history: the time filter, a table of records and the pager. The records of one
// page are asked for when the page shows and when the filter changes (page 1); the pager asks
// for other pages. The histories differ by their route, the reply code they accept, their
// columns and how a record becomes the texts of a row (rowOf).
Item {
    id: history

    // The page's title.
    property string title: ""
    // The route under the credits path: "recharges", "withdraws", "revenues" or "purchases".
    property string route: ""
    // The status code of the reply with the records.
    property string acceptedCode: ""
    // The columns: { title, weight } each; a column's width follows its share of the weights.
    property var columns: []
    // Makes a row of a record: { cells: [text per column], payable: bool } (payable rows show a
    // pay link in the last column); message is the whole reply message.
    property var rowOf: function(record, message) { return { cells: [], payable: false } }

    property int pageIndex: 1
    property int pageCount: 0
    // The rows shown, as made by rowOf, each with the record it came from ("record").
    property var rows: []
    // A request waits for its reply.
    property bool waiting: false
    // The message of the last request's failure (no connection, an expired session, a server
    // fault); empty while none failed.
    property string failure: ""
    // A reply with records came since the page showed.
    property bool loaded: false

    readonly property alias condition: queryCondition
    readonly property int rowHeight: 40

    // The pay link of a payable row was clicked.
    signal payClicked(var record)

    implicitHeight: column.height

    // Asks for page n of the records in the filter's time range.
    function request(n) {
        var page = Math.max(1, Math.floor(Number(n)) || 1)
        pageIndex = page
        waiting = true
        failure = ""
        User.requestLE(StatusCodeFunc.APIV1.credits + "/" + route + "/" + "?pageIndex=" + page
                       + "&startTime=" + encodeURIComponent(queryCondition.startTime)
                       + "&endTime=" + encodeURIComponent(queryCondition.endTime))
    }

    // Shows the records from the beginning, in a range ending now.
    function reload() {
        queryCondition.refresh()
        rows = []
        pageCount = 0
        loaded = false
        request(1)
    }

    function takeReply(text) {
        var reply = null
        try {
            reply = JSON.parse(text)
        } catch (e) {
            reply = null
        }
        var code = reply !== null && typeof reply === "object" && reply.statusCode !== undefined
                ? String(reply.statusCode) : ""
        if (code === "") {
            console.log("响应格式不正确")
            return
        }
        var codes = StatusCodeFunc.statusCode
        if (code === codes.netError || code === codes.needLogin || code === codes.serverError
                || code === codes.dbError) {
            waiting = false
            // The rows of an earlier page are not the asked page's.
            rows = []
            failure = StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo)
            return
        }
        if (code !== acceptedCode)
            return
        var message = reply.message !== null && typeof reply.message === "object"
                ? reply.message : ({})
        var datas = Array.isArray(message.datas) ? message.datas : []
        var made = []
        for (var i = 0; i < datas.length; ++i) {
            var record = datas[i] !== null && typeof datas[i] === "object" ? datas[i] : ({})
            var row = rowOf(record, message)
            row.record = record
            made.push(row)
        }
        var count = Math.floor(Number(message.pageCount))
        pageCount = count > 0 ? count : 0
        rows = made
        waiting = false
        failure = ""
        loaded = true
    }

    // A time "yyyy-MM-dd hh:mm:ss" (seconds optional, "T" also between date and time) as
    // milliseconds since the epoch in local time; NaN for another text. Parsed here because the
    // script engine's own Date parsing of that form is not reliable.
    function timeValue(text) {
        var m = /^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?/
                .exec(text === undefined || text === null ? "" : String(text))
        if (!m)
            return NaN
        return new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), Number(m[4] || 0),
                        Number(m[5] || 0), Number(m[6] || 0)).getTime()
    }

    // A time of the server as "yyyy-MM-dd hh:mm:ss"; a text that is no such time as it is.
    function timeText(text) {
        var value = timeValue(text)
        if (isNaN(value))
            return text === undefined || text === null ? "" : String(text)
        return Qt.formatDateTime(new Date(value), "yyyy-MM-dd hh:mm:ss")
    }

    // A value of a record as text, empty for a missing one.
    function plain(value) {
        return value === undefined || value === null ? "" : String(value)
    }

    // An amount in fen as yuan with " 元".
    function yuanText(fen) {
        var n = Number(fen)
        return (isFinite(n) ? Math.round(n) / 100 : 0) + " 元"
    }

    // An amount of credits with " 积分".
    function creditsText(credits) {
        var n = Number(credits)
        return (isFinite(n) ? n : 0) + " 积分"
    }

    function columnWidth(i) {
        var total = 0
        for (var k = 0; k < columns.length; ++k)
            total += columns[k].weight
        return total > 0 ? Math.floor((table.width - 2) * columns[i].weight / total) : 0
    }

    onVisibleChanged: {
        if (visible)
            reload()
    }
    Component.onCompleted: {
        if (visible)
            Qt.callLater(reload)
    }

    Connections {
        // Connected while the page shows.
        target: history.visible ? User : null
        function onReplyInfoChanged() { history.takeReply(User.replyInfo) }
    }

    Column {
        id: column
        width: parent.width
        spacing: 16

        Item {
            // Above the table, so that the filter's open menu covers it.
            z: 1
            width: parent.width
            height: Math.max(subTitle.height, queryCondition.height)

            ZStoreCPCSubTitle {
                id: subTitle
                anchors.verticalCenter: parent.verticalCenter
                text: history.title
            }
            ZStoreCPCQueryCondition {
                id: queryCondition
                objectName: "storeHistoryCondition"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onConditionChanged: history.reload()
            }
        }

        Rectangle {
            id: table
            width: parent.width
            height: tableColumn.height + 2
            color: "white"
            border.color: "#DDDDDF"

            Column {
                id: tableColumn
                x: 1
                y: 1
                width: parent.width - 2

                // The column titles.
                Rectangle {
                    objectName: "storeHistoryHeader"
                    width: parent.width
                    height: 36
                    color: "#EEEEEE"
                    readonly property var cellTexts: history.columns.map(function(c) {
                        return c.title
                    })
                    Row {
                        Repeater {
                            model: history.columns
                            delegate: Item {
                                width: history.columnWidth(index)
                                height: 36
                                Text {
                                    anchors.fill: parent
                                    anchors.leftMargin: 12
                                    verticalAlignment: Text.AlignVCenter
                                    text: modelData.title
                                    color: "#333333"
                                    font.family: storeUIManager.basicFontFamily
                                    font.pixelSize: 14
                                    font.bold: true
                                }
                            }
                        }
                    }
                }

                Repeater {
                    model: history.rows
                    delegate: Rectangle {
                        id: rowItem
                        objectName: "storeHistoryRow" + index
                        readonly property int rowIndex: index
                        readonly property var row: modelData
                        readonly property var cellTexts: modelData.cells
                        width: tableColumn.width
                        height: history.rowHeight
                        color: index % 2 === 0 ? "white" : "#F7F7F9"

                        Row {
                            Repeater {
                                model: rowItem.cellTexts
                                delegate: Item {
                                    readonly property bool last:
                                        index === rowItem.cellTexts.length - 1
                                    width: history.columnWidth(index)
                                    height: history.rowHeight
                                    clip: true

                                    Row {
                                        x: 12
                                        spacing: 10
                                        ZStoreSimpleText {
                                            width: Math.min(implicitWidth,
                                                            parent.parent.width - 24
                                                            - (pay.visible ? pay.width + 10 : 0))
                                            height: history.rowHeight
                                            verticalAlignment: Text.AlignVCenter
                                            text: modelData
                                            color: "#333333"
                                        }
                                        ZStoreMAText {
                                            id: pay
                                            objectName: "storeHistoryPay" + rowItem.rowIndex
                                            height: history.rowHeight
                                            verticalAlignment: Text.AlignVCenter
                                            visible: parent.parent.last && rowItem.row.payable
                                            text: "立刻付款"
                                            normalColor: "#2D74C4"
                                            font.underline: true
                                            onClicked: history.payClicked(rowItem.row.record)
                                        }
                                    }
                                }
                            }
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: "#EEEEEE"
                        }
                    }
                }

                ZStoreWaiting {
                    width: parent.width
                    visible: history.waiting && history.rows.length === 0
                    running: visible
                }

                Item {
                    width: parent.width
                    height: 80
                    visible: !history.waiting && history.rows.length === 0
                             && history.failure === ""
                    ZStoreSimpleText {
                        objectName: "storeHistoryEmpty"
                        anchors.centerIn: parent
                        text: "暂无记录"
                    }
                }

                // A failed request: its message and "重试", in place of the records.
                Item {
                    width: parent.width
                    height: historyFailure.height + 40
                    visible: !history.waiting && history.failure !== ""
                    ZStoreFailure {
                        id: historyFailure
                        anchors.centerIn: parent
                        text: history.failure
                        onRetry: history.request(history.pageIndex)
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: pager.height
            visible: history.pageCount > 0

            ZStorePageIndex {
                id: pager
                objectName: "storeHistoryPager"
                anchors.horizontalCenter: parent.horizontalCenter
                pageCount: history.pageCount
                currentPage: history.pageIndex
                onPageClicked: history.request(page)
            }
        }
    }
}

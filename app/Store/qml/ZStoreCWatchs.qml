import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc
import "StoreCommon.js" as StoreCommon

// The packages the user follows (tab "我的关注"), a page at a time; page 1 is asked for each
// time the page shows. The server answers only for a logged-in user.
Item {
    id: watchs

    property int pageIndex: 1
    property int pageCount: 0
    property var packages: []
    // A request went out since the page was made.
    property bool asked: false

    function search(pageIdx) {
        asked = true
        var path = StoreCommon.fillPath(StatusCodeFunc.APIV1.packages
                                        + "/attentions?pageIndex={0}&pageMax={1}",
                                        [pageIdx, Store.pageMax()])
        pageIndex = pageIdx
        request.request(NetHelper.packageServiceHost(), path, 0, "")
        packages = []
    }

    implicitHeight: column.height

    onVisibleChanged: {
        if (visible)
            search(1)
    }
    // Asked once the whole store has taken its start tab, unless showing has asked already.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            if (watchs.visible && !watchs.asked)
                watchs.search(1)
        }
    }

    ZHttpRequest {
        id: request
        queueMax: 1
        onReplyInfoChanged: {
            var reply
            try {
                reply = JSON.parse(replyInfo)
            } catch (e) {
                console.warn("parse replyinfo error")
                return
            }
            if (!reply || reply.statusCode !== StatusCodeFunc.statusCode.requestAttentionsSuccess
                    || !reply.message)
                return
            watchs.packages = reply.message.packages ? reply.message.packages : []
            watchs.pageCount = StoreCommon.pageCount(reply.message.count, Store.pageMax())
        }
    }

    Column {
        id: column
        width: parent.width

        Item {
            width: parent.width
            height: 60
            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "我的关注"
                color: "#333333"
                font.family: storeUIManager.basicFontFamily
                font.pixelSize: 20
            }
        }

        ZStoreCRViews {
            objectName: "watchsViews"
            width: parent.width
            visible: watchs.packages.length > 0
            packages: watchs.packages
            pageCount: watchs.pageCount
            pageIndex: watchs.pageIndex
            searchCallback: function(page) { watchs.search(page) }
        }

        ZStoreWaiting {
            width: parent.width
            visible: request.requesting
            running: request.requesting
        }

        Item {
            width: parent.width
            height: 80
            visible: !request.requesting && watchs.packages.length === 0
            ZStoreSimpleText {
                objectName: "storeEmptyText"
                anchors.centerIn: parent
                text: "没有查询到结果，换个条件试试吧！"
            }
        }
    }
}

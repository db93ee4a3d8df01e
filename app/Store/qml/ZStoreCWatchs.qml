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
    // The message of the last request's failure; empty while the list is shown.
    property string failure: ""
    // The list belongs to the account: after a logout, or for another user, none of it shows.
    readonly property bool logined: User.logined
    readonly property var uid: User.uid

    // Logged out, the list goes (a failure's message stays); logged in again, it is asked
    // for anew.
    function forget() {
        packages = []
        pageCount = 0
        if (!User.logined)
            return
        failure = ""
        if (visible)
            search(1)
    }

    onLoginedChanged: forget()
    onUidChanged: forget()

    function search(pageIdx) {
        asked = true
        var path = StoreCommon.fillPath(StatusCodeFunc.APIV1.packages
                                        + "/attentions?pageIndex={0}&pageMax={1}",
                                        [pageIdx, Store.pageMax()])
        pageIndex = pageIdx
        failure = ""
        packages = []
        pageCount = 0
        request.request(NetHelper.packageServiceHost(), path, 0, "")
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
            var code = StoreCommon.replyCode(replyInfo)
            var reply = code !== "" ? JSON.parse(replyInfo) : null
            if (code !== StatusCodeFunc.statusCode.requestAttentionsSuccess || !reply.message) {
                watchs.failure = StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo)
                if (code === StatusCodeFunc.statusCode.needLogin)
                    User.expireSession()
                return
            }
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
            height: 120
            visible: !request.requesting && watchs.failure !== ""
            ZStoreFailure {
                anchors.centerIn: parent
                text: watchs.failure
                onRetry: watchs.search(watchs.pageIndex)
            }
        }

        Item {
            width: parent.width
            height: 80
            visible: !request.requesting && watchs.packages.length === 0
                     && watchs.failure === ""
            ZStoreSimpleText {
                objectName: "storeEmptyText"
                anchors.centerIn: parent
                text: "没有查询到结果，换个条件试试吧！"
            }
        }
    }
}

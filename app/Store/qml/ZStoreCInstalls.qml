import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc
import "StoreCommon.js" as StoreCommon

// The packages the user installed (tab "安装记录"), a page at a time; page 1 is asked for each
// time the page shows. The server answers only for a logged-in user.
Item {
    id: installs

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
                                        + "/installs?pageIndex={0}&pageMax={1}",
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
            if (installs.visible && !installs.asked)
                installs.search(1)
        }
    }

    // A package installed while logged out was recorded after the login: the shown page
    // takes it in.
    Connections {
        target: Downloader
        function onFreeInstallRecorded() {
            if (installs.visible && User.logined)
                installs.search(1)
        }
    }

    ZHttpRequest {
        id: request
        queueMax: 1
        onReplyInfoChanged: {
            var code = StoreCommon.replyCode(replyInfo)
            var reply = code !== "" ? JSON.parse(replyInfo) : null
            if (code !== StatusCodeFunc.statusCode.requestInstallsSuccess || !reply.message) {
                installs.failure = StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo)
                if (code === StatusCodeFunc.statusCode.needLogin)
                    User.expireSession()
                return
            }
            installs.packages = reply.message.packages ? reply.message.packages : []
            installs.pageCount = StoreCommon.pageCount(reply.message.count, Store.pageMax())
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
                text: "安装记录"
                color: "#333333"
                font.family: storeUIManager.basicFontFamily
                font.pixelSize: 20
            }
        }

        ZStoreCRViews {
            objectName: "installsViews"
            width: parent.width
            visible: installs.packages.length > 0
            packages: installs.packages
            pageCount: installs.pageCount
            pageIndex: installs.pageIndex
            searchCallback: function(page) { installs.search(page) }
        }

        ZStoreWaiting {
            width: parent.width
            visible: request.requesting
            running: request.requesting
        }

        Item {
            width: parent.width
            height: 120
            visible: !request.requesting && installs.failure !== ""
            ZStoreFailure {
                anchors.centerIn: parent
                text: installs.failure
                onRetry: installs.search(installs.pageIndex)
            }
        }

        Item {
            width: parent.width
            height: 80
            visible: !request.requesting && installs.packages.length === 0
                     && installs.failure === ""
            ZStoreSimpleText {
                objectName: "storeEmptyText"
                anchors.centerIn: parent
                text: "没有查询到结果，换个条件试试吧！"
            }
        }
    }
}

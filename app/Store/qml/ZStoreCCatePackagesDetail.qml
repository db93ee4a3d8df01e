import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc
import "StoreCommon.js" as StoreCommon

// The full list of one category behind "显示全部 >": its featured packages
// (storeUIManager.catePackagesDetailCulling true) or its best sellers (false), a page at a
// time, in the order the sort menu of the header picks. The label of the chosen sort is what
// the server is sent. Page 1 is asked for each time the view shows and after each new sort.
Item {
    id: catePackages

    readonly property var sortLabels: ["默认排序", "热门下载", "更新日期", "素材大小"]
    property string sortType: "默认排序"
    property int pageIndex: 1
    property int pageCount: 0
    property var packages: []
    // The message of the last request's failure; empty while the list shows.
    property string failure: ""
    // The list the last request was for; another one starts again with the default sort.
    property string shownList: ""

    function search(pageIdx) {
        var pattern = listPath() + "?categoryTitle={0}&sortType={1}&pageIndex={2}&pageMax={3}"
        var path = StoreCommon.fillPath(pattern, [storeUIManager.catePackagesDetailCate,
                                                  sortType, pageIdx, Store.pageMax()])
        pageIndex = pageIdx
        packages = []
        failure = ""
        request.request(NetHelper.packageServiceHost(), path, 0, "")
        console.debug("search", path)
    }

    function listPath() {
        return StatusCodeFunc.APIV1.store
                + (storeUIManager.catePackagesDetailCulling ? "/goods/title" : "/boutiques/title")
    }

    function chooseSort(label) {
        sortMenu.visible = false
        sortType = label
        search(1)
    }

    implicitHeight: column.height

    onVisibleChanged: {
        sortMenu.visible = false
        if (!visible)
            return
        var list = (storeUIManager.catePackagesDetailCulling ? "goods/" : "boutiques/")
                + storeUIManager.catePackagesDetailCate
        if (list !== shownList)
            sortType = "默认排序"
        shownList = list
        search(1)
    }

    ZHttpRequest {
        id: request
        queueMax: 1
        onReplyInfoChanged: {
            var code = StoreCommon.replyCode(replyInfo)
            var reply = code !== "" ? JSON.parse(replyInfo) : null
            if (code !== StatusCodeFunc.statusCode.goodsTitleSuccess || !reply.message) {
                catePackages.failure = StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo)
                if (code === StatusCodeFunc.statusCode.needLogin)
                    User.expireSession()
                return
            }
            catePackages.packages = reply.message.packages ? reply.message.packages : []
            catePackages.pageCount = StoreCommon.pageCount(reply.message.count, Store.pageMax())
        }
    }

    Column {
        id: column
        width: parent.width

        Item {
            id: header
            width: parent.width
            height: 60

            Text {
                objectName: "cateTitle"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: storeUIManager.catePackagesDetailCate
                color: "#333333"
                font.family: storeUIManager.basicFontFamily
                font.pixelSize: 20
            }

            Item {
                id: sortButton
                objectName: "cateSortButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: sortRow.width
                height: 30
                Row {
                    id: sortRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Text {
                        objectName: "cateSortLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: catePackages.sortType
                        color: sortArea.containsMouse ? "#a70000" : "#333333"
                        font.family: storeUIManager.basicFontFamily
                        font.pixelSize: 14
                    }
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        source: "qrc:/StoreImg/images/Store/pullDown.png"
                    }
                }
                MouseArea {
                    id: sortArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onPressed: sortMenu.visible = !sortMenu.visible
                }
            }
        }

        ZStoreCRViews {
            objectName: "catePackagesViews"
            width: parent.width
            visible: catePackages.packages.length > 0
            packages: catePackages.packages
            pageCount: catePackages.pageCount
            pageIndex: catePackages.pageIndex
            searchCallback: function(page) { catePackages.search(page) }
        }

        ZStoreWaiting {
            width: parent.width
            visible: request.requesting
            running: request.requesting
        }

        Item {
            width: parent.width
            height: 120
            visible: !request.requesting && catePackages.failure !== ""
            ZStoreFailure {
                anchors.centerIn: parent
                text: catePackages.failure
                onRetry: catePackages.search(catePackages.pageIndex)
            }
        }

        Item {
            width: parent.width
            height: 80
            visible: !request.requesting && catePackages.packages.length === 0
                     && catePackages.failure === ""
            ZStoreSimpleText {
                objectName: "storeEmptyText"
                anchors.centerIn: parent
                text: "没有查询到结果，换个条件试试吧！"
            }
        }
    }

    // The sort menu below the sort label: four checkable entries; a press outside closes it.
    MouseArea {
        anchors.fill: parent
        visible: sortMenu.visible
        z: 1
        onPressed: sortMenu.visible = false
    }
    Rectangle {
        id: sortMenu
        objectName: "cateSortMenu"
        visible: false
        z: 2
        x: header.width - width
        y: header.height - 8
        width: 140
        height: menuColumn.height + 8
        color: "white"
        border.color: storeUIManager.splitterColor
        Column {
            id: menuColumn
            x: 1
            y: 4
            width: parent.width - 2
            Repeater {
                model: catePackages.sortLabels
                Rectangle {
                    objectName: "cateSortEntry"
                    readonly property string label: modelData
                    readonly property bool checked: modelData === catePackages.sortType
                    width: menuColumn.width
                    height: 30
                    color: entryArea.containsMouse ? "#E5E5E7" : "white"
                    Text {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.checked ? "✓" : ""
                        color: "#FF7D01"
                        font.pixelSize: 14
                    }
                    Text {
                        x: 30
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData
                        color: "#333333"
                        font.family: storeUIManager.basicFontFamily
                        font.pixelSize: 14
                    }
                    MouseArea {
                        id: entryArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: catePackages.chooseSort(modelData)
                    }
                }
            }
        }
    }
}

import QtQuick 2.5
import Zekra 1.0
import "StoreCommon.js" as StoreCommon
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The search results page: the filters, the sort row, the result grid with its pager, the
// waiting indicator while a search runs, and a hint when nothing was found. Its search is the
// store's search function: it sends the search text (parsed for "author:", "name:" and "tag:"),
// the filters, the sort type and the page, every value percent-encoded, and a new search
// replaces a running one.
Column {
    id: searchResult

    // The packages of the page shown, as plain objects of the reply.
    property var packages: []
    property int pageCount: 0
    // The message of the last search's failure; empty while results show.
    property string failure: ""
    readonly property bool requesting: searchRequest.requesting
    // The filters the search is sent with besides its text, as the user reads them.
    readonly property var filters: {
        var shown = []
        var values = [storeUIManager.currentCateTitle, storeUIManager.currentCateSubTitle,
                      storeUIManager.currentCateUse, storeUIManager.currentCateColor]
        for (var i = 0; i < values.length; ++i) {
            if (values[i] !== "" && values[i] !== "全部")
                shown.push(values[i])
        }
        return shown
    }

    // The same search text in all packages, without any filter.
    function searchEverything() {
        storeUIManager.currentTab = "全部"
        storeUIManager.currentCateSubTitle = "全部"
        storeUIManager.currentCateUse = "全部"
        storeUIManager.currentCateColor = "全部"
        storeUIManager.search(1)
    }

    readonly property string searchPattern: StatusCodeFunc.APIV1.packages
        + "?name={0}&categoryTitle={1}&categorySubTitle={2}"
        + "&categoryUse={3}&categoryColor={4}"
        + "&sortType={5}&pageIndex={6}&pageMax={7}&searchType={8}"

    function search(pageIndex) {
        var parsed = StoreCommon.parseSearchText(storeUIManager.currentSearchText)
        var path = StoreCommon.fillPath(searchPattern, [
            parsed.name,
            storeUIManager.parseCate(storeUIManager.currentCateTitle),
            storeUIManager.parseCate(storeUIManager.currentCateSubTitle),
            storeUIManager.parseCate(storeUIManager.currentCateUse),
            storeUIManager.parseCate(storeUIManager.currentCateColor),
            storeUIManager.parseSortType(),
            pageIndex,
            Store.pageMax(),
            parsed.type
        ])
        packages = []
        failure = ""
        views.pageIndex = pageIndex
        // 0: a GET.
        searchRequest.request(NetHelper.packageServiceHost(), path, 0, "")
    }

    function onReply(replyInfo) {
        var code = StoreCommon.replyCode(replyInfo)
        if (code !== StatusCodeFunc.statusCode.packageSearchSuccess) {
            failure = StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo)
            if (code === StatusCodeFunc.statusCode.needLogin)
                User.expireSession()
            return
        }
        var message = JSON.parse(replyInfo).message || {}
        packages = Array.isArray(message.packages) ? message.packages : []
        pageCount = StoreCommon.pageCount(message.count, Store.pageMax())
    }

    spacing: 10

    ZHttpRequest {
        id: searchRequest
        // A new search replaces the running one.
        queueMax: 1
        onReplyInfoChanged: searchResult.onReply(replyInfo)
    }

    Item {
        width: parent.width
        height: 10
    }

    ZStoreCRCate {
        width: parent.width
    }

    ZStoreCRSortType {
        width: parent.width
    }

    ZStoreCRViews {
        id: views
        objectName: "storeSearchViews"
        width: parent.width
        visible: searchResult.packages.length > 0
        packages: searchResult.packages
        pageCount: searchResult.pageCount
        searchCallback: function(page) { storeUIManager.search(page) }
    }

    ZStoreWaiting {
        objectName: "storeSearchWaiting"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: searchResult.requesting
        running: visible
    }

    Item {
        width: parent.width
        height: 80
        visible: !searchResult.requesting && searchResult.packages.length === 0
                 && searchResult.failure === ""

        ZStoreCPText {
            objectName: "storeEmptyText"
            anchors.centerIn: parent
            text: "没有查询到结果，换个条件试试吧！"
            color: "#68686A"
        }
    }

    // A search sent with filters says so, and offers the search without them.
    Row {
        objectName: "storeSearchFilters"
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 16
        visible: searchResult.filters.length > 0 && !searchResult.requesting
                 && searchResult.failure === ""
        ZStoreCPText {
            objectName: "storeSearchFiltersText"
            text: "当前筛选：" + searchResult.filters.join(" / ")
            color: "#68686A"
        }
        ZStoreMAText {
            objectName: "storeSearchEverything"
            text: "在全部素材中搜索"
            normalColor: "#2D74C4"
            onClicked: searchResult.searchEverything()
        }
    }

    Item {
        width: parent.width
        height: 120
        visible: !searchResult.requesting && searchResult.failure !== ""

        ZStoreFailure {
            anchors.centerIn: parent
            text: searchResult.failure
            onRetry: searchResult.search(views.pageIndex)
        }
    }

    Item {
        width: parent.width
        height: 30
    }

    // Runs the search that the store's opening asked for, once this page can search.
    function runWaitingSearch() {
        if (!storeUIManager.waitingSearch || !storeUIManager.searchFunc)
            return
        storeUIManager.waitingSearch = false
        storeUIManager.search(1)
    }

    Connections {
        target: storeUIManager
        function onWaitingSearchChanged() {
            searchResult.runWaitingSearch()
        }
    }

    Component.onCompleted: {
        storeUIManager.searchFunc = search
        runWaitingSearch()
    }
}

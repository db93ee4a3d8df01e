import QtQuick 2.5
import Zekra 1.0
import "../../MainTitleBar/qml"
import "StoreCommon.js" as StoreCommon

// The store window, shown over the whole content of the main window while
// uiManager.topPanelName is "Store" and created anew each time. It takes the tool away from
// the page view while it is open and gives the selection tool back when it goes. It opens
// with the entry values of uiManager (tab, use, package detail); "返回" leaves it for
// uiManager.storeBackPanel.
//
// Title bar (the way back to the design view and the window's buttons), left dock (the user,
// the five tabs and "返回"), search bar (home, the category titles, "全部" and the search
// input) and the content: the tab pages, the category list view and the package detail, one
// at a time in the same place, with one scroll bar for the view shown.
Rectangle {
    id: zStoreWindow

    color: storeUIManager.contextBackground

    QtObject {
        id: storeUIManager
        objectName: "storeUIManager"

        readonly property var tabs: ["精品推荐", "畅销新品", "个人中心", "我的关注", "安装记录"]

        property int titleHeight: 30
        property int leftBarWidth: 96
        property int searchBarHeight: 60
        property int contextWidth: Math.min(zStoreWindow.width - 96 - 20, 1200)
        property int searchCateHeight: 36
        property color titleBackground: "#313131"
        property color leftBarBackground: "#4E4E4E"
        property color searchBarBackground: "#E5E5E7"
        property color contextBackground: "#F1F1F3"
        property color splitterColor: "#AAAAAC"
        property string creditsInitTab: "我的积分"
        property string currentProfileTab: ""
        property string currentTab: "精品推荐"
        readonly property bool currentTabIsSearch: tabs.indexOf(currentTab) < 0
        property string currentSearchText: ""
        property string currentCateTitle: currentTabIsSearch ? currentTab : "全部"
        property string currentCateSubTitle: "全部"
        property string currentCateUse: "全部"
        property string currentCateColor: "全部"
        property string currentSortType: "默认排序"
        property string basicFontFamily: uiStyle.basicFontFamily
        property int basicFontSize: 16
        property bool showPackageDetail: false
        property var detailPackageId
        property bool waitingSearch: false
        property int viewItemRealWidth: zStoreWindow.width > 1200 ? 320 : 300
        property int viewItemRealHeight: 185
        property int viewItemImageWidth: 185
        property int viewItemRowSpacing: (contextWidth - 3 * viewItemRealWidth) / 2
        property int viewItemAllWidth: viewItemRealWidth + viewItemRowSpacing
        property int viewItemAllHeight: 235
        property string catePackagesDetailCate: ""
        property bool catePackagesDetailCulling: true
        property bool showCatePackagesDetail: false
        property var searchFunc: null

        // Shows a credits page ("我的积分", "充值" or "提现") of the personal centre.
        function openCredits(page) {
            if (!User.logined) {
                zDialogSet.openLoginDlg()
                return
            }
            showPackageDetail = false
            showCatePackagesDetail = false
            currentTab = "个人中心"
            creditsInitTab = page
            currentProfileTab = "Credits"
            creditsInitTab = "我的积分"
        }

        function parseSortType() {
            return StoreCommon.sortTypeNumber(currentSortType)
        }

        function parseCate(cate) {
            return cate === "全部" ? "" : cate
        }

        function search(pageIndex) {
            if (!currentTabIsSearch || !searchFunc)
                return
            showPackageDetail = false
            showCatePackagesDetail = false
            searchFunc(pageIndex)
        }

        onCurrentCateColorChanged: search(1)
        onCurrentCateUseChanged: search(1)
        onCurrentSortTypeChanged: search(1)
        onCurrentCateSubTitleChanged: {
            if (currentTabIsSearch)
                search(1)
        }
        onCurrentTabChanged: {
            if (currentTab !== "") {
                showPackageDetail = false
                showCatePackagesDetail = false
            }
        }
    }

    // The text shown in the search input.
    property string searchText: ""
    // The tabs that need a login: the login dialog opens instead while logged out.
    readonly property var loginTabs: ["个人中心", "我的关注", "安装记录"]

    onSearchTextChanged: searchInput.text = searchText

    // Leaves the store for the given top panel ("" is the design view).
    function leaveStore(panel) {
        uiManager.topPanelName = panel
    }

    // Logs out after the user confirmed it.
    function askLogout() {
        zDialogSet.openCommonOkCancelDialog({
            msg: "确定退出登录吗？",
            yesButtonCallback: function() {
                if (storeUIManager.currentTab === "个人中心")
                    zStoreWindow.searchByCondition("")
                User.logout()
            }
        })
    }

    function hideSubPanel() {
        storeUIManager.showPackageDetail = false
        storeUIManager.showCatePackagesDetail = false
    }

    // Searches all packages for str: the package detail closes, str shows in the search input
    // and the tab becomes "全部".
    function searchByCondition(str) {
        storeUIManager.showPackageDetail = false
        searchInput.text = str
        searchText = str
        storeUIManager.currentSearchText = str
        showAllPackages()
    }

    // Shows the tab of all packages and searches it. A sub-category left from a category tab
    // goes back to "全部": that tab shows no sub-category row, so none may filter it.
    function showAllPackages() {
        storeUIManager.currentTab = "全部"
        if (storeUIManager.currentCateSubTitle !== "全部")
            storeUIManager.currentCateSubTitle = "全部" // searches
        else
            storeUIManager.search(1)
    }

    // Shows a tab of the left dock; the tabs of the account open the login dialog instead
    // while logged out. The shown tab stays as it is; a package or category list opened over
    // it closes, so the tab itself shows again.
    function selectTab(tab) {
        if (storeUIManager.currentTab === tab) {
            hideSubPanel()
            return
        }
        if (loginTabs.indexOf(tab) >= 0 && !User.logined) {
            zDialogSet.openLoginDlg()
            return
        }
        storeUIManager.currentTab = tab
    }

    // A search bar tag of a category title.
    function selectCategory(title) {
        if (storeUIManager.currentTab === title) {
            hideSubPanel()
            return
        }
        storeUIManager.currentTab = title
        if (storeUIManager.currentCateSubTitle !== "全部")
            storeUIManager.currentCateSubTitle = "全部" // searches
        else
            storeUIManager.search(1)
    }

    // Keeps the search text; with search, searches all packages when no search tab is shown,
    // else the shown one.
    function takeSearchText(text, search) {
        searchText = text
        storeUIManager.currentSearchText = text
        if (!search)
            return
        if (!storeUIManager.currentTabIsSearch)
            showAllPackages()
        else
            storeUIManager.search(1)
    }

    function toggleMaximized() {
        if (uiStyle.isMainWindowMax)
            zMainWindow.showNormal()
        else
            zMainWindow.showMaximizedEx()
        uiStyle.isMainWindowMax = !uiStyle.isMainWindowMax
    }

    // The view shown: the tab pages, the category list view or the package detail.
    readonly property Flickable visibleView: storeUIManager.showPackageDetail
                                             ? detailView
                                             : (storeUIManager.showCatePackagesDetail ? cateView
                                                                                      : tabView)

    Component.onCompleted: {
        if (typeof Explorer !== "undefined" && Explorer && Explorer.currentTool)
            Explorer.currentTool = null
        storeUIManager.currentTab = uiManager.storeInitTab
        if (storeUIManager.currentTab !== "") {
            if (uiManager.storeInitUse === "")
                Store.requestInitParas("goods", zStoreWindow)
            else if (Store.cateTitles.length === 0)
                Store.requestInitParas("", zStoreWindow)
        }
        if (uiManager.storeInitUse !== "") {
            // A new use searches at once when the results page is ready; else the page runs
            // the waiting search as it becomes ready. Either way one search goes out.
            var searchesNow = storeUIManager.searchFunc !== null
                && storeUIManager.currentCateUse !== uiManager.storeInitUse
            storeUIManager.currentCateUse = uiManager.storeInitUse
            if (!searchesNow)
                storeUIManager.waitingSearch = true
            return
        }
        if (uiManager.storeInitSubPanel === "PackageDetail") {
            storeUIManager.detailPackageId = uiManager.storeDetailPackageId
            storeUIManager.showPackageDetail = true
        }
    }

    Component.onDestruction: {
        if (!Selector.isUsing && Designer.designPage)
            Selector.isUsing = true
    }

    // Moves the main window by the mouse's displacement while the left button is held; a
    // double click maximises or restores it.
    component DragArea: MouseArea {
        property point pressPoint
        acceptedButtons: Qt.LeftButton
        onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (!uiStyle.isMainWindowMax && pressed) {
                zMainWindow.x += mouse.x - pressPoint.x
                zMainWindow.y += mouse.y - pressPoint.y
            }
        }
        onDoubleClicked: zStoreWindow.toggleMaximized()
    }

    // Title bar: the logo, the store's name, the way back to the design view and the window's
    // buttons.
    Rectangle {
        id: titleBar
        objectName: "storeTitleBar"
        width: parent.width
        height: storeUIManager.titleHeight
        color: storeUIManager.titleBackground

        DragArea {
            anchors.fill: parent
        }

        Image {
            id: logo
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            sourceSize.width: 24
            sourceSize.height: 24
            source: "qrc:/StoreImg/images/Store/logo.png"
        }
        Text {
            anchors.centerIn: parent
            text: "商店"
            color: "#CFCFCF"
            font.family: storeUIManager.basicFontFamily
            font.pixelSize: 20
        }
        Rectangle {
            objectName: "designViewButton"
            anchors.right: systemToolBar.visible ? systemToolBar.left : parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: designText.implicitWidth + 20
            height: 22
            radius: 2
            color: designArea.containsMouse ? "#4A4A4A" : "transparent"
            border.color: "#6A6A6A"
            Text {
                id: designText
                anchors.centerIn: parent
                text: "返回设计"
                color: "#CFCFCF"
                font.family: storeUIManager.basicFontFamily
                font.pixelSize: 13
            }
            MouseArea {
                id: designArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: zStoreWindow.leaveStore("")
            }
        }
        ZSystemToolBar {
            id: systemToolBar
            anchors.right: parent.right
            anchors.top: parent.top
            onToggleMaximized: zStoreWindow.toggleMaximized()
        }
    }

    // Left dock: the user, the five tabs and, at the bottom, the way back.
    Rectangle {
        id: leftBar
        objectName: "storeLeftBar"
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        width: storeUIManager.leftBarWidth
        color: storeUIManager.leftBarBackground

        Column {
            width: parent.width

            ZStoreIconText {
                objectName: "storeUserButton"
                height: 90
                icon: "qrc:/StoreImg/images/Store/user.png"
                text: User.logined ? (User.name !== "" ? User.name : User.loginNEP)
                                   : "尚未\n登录"
                singleLine: User.logined
                onClicked: {
                    if (!User.logined) {
                        zDialogSet.openLoginDlg()
                        return
                    }
                    hideSubPanel()
                    zStoreWindow.selectTab("个人中心")
                }
            }
            Text {
                id: logoutEntry
                objectName: "storeLogoutButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: User.logined
                height: visible ? implicitHeight + 8 : 0
                text: "退出登录"
                color: logoutArea.containsMouse ? "#FFFFFF" : "#CFCFCF"
                font.family: storeUIManager.basicFontFamily
                font.pixelSize: 12
                MouseArea {
                    id: logoutArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: zStoreWindow.askLogout()
                }
            }
            Rectangle {
                x: 12
                width: parent.width - 24
                height: 1
                color: "#5E5E5E"
            }
            Repeater {
                model: [
                    { tab: "精品推荐", text: "精品\n推荐", name: "storeTabBoutique", icon: "tabBoutique" },
                    { tab: "畅销新品", text: "畅销\n新品", name: "storeTabNew", icon: "tabNew" },
                    { tab: "个人中心", text: "个人\n中心", name: "storeTabProfile", icon: "tabProfile" },
                    { tab: "我的关注", text: "我的\n关注", name: "storeTabWatch", icon: "tabWatch" },
                    { tab: "安装记录", text: "安装\n记录", name: "storeTabInstall", icon: "tabInstall" }
                ]
                delegate: ZStoreIconText {
                    objectName: modelData.name
                    text: modelData.text
                    icon: "qrc:/StoreImg/images/Store/" + modelData.icon + ".png"
                    checked: storeUIManager.currentTab === modelData.tab
                    onClicked: zStoreWindow.selectTab(modelData.tab)
                }
            }
        }

        ZStoreIconText {
            objectName: "backButton"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            height: 70
            text: "返回"
            icon: "qrc:/StoreImg/images/Store/back.png"
            onClicked: {
                if (storeUIManager.currentTab !== "" && storeUIManager.showPackageDetail)
                    storeUIManager.showPackageDetail = false
                else if (storeUIManager.currentTab !== "" && storeUIManager.showCatePackagesDetail)
                    storeUIManager.showCatePackagesDetail = false
                else
                    zStoreWindow.leaveStore(uiManager.storeBackPanel)
            }
        }
    }

    // Search bar: home, the category titles and "全部" as tags, the search input and its
    // button.
    Rectangle {
        id: searchBar
        objectName: "storeSearchBar"
        anchors.top: titleBar.bottom
        anchors.left: leftBar.right
        anchors.right: parent.right
        height: storeUIManager.searchBarHeight
        color: storeUIManager.searchBarBackground

        Item {
            x: Math.max(0, (parent.width - width) / 2)
            width: storeUIManager.contextWidth
            height: parent.height

            Row {
                id: tagRow
                anchors.left: parent.left
                anchors.right: searchRow.left
                anchors.rightMargin: 10
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                clip: true

                ZStoreSearchTitleTag {
                    objectName: "storeSearchTag"
                    text: "首页"
                    checked: storeUIManager.currentTab === "精品推荐"
                    onClicked: zStoreWindow.selectTab("精品推荐")
                }
                Repeater {
                    model: Store.cateTitles
                    delegate: ZStoreSearchTitleTag {
                        objectName: "storeSearchTag"
                        text: modelData
                        checked: storeUIManager.currentTab === modelData
                        onClicked: zStoreWindow.selectCategory(modelData)
                    }
                }
                ZStoreSearchTitleTag {
                    objectName: "storeSearchTag"
                    text: "全部"
                    checked: storeUIManager.currentTab === "全部"
                    onClicked: zStoreWindow.showAllPackages()
                }
            }

            Row {
                id: searchRow
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0

                ZStoreSearchInput {
                    id: searchInput
                    objectName: "storeSearchInput"
                    width: storeUIManager.contextWidth >= 1200 ? 180 : 100
                    height: 30
                    placeholderText: "搜索素材"
                    onUpdateValue: zStoreWindow.takeSearchText(newValue, search)
                }
                Rectangle {
                    objectName: "storeSearchButton"
                    width: 40
                    height: 30
                    color: searchArea.pressed ? "#7d0000" : "#a70000"
                    Image {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        sourceSize.width: 18
                        sourceSize.height: 18
                        source: "qrc:/StoreImg/images/Store/search.png"
                    }
                    MouseArea {
                        id: searchArea
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: zStoreWindow.takeSearchText(searchInput.text, true)
                    }
                }
            }
        }
    }

    // The content: the tab pages, the category list view and the package detail, one at a
    // time in the same place.
    Item {
        id: contentArea
        objectName: "storeContent"
        anchors.top: searchBar.bottom
        anchors.left: leftBar.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true

        Flickable {
            id: tabView
            objectName: "storeTabView"
            anchors.fill: parent
            visible: !storeUIManager.showPackageDetail && !storeUIManager.showCatePackagesDetail
            contentWidth: width
            contentHeight: tabColumn.height
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: tabColumn
                x: Math.max(0, (tabView.width - storeUIManager.contextWidth) / 2)
                width: storeUIManager.contextWidth

                ZStoreCHome {
                    objectName: "storeHome"
                    width: parent.width
                    visible: storeUIManager.currentTab === "精品推荐"
                }
                ZStoreCBoutiques {
                    objectName: "storeBoutiques"
                    width: parent.width
                    visible: storeUIManager.currentTab === "畅销新品"
                }
                ZStoreCProfile {
                    objectName: "storeProfile"
                    width: parent.width
                    visible: storeUIManager.currentTab === "个人中心"
                }
                ZStoreCWatchs {
                    objectName: "storeWatchs"
                    width: parent.width
                    visible: storeUIManager.currentTab === "我的关注"
                }
                ZStoreCInstalls {
                    objectName: "storeInstalls"
                    width: parent.width
                    visible: storeUIManager.currentTab === "安装记录"
                }
                ZStoreCSearchResult {
                    objectName: "storeSearchResult"
                    width: parent.width
                    visible: storeUIManager.currentTabIsSearch
                }
            }
        }

        Flickable {
            id: cateView
            objectName: "storeCateView"
            anchors.fill: parent
            visible: storeUIManager.showCatePackagesDetail && !storeUIManager.showPackageDetail
            contentWidth: width
            contentHeight: catePackagesDetail.height
            boundsBehavior: Flickable.StopAtBounds

            ZStoreCCatePackagesDetail {
                id: catePackagesDetail
                objectName: "storeCatePackagesDetail"
                x: Math.max(0, (cateView.width - storeUIManager.contextWidth) / 2)
                width: storeUIManager.contextWidth
                visible: cateView.visible
            }
        }

        Flickable {
            id: detailView
            objectName: "storeDetailView"
            anchors.fill: parent
            visible: storeUIManager.showPackageDetail
            contentWidth: width
            contentHeight: packageDetail.height
            boundsBehavior: Flickable.StopAtBounds

            ZStoreCRPackageDetail {
                id: packageDetail
                objectName: "storePackageDetail"
                x: Math.max(0, (detailView.width - storeUIManager.contextWidth) / 2)
                width: storeUIManager.contextWidth
                visible: detailView.visible
            }
        }

        // One scroll bar, for the view shown.
        ZStoreScrollBar {
            objectName: "storeScrollBar"
            anchors.right: parent.right
            anchors.rightMargin: 1
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            flickable: zStoreWindow.visibleView
        }
    }

    // A new tab, or a new view, starts at its top.
    Connections {
        target: storeUIManager
        function onCurrentTabChanged() {
            tabView.contentY = 0
        }
        function onShowPackageDetailChanged() {
            detailView.contentY = 0
        }
        function onShowCatePackagesDetailChanged() {
            cateView.contentY = 0
        }
    }
}

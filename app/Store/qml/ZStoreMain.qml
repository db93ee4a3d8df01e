import QtQuick 2.5
import Zekra 1.0

// The store window, shown over the whole content of the main window while
// uiManager.topPanelName is "Store" and created anew each time. It takes the tool away from
// the page view while it is open and gives the selection tool back when it goes. It opens
// with the entry values of uiManager (tab, use, package detail); "返回" leaves it for
// uiManager.storeBackPanel.
Rectangle {
    id: zStoreWindow

    color: storeUIManager.contextBackground

    QtObject {
        id: storeUIManager
        objectName: "storeUIManager"

        property int titleHeight: 30
        property int leftBarWidth: 96
        property int searchBarHeight: 60
        property int contextWidth: Math.min(zStoreWindow.width - 96 - 20, 1200)
        property color titleBackground: "#313131"
        property color leftBarBackground: "#4E4E4E"
        property color searchBarBackground: "#E5E5E7"
        property color contextBackground: "#F1F1F3"
        property color splitterColor: "#AAAAAC"
        property string currentTab: "精品推荐"
        property string currentSearchText: ""
        property string currentCateUse: "全部"
        property bool showPackageDetail: false
        property var detailPackageId
        property bool showCatePackagesDetail: false
        property bool waitingSearch: false
    }

    // Leaves the store for the given top panel ("" is the design view).
    function leaveStore(panel) {
        uiManager.topPanelName = panel
    }

    function hideSubPanel() {
        storeUIManager.showPackageDetail = false
        storeUIManager.showCatePackagesDetail = false
    }

    Component.onCompleted: {
        if (typeof Explorer !== "undefined" && Explorer && Explorer.currentTool)
            Explorer.currentTool = null
        storeUIManager.currentTab = uiManager.storeInitTab
        if (uiManager.storeInitUse !== "") {
            storeUIManager.currentCateUse = uiManager.storeInitUse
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

    // Title bar: the store's name and the way back to the design view.
    Rectangle {
        id: titleBar
        width: parent.width
        height: storeUIManager.titleHeight
        color: storeUIManager.titleBackground
        Text {
            anchors.centerIn: parent
            text: "商店"
            color: "#CFCFCF"
            font.pixelSize: 20
        }
        Text {
            objectName: "designViewButton"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: "设计"
            color: "#CFCFCF"
            font.pixelSize: 14
            MouseArea {
                anchors.fill: parent
                onClicked: zStoreWindow.leaveStore("")
            }
        }
    }

    // Left dock with the way back at its bottom.
    Rectangle {
        id: leftBar
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        width: storeUIManager.leftBarWidth
        color: storeUIManager.leftBarBackground
        Text {
            objectName: "backButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            text: "返回"
            color: "white"
            font.pixelSize: 16
            MouseArea {
                anchors.fill: parent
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
    }

    Rectangle {
        id: searchBar
        anchors.top: titleBar.bottom
        anchors.left: leftBar.right
        anchors.right: parent.right
        height: storeUIManager.searchBarHeight
        color: storeUIManager.searchBarBackground
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 20
            text: storeUIManager.currentTab
            font.pixelSize: 16
        }
    }
}

import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc
import "StoreCommon.js" as StoreCommon

// The store's home page (tab "精品推荐"): the advert strip, then one block per category with
// its title, "显示全部 >" (the category's full featured list) and up to two rows of the
// category's packages as the catalogue client holds them. The packages are asked for each time
// the page shows while the category titles are known, and as soon as the titles arrive while
// it shows.
Item {
    id: home

    // The titles were known at the last change of the categories.
    property bool hadTitles: false
    // A request went out since the page was made.
    property bool asked: false
    // The message of a failed catalogue request while the page has no packages to show.
    property string failure: ""

    // Asks again for what the page shows: the categories with their packages while no
    // categories are known, else the packages.
    function retry() {
        failure = ""
        if (Store.cateTitles.length === 0)
            Store.requestInitParas("goods", home)
        else
            requestGoods()
    }

    function requestGoods() {
        if (!visible || Store.cateTitles.length === 0)
            return
        asked = true
        Store.requestGoods(home)
    }

    implicitHeight: column.height

    onVisibleChanged: {
        if (visible)
            requestGoods()
    }
    Component.onCompleted: hadTitles = Store.cateTitles.length > 0
    // Asked once the whole store has taken its start tab, so that a store opened on another
    // tab asks for nothing here, unless showing has asked already.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            if (!home.asked)
                home.requestGoods()
        }
    }

    // The catalogue reports its failures on the account's reply channel.
    Connections {
        target: User
        function onReplyInfoChanged() {
            if (!home.visible || !Store.emptyPackagesByTitles)
                return
            var code = StoreCommon.replyCode(User.replyInfo)
            if (code === StatusCodeFunc.statusCode.netError)
                home.failure = StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo)
        }
    }

    Connections {
        target: Store
        function onPackagesByTitlesChanged() {
            if (!Store.emptyPackagesByTitles)
                home.failure = ""
        }
        function onCateChanged() {
            var hasTitles = Store.cateTitles.length > 0
            if (hasTitles && !home.hadTitles)
                home.requestGoods()
            home.hadTitles = hasTitles
        }
    }

    Column {
        id: column
        width: parent.width

        Item {
            width: 1
            height: 10
        }

        // The adverts always come from the program's own copy; only their pictures come
        // from the store server.
        Loader {
            id: adLoader
            objectName: "storeHomeAdLoader"
            width: storeUIManager.contextWidth
            height: Math.round(width * 470 / 1208)
            source: "qrc:/Store/qml/ZStoreCHomeAd.qml"
        }

        Item {
            width: parent.width
            height: 120
            visible: home.failure !== ""
            ZStoreFailure {
                anchors.centerIn: parent
                text: home.failure
                onRetry: home.retry()
            }
        }

        Repeater {
            model: Store.cateTitles

            Column {
                id: block
                objectName: "storeHomeBlock"
                readonly property string title: modelData
                width: column.width

                Item {
                    width: parent.width
                    height: 50
                    Text {
                        objectName: "storeBlockTitle"
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: block.title
                        color: "#333333"
                        font.family: storeUIManager.basicFontFamily
                        font.pixelSize: 20
                    }
                    ZStoreMAText {
                        objectName: "storeShowAll"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "显示全部 >"
                        onClicked: {
                            storeUIManager.catePackagesDetailCate = block.title
                            storeUIManager.catePackagesDetailCulling = true
                            storeUIManager.showCatePackagesDetail = true
                        }
                    }
                }

                Item {
                    width: parent.width
                    height: 2 * storeUIManager.viewItemAllHeight
                    clip: true
                    Grid {
                        columns: 3
                        columnSpacing: storeUIManager.viewItemRowSpacing
                        rowSpacing: storeUIManager.viewItemAllHeight
                                    - storeUIManager.viewItemRealHeight
                        Repeater {
                            model: Store.emptyPackagesByTitles
                                   ? [] : Store.getPackagesByTitles(block.title)
                            ZStoreCRViewItem {
                                width: storeUIManager.viewItemRealWidth
                                height: storeUIManager.viewItemRealHeight
                                visible: index < 6
                                zisPackage: modelData
                            }
                        }
                    }
                }
            }
        }
    }
}

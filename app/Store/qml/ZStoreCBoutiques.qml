import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc
import "StoreCommon.js" as StoreCommon

// The best-seller page (tab "畅销新品"): one block per category with its title, "显示全部 >"
// (the category's full best-seller list) and up to two rows of the category's best sellers as
// the catalogue client holds them. The best sellers are asked for each time the page shows.
Item {
    id: boutiques

    // A request went out since the page was made.
    property bool asked: false
    // The message of a failed catalogue request while the page has no packages to show.
    property string failure: ""

    function requestBoutiques() {
        if (!visible)
            return
        asked = true
        failure = ""
        Store.requestBoutiques(boutiques)
    }

    implicitHeight: column.height

    onVisibleChanged: {
        if (visible)
            requestBoutiques()
    }
    // Asked once the whole store has taken its start tab, so that a store opened on another
    // tab asks for nothing here, unless showing has asked already.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            if (!boutiques.asked)
                boutiques.requestBoutiques()
        }
    }

    // The catalogue reports its failures on the account's reply channel.
    Connections {
        target: User
        function onReplyInfoChanged() {
            if (!boutiques.visible || !Store.emptyPackagesByTitles)
                return
            var code = StoreCommon.replyCode(User.replyInfo)
            if (code === StatusCodeFunc.statusCode.netError)
                boutiques.failure = StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo)
        }
    }

    Connections {
        target: Store
        function onPackagesByTitlesChanged() {
            if (!Store.emptyPackagesByTitles)
                boutiques.failure = ""
        }
    }

    Column {
        id: column
        width: parent.width

        Item {
            width: 1
            height: 10
        }

        Item {
            width: parent.width
            height: 120
            visible: boutiques.failure !== ""
            ZStoreFailure {
                anchors.centerIn: parent
                text: boutiques.failure
                onRetry: boutiques.requestBoutiques()
            }
        }

        Repeater {
            model: Store.cateTitles

            Column {
                id: block
                objectName: "storeBoutiqueBlock"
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
                            storeUIManager.catePackagesDetailCulling = false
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

import QtQuick 2.5
import Zekra 1.0
import "StoreCommon.js" as StoreCommon

// The store's popular documents ("商城热门") under the welcome dialog's templates: per
// category with top documents its title and a row of tiles, the first three marked; every
// document the store sends shows, one as well as many. Hovering a tile shows its name, size,
// price and whether it is installed. A click on the title opens the store's document
// templates, a click on a tile the store's page of that package; both close the welcome dialog
// through done(). The top documents are asked for when the strip is made while the welcome
// panel shows, and each time it shows while there are none.
Item {
    id: strip

    // Asks the dialog that holds the strip to close.
    signal done

    readonly property real tileSpacing: 20
    readonly property real tileSize: Math.max(60, (width - 5 * tileSpacing) / 6)

    function requestTopDocuments() {
        Store.requestInitParas("topDocuments", strip)
    }

    function openStoreTemplates() {
        zMainWindow.enterStoreByUse("文档模板", "Welcome")
        strip.done()
    }

    function openStorePackage(id) {
        uiManager.storeInitSubPanel = "PackageDetail"
        uiManager.storeInitTab = ""
        uiManager.storeBackPanel = "Welcome"
        uiManager.storeDetailPackageId = id
        uiManager.topPanelName = "Store"
        // The store has read them while it was created.
        uiManager.storeInitSubPanel = ""
        strip.done()
    }

    implicitHeight: column.height

    Component.onCompleted: {
        if (uiManager.topPanelName === "Welcome")
            requestTopDocuments()
    }
    onVisibleChanged: {
        if (visible && Store.emptyPackagesByTitlesTopDocuments)
            requestTopDocuments()
    }

    Column {
        id: column
        width: parent.width
        spacing: 20

        Item {
            objectName: "storeHotTitle"
            width: titleRow.width
            height: titleRow.height
            Row {
                id: titleRow
                spacing: 8
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    source: "qrc:/StoreImg/images/Store/fire.png"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "商城热门"
                    font.family: uiStyle.contextFontFamily
                    font.pixelSize: 20
                    color: titleArea.containsMouse ? "#FF7D01" : uiStyle.foregroundColor
                }
            }
            MouseArea {
                id: titleArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: strip.openStoreTemplates()
            }
        }

        Repeater {
            model: Store.cateTitles

            Column {
                id: category
                objectName: "topDocumentCategory"
                readonly property string title: modelData
                readonly property var documents: Store.emptyPackagesByTitlesTopDocuments
                                                 ? [] : Store.getPackagesByTitlesTopDocuments(title)
                width: column.width
                spacing: 10
                visible: documents.length > 0

                Text {
                    text: category.title
                    font.family: uiStyle.contextFontFamily
                    font.pixelSize: 16
                    color: uiStyle.foregroundColor
                }

                Flow {
                    width: parent.width
                    spacing: strip.tileSpacing
                    Repeater {
                        model: category.visible ? category.documents : []
                        delegate: tileComponent
                    }
                }
            }
        }
    }

    Component {
        id: tileComponent

        Item {
            id: tile
            objectName: "topDocumentTile"
            readonly property var zisPackage: modelData
            readonly property string priceText: zisPackage.price > 0
                                                ? zisPackage.price + " 积分" : "免费"
            width: strip.tileSize
            height: strip.tileSize

            Rectangle {
                anchors.fill: parent
                color: "#535353"
                opacity: tileArea.pressed ? 0.5 : 0.08
            }
            Image {
                id: icon
                // The picture did not load: the default icon stands in.
                property bool failed: false
                readonly property string url: StoreCommon.pictureUrl(Store.packageDesDir,
                                                                     tile.zisPackage.subDir,
                                                                     tile.zisPackage.md5,
                                                                     "icon.png")
                anchors.fill: parent
                anchors.margins: 4
                asynchronous: true
                fillMode: Image.PreserveAspectFit
                source: url === "" || failed ? StoreCommon.defaultIcon : url
                onStatusChanged: {
                    if (status === Image.Error)
                        failed = true
                }
            }

            // The facts, while the mouse is over the tile.
            Rectangle {
                objectName: "topDocumentMask"
                anchors.fill: parent
                visible: tileArea.containsMouse
                color: "#99000000"
                Column {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 8
                    spacing: 4
                    Text {
                        objectName: "topDocumentName"
                        width: parent.width
                        text: tile.zisPackage.name
                        color: "white"
                        elide: Text.ElideRight
                        font.family: uiStyle.contextFontFamily
                        font.pixelSize: 14
                    }
                    Text {
                        objectName: "topDocumentSize"
                        text: "大小: " + StoreCommon.sizeText(tile.zisPackage.size) + "M"
                        color: "white"
                        font.family: uiStyle.contextFontFamily
                        font.pixelSize: 12
                    }
                    Text {
                        objectName: "topDocumentPrice"
                        text: tile.priceText
                        color: "#FF7D01"
                        font.family: uiStyle.contextFontFamily
                        font.pixelSize: 12
                    }
                    Row {
                        objectName: "topDocumentInstalled"
                        visible: tile.zisPackage.installed === true
                        spacing: 4
                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            source: "qrc:/StoreImg/images/Store/installed.png"
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "已安装"
                            color: "white"
                            font.family: uiStyle.contextFontFamily
                            font.pixelSize: 12
                        }
                    }
                }
            }

            // The first three are marked, above the facts.
            Image {
                objectName: "topDocumentMark"
                x: 4
                y: 4
                width: 28
                height: 28
                visible: index < 3
                source: index < 3 ? "qrc:/StoreImg/images/Store/top" + (index + 1) + ".png" : ""
            }

            MouseArea {
                id: tileArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: strip.openStorePackage(tile.zisPackage.id)
            }
        }
    }
}

import QtQuick 2.5
import Zekra 1.0
import "StoreCommon.js" as StoreCommon

// A package tile: icon, name and facts; a click shows the package's detail page. The icon
// comes from the package's description folder on the store server; while there is none, when
// its address may not be fetched from, or when it fails to load, the default icon shows.
Rectangle {
    id: tile
    objectName: "storeViewItem"

    // The package object (or a plain object with its members).
    property var zisPackage: null

    // A package whose "icon" member is empty has no picture to fetch.
    readonly property string iconUrl: zisPackage && zisPackage.icon !== ""
                                      ? StoreCommon.pictureUrl(Store.packageDesDir,
                                                               zisPackage.subDir, zisPackage.md5,
                                                               "icon.png")
                                      : ""
    // The icon's address failed to load; the default icon shows instead.
    property bool iconFailed: false
    onIconUrlChanged: iconFailed = false

    function field(name) {
        if (!zisPackage)
            return ""
        var value = zisPackage[name]
        return value === undefined || value === null ? "" : value
    }

    width: storeUIManager.viewItemRealWidth
    height: storeUIManager.viewItemRealHeight
    color: area.containsMouse ? "#FAFAFB" : "white"
    border.color: area.containsMouse ? "#a70000" : "#DCDCDE"
    border.width: 1

    // The picture column is viewItemImageWidth wide; the picture lies in it with a margin, at
    // about the size of the store's icons.
    Image {
        id: icon
        objectName: "storeViewItemIcon"
        readonly property int side: Math.min(storeUIManager.viewItemImageWidth, tile.height) - 44
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: side
        height: side
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        cache: true
        sourceSize.width: width
        sourceSize.height: height
        source: tile.iconUrl === "" || tile.iconFailed ? StoreCommon.defaultIcon : tile.iconUrl
        onStatusChanged: {
            if (status === Image.Error && source.toString() !== StoreCommon.defaultIcon)
                tile.iconFailed = true
        }
    }

    Column {
        anchors.left: icon.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        Text {
            objectName: "storeViewItemName"
            width: parent.width
            text: tile.field("name")
            elide: Text.ElideRight
            color: "#222222"
            font.family: storeUIManager.basicFontFamily
            font.pixelSize: 15
            font.bold: true
        }
        ZStoreSimpleText {
            width: parent.width
            font.pixelSize: 13
            text: "大小: " + StoreCommon.sizeText(tile.field("size")) + " M"
        }
        ZStoreSimpleText {
            width: parent.width
            font.pixelSize: 13
            text: "上传日期: " + StoreCommon.dateText(tile.field("date"))
        }
        ZStoreSimpleText {
            width: parent.width
            font.pixelSize: 13
            text: "积分: " + tile.field("price")
        }
        ZStoreSimpleText {
            width: parent.width
            font.pixelSize: 13
            text: "支持版本:  v" + StoreCommon.versionText(tile.field("softVersion"))
        }
        ZStoreSimpleText {
            width: parent.width
            font.pixelSize: 13
            text: "已下载" + tile.field("downCount") + "次"
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (!tile.zisPackage)
                return
            storeUIManager.detailPackageId = tile.zisPackage.id
            storeUIManager.showPackageDetail = true
        }
    }
}

import QtQuick 2.5
import "StoreCommon.js" as StoreCommon

// The sort row of the search results: "默认排序", "热门下载", "更新日期", "素材大小" and
// "所需积分"; a click makes it the store's sort order.
Rectangle {
    id: sortType

    height: 36
    color: "#E5E5E7"

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Repeater {
            model: StoreCommon.sortLabels
            delegate: Rectangle {
                objectName: "storeSortEntry"
                property string label: modelData
                readonly property bool current: storeUIManager.currentSortType === modelData
                width: sortText.implicitWidth + 24
                height: 28
                color: current ? "#a70000" : (sortArea.containsMouse ? "#F1F1F3" : "transparent")

                Text {
                    id: sortText
                    anchors.centerIn: parent
                    text: modelData
                    color: parent.current ? "white" : "#333333"
                    font.family: storeUIManager.basicFontFamily
                    font.pixelSize: 14
                }
                MouseArea {
                    id: sortArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: storeUIManager.currentSortType = modelData
                }
            }
        }
    }
}

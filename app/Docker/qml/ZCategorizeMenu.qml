import QtQuick 2.5
import Zekra 1.0

// A menu of the items of a category, grouped under the titles of its sub-categories, with an
// optional first entry meaning none. A click emits itemSelected with the item's GUID (the
// empty text for the none entry) and closes the menu. At most 500 pixels high; longer lists
// scroll.
ZBubble {
    id: menu

    // A category object with subCategorize.
    property var categorize: null
    // The GUID of the marked entry.
    property string checkItem: ""
    // The label of the none entry; no such entry while empty.
    property string showNullItemName: ""
    property real bubbleWidth: uiStyle.dockWidth - 50

    readonly property var subCategories: categorize && categorize.subCategorize
                                         ? categorize.subCategorize : []
    readonly property int rowHeight: 23

    signal itemSelected(string guid)

    // (1 + the sum over the sub-categories of their item count + 1) rows of 24 plus one pixel
    // per sub-category, at most 500.
    function menuHeight(subs) {
        var rows = 1
        for (var i = 0; i < subs.length; ++i) {
            var items = subs[i].items
            rows += (items ? items.length : 0) + 1
        }
        return Math.min(500, rows * 24 + subs.length)
    }

    function choose(guid) {
        menu.itemSelected(guid)
        menu.dismissPopup()
    }

    width: bubbleWidth
    height: menuHeight(subCategories)

    Rectangle {
        id: panel
        anchors.fill: parent
        color: "white"
        border.color: "#969796"
        border.width: 1

        Flickable {
            id: flick
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            contentHeight: column.height
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                width: flick.width
                spacing: 1

                Loader {
                    width: parent.width
                    active: menu.showNullItemName !== ""
                    visible: active
                    sourceComponent: entryComponent
                    onLoaded: {
                        item.name = Qt.binding(function() { return menu.showNullItemName })
                        item.guid = ""
                    }
                }

                Repeater {
                    model: menu.subCategories

                    Column {
                        readonly property var subCategory: modelData
                        width: column.width
                        spacing: 1

                        Item {
                            width: parent.width
                            height: menu.rowHeight

                            Rectangle {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.leftMargin: 12
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                height: 1
                                color: "#9D9D9D"
                            }
                            Rectangle {
                                anchors.centerIn: parent
                                visible: subTitle.text !== ""
                                width: subTitle.implicitWidth + 38
                                height: parent.height
                                color: "white"
                            }
                            Text {
                                id: subTitle
                                anchors.centerIn: parent
                                text: subCategory.name ? subCategory.name : ""
                                color: "#8D8D8D"
                                font.family: uiStyle.contextFontFamily
                                font.pixelSize: uiStyle.contextFontSize
                            }
                        }

                        Repeater {
                            model: subCategory.items

                            Loader {
                                width: column.width
                                sourceComponent: entryComponent
                                onLoaded: {
                                    item.name = modelData.name ? modelData.name : ""
                                    item.guid = modelData.guid
                                }
                            }
                        }
                    }
                }
            }
        }

        ZScrollBar {
            // The parent is gone while the menu is being destroyed.
            anchors.right: parent ? parent.right : undefined
            anchors.top: parent ? parent.top : undefined
            anchors.bottom: parent ? parent.bottom : undefined
            anchors.margins: 1
            flickable: flick
        }
    }

    Component {
        id: entryComponent

        Rectangle {
            objectName: "menuEntry"
            property string name: ""
            property string guid: ""
            width: parent ? parent.width : 0
            height: menu.rowHeight
            color: entryArea.containsMouse ? "#D2D2D2" : "transparent"

            Rectangle {
                anchors.left: parent.left
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: 3
                color: "#404040"
                visible: guid === menu.checkItem
            }
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 17
                anchors.verticalCenter: parent.verticalCenter
                text: name
                font.family: uiStyle.contextFontFamily
                font.pixelSize: uiStyle.contextFontSize
            }
            MouseArea {
                id: entryArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: menu.choose(guid)
            }
        }
    }
}

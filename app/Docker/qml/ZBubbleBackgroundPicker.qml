import QtQuick 2.5
import Zekra 1.0

// The background picker bubble opened from the background thumbnail: the background kinds of
// the library (none, colour, gradient, picture) over the collected backgrounds of the packages,
// one collapsible two-column grid per category, and the links to the manager and the store.
// A click on an item gives the design page that background through the undo history.
ZTopArrowBubble {
    id: bubble

    property int headerHeight: 35
    property int cellWidth: 118
    property int cellHeight: 110

    width: 245
    height: 565 + arrowHeight

    function firstSubCategory(category) {
        return category && category.subCategorize && category.subCategorize.length > 0
                ? category.subCategorize[0] : null
    }

    // Only a stage has a background; a group's page gets none.
    function applyBackground(guid) {
        var page = Designer.designPage
        if (!page || page.background === undefined || !guid)
            return
        History.modifyPageBackground(page, guid)
    }

    function collect(category) {
        var stage = Designer.currentStage
        if (!stage || !stage.background || !category)
            return
        Resource.collectBackground(stage.background, "background", category.pkGuid())
    }

    Column {
        id: content
        x: 3
        y: 4
        width: parent.width - 6
        height: parent.height - 8
        spacing: 7

        ZText {
            text: "类型:"
        }

        GridView {
            id: kindGrid
            objectName: "backgroundKindGrid"
            readonly property var items: {
                var kinds = bubble.firstSubCategory(Resource.backgroundTemplates)
                return kinds ? kinds.items : []
            }
            width: 240
            height: 80 * Math.floor((items.length + 2) / 4)
            cellWidth: 60
            cellHeight: 80
            interactive: false
            model: items

            delegate: Item {
                objectName: "backgroundKind"
                readonly property string shownName: modelData.name === "Null" ? "透明"
                                                                               : modelData.name
                readonly property string guid: modelData.guid
                width: 60
                height: 80

                Rectangle {
                    id: kindIcon
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 4
                    width: 50
                    height: 50
                    color: "transparent"
                    border.color: "black"
                    border.width: kindArea.pressed ? 3 : kindArea.containsMouse ? 2 : 1

                    Image {
                        anchors.fill: parent
                        anchors.margins: parent.border.width
                        fillMode: Image.PreserveAspectFit
                        source: modelData.icon ? modelData.icon : ""
                    }
                }
                Text {
                    objectName: "backgroundKindName"
                    anchors.top: kindIcon.bottom
                    anchors.topMargin: 4
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 2
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: parent.shownName
                    color: uiStyle.foregroundColor
                    font.family: uiStyle.basicFontFamily
                    font.pixelSize: 12
                }
                MouseArea {
                    id: kindArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: bubble.applyBackground(modelData.guid)
                }
            }
        }

        Rectangle {
            width: 240
            height: 1
            color: uiStyle.splitterColor
        }

        ListView {
            id: categoryList
            objectName: "backgroundCategoryList"
            width: 240
            height: Math.max(0, content.height - y - linkBar.height - content.spacing)
            spacing: 10
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: Resource.backgroundCategorize

            delegate: Column {
                id: categoryItem
                objectName: "backgroundCategory"
                readonly property var category: modelData
                readonly property var subCategory: bubble.firstSubCategory(modelData)
                readonly property var items: subCategory ? subCategory.items : []
                readonly property bool expanded: !!subCategory && subCategory.expand

                width: categoryList.width
                height: bubble.headerHeight
                        + (expanded ? Math.ceil(items.length / 2) * bubble.cellHeight : 0)

                ZCollectStyleBar {
                    objectName: "backgroundCategoryHeader"
                    width: parent.width
                    height: bubble.headerHeight
                    title: (categoryItem.category ? categoryItem.category.name : "") + " ("
                           + categoryItem.items.length + ")"
                    expand: categoryItem.expanded
                    collectFunc: function() { bubble.collect(categoryItem.category) }
                    onClicked: {
                        if (categoryItem.subCategory)
                            categoryItem.subCategory.expand = !categoryItem.subCategory.expand
                    }
                }

                Grid {
                    columns: 2
                    visible: categoryItem.expanded

                    Repeater {
                        model: categoryItem.expanded ? categoryItem.items : []

                        Rectangle {
                            objectName: "backgroundCell"
                            width: bubble.cellWidth
                            height: bubble.cellHeight
                            color: cellArea.pressed ? "#aaaaaa"
                                                    : cellArea.containsMouse ? "#dddddd"
                                                                             : "transparent"

                            Image {
                                anchors.horizontalCenter: parent.horizontalCenter
                                y: 4
                                width: 112
                                height: 84
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                                source: modelData.icon ? modelData.icon : ""
                            }
                            Text {
                                anchors.bottom: parent.bottom
                                anchors.bottomMargin: 3
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: parent.width - 6
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                text: modelData.name ? modelData.name : ""
                                color: uiStyle.foregroundColor
                                font.family: uiStyle.basicFontFamily
                                font.pixelSize: 12
                            }
                            MouseArea {
                                id: cellArea
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: bubble.applyBackground(modelData.guid)
                            }
                        }
                    }
                }
            }
        }

        Item {
            id: linkBar
            width: 240
            height: 24

            Text {
                objectName: "manageLink"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "管理"
                color: uiStyle.foregroundColor
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
                font.underline: manageArea.containsMouse
                MouseArea {
                    id: manageArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        bubble.dismissPopup()
                        managerDialog.openWithType(Resource.PT_Background)
                    }
                }
            }
            Text {
                objectName: "moreLink"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: "更多>>"
                color: "#a70000"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
                font.underline: moreArea.containsMouse
                MouseArea {
                    id: moreArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        bubble.dismissPopup()
                        zMainWindow.enterStoreByUse("背景")
                    }
                }
            }
        }
    }
}

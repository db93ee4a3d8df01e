import QtQuick 2.5
import Zekra 1.0

// The resource library of the right dock: the symbol categories of the library, each a
// collapsible two-column grid of the items of its first sub-category. A click on a thumbnail
// adds that symbol to the design page; a click on the format badge in the thumbnail's corner
// applies the symbol's format to the selection instead. A header's star collects the symbol
// being edited into the header's package.
Item {
    id: library
    objectName: "resourceLibrary"

    readonly property int headerHeight: 30
    readonly property int cellWidth: 135
    readonly property int cellHeight: 110
    readonly property string badgeFolder: "qrc:/MainToolBar/images/MainToolBar/"

    function firstSubCategory(category) {
        return category && category.subCategorize && category.subCategorize.length > 0
                ? category.subCategorize[0] : null
    }

    // The badge's active part: the triangle below its diagonal from the bottom left to the
    // top right corner.
    function inBadgeTriangle(x, y, width, height) {
        return x >= 0 && y >= 0 && x <= width && y <= height && height - y <= x
    }

    // Adds the library symbol to the design page and selects it (alone), so that it can be
    // moved or styled at once: the new symbol is the child the page did not have before.
    function addSymbol(item) {
        if (!item || !item.guid)
            return
        var page = Designer.designPage
        var before = page ? page.symbolChildren : []
        History.addSymbolByGuid(item.guid)
        var after = page ? page.symbolChildren : []
        for (var i = 0; i < after.length; ++i) {
            if (before.indexOf(after[i]) < 0) {
                Designer.select(after[i], true)
                return
            }
        }
    }

    function applyFormat(item) {
        if (item && item.guid)
            History.applyAllFromatByGuid(item.guid)
    }

    function collect(category) {
        var symbol = Designer.editSymbol
        if (symbol && category)
            Resource.collectSymbol(symbol, "", category.pkGuid(), "")
    }

    ZWeightTitleBar {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 30
        title: "素材库"
    }

    ListView {
        id: categoryList
        objectName: "resourceCategoryList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        spacing: 7
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: Resource.symbolCategorizes

        delegate: Column {
            id: categoryItem
            readonly property var category: modelData
            readonly property var subCategory: library.firstSubCategory(modelData)
            readonly property var items: subCategory ? subCategory.items : []
            readonly property bool expanded: !!subCategory && subCategory.expand

            width: categoryList.width

            ZCollectStyleBar {
                objectName: "resourceHeader"
                width: parent.width
                height: library.headerHeight
                title: (categoryItem.category ? categoryItem.category.name : "") + " ("
                       + categoryItem.items.length + ")"
                expand: categoryItem.expanded
                collectFunc: function() { library.collect(categoryItem.category) }
                onClicked: {
                    if (categoryItem.subCategory)
                        categoryItem.subCategory.expand = !categoryItem.subCategory.expand
                }
            }

            Grid {
                columns: 2
                visible: categoryItem.expanded
                height: visible ? Math.ceil(categoryItem.items.length / 2) * library.cellHeight : 0

                Repeater {
                    model: categoryItem.expanded ? categoryItem.items : []

                    Rectangle {
                        id: cell
                        objectName: "resourceCell"
                        readonly property var item: modelData
                        width: library.cellWidth
                        height: library.cellHeight
                        color: cellArea.pressed ? "#aaaaaa"
                                                : cellArea.containsMouse || badgeArea.containsMouse
                                                  ? "#dddddd" : "transparent"

                        MouseArea {
                            id: cellArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: library.addSymbol(cell.item)
                        }

                        Image {
                            id: icon
                            width: 112
                            height: 84
                            anchors.centerIn: parent
                            anchors.verticalCenterOffset: -3
                            fillMode: Image.PreserveAspectFit
                            smooth: true
                            mipmap: true
                            asynchronous: true
                            source: cell.item && cell.item.icon ? cell.item.icon : ""
                        }

                        Text {
                            anchors.top: icon.bottom
                            anchors.left: parent.left
                            anchors.right: parent.right
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            text: cell.item ? cell.item.name : ""
                            color: "#333333"
                            font.family: uiStyle.basicFontFamily
                            font.pixelSize: 12
                        }

                        // With nothing selected the badge lets presses through, so a click on
                        // it reaches the thumbnail below. It keeps following the mouse, so its
                        // picture is right as soon as a selection enables it.
                        Image {
                            id: badge
                            objectName: "formatBadge"
                            readonly property bool active: !Designer.noSelection
                            readonly property bool overActivePart: active && badgeArea.containsMouse
                                    && library.inBadgeTriangle(badgeArea.mouseX, badgeArea.mouseY,
                                                               width, height)
                            property bool pressedInActivePart: false
                            anchors.right: icon.right
                            anchors.bottom: icon.bottom
                            source: library.badgeFolder
                                    + (!active ? "formatDisable.png"
                                               : pressedInActivePart ? "formatPressed.png"
                                                                     : overActivePart ? "formatHover.png"
                                                                                      : "format.png")

                            MouseArea {
                                id: badgeArea
                                anchors.fill: parent
                                hoverEnabled: true
                                onPressed: {
                                    if (!badge.active) {
                                        mouse.accepted = false
                                        return
                                    }
                                    badge.pressedInActivePart = library.inBadgeTriangle(
                                                mouse.x, mouse.y, width, height)
                                }
                                onReleased: {
                                    badge.pressedInActivePart = false
                                    if (library.inBadgeTriangle(mouse.x, mouse.y, width, height))
                                        library.applyFormat(cell.item)
                                }
                                onCanceled: badge.pressedInActivePart = false
                            }
                        }
                    }
                }
            }
        }
    }
}

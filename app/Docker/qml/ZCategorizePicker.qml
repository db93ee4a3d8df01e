import QtQuick 2.5
import Zekra 1.0
import "../../qml/KnownTemplates.js" as KnownTemplates

// The picker of effect groups or frames: one collapsible two-column grid per category of the
// resource library over a bottom bar with "管理" and "更多>>". A click on a cell applies the
// item to the edit symbol through the undo history.
Item {
    id: picker

    // The categories (one per installed package of the kind).
    property var listviewModel: []
    // "Effect" or "Frame".
    property string categorizeType: "Effect"
    property int headerHeight: 30
    property int cellWidth: 135
    property int cellHeight: 110
    // The bubble that holds the picker; the links close it.
    property Item bubble: null

    signal itemDoubleClicked(var item)

    width: 270
    height: 630

    function firstSubCategory(category) {
        return category && category.subCategorize && category.subCategorize.length > 0
                ? category.subCategorize[0] : null
    }

    function closeBubble() {
        if (bubble)
            bubble.dismissPopup()
    }

    // Applies a frame item of the library to the edit symbol as one undo step: a photo frame
    // (tile mode below 5) with its picture, border and colour values, else a mask frame.
    function applyFrameItem(item) {
        var symbol = Designer.editSymbol
        if (!symbol || !item)
            return
        History.beginMacro("Reset Frame")
        if (item.tileMode < 5) {
            History.modifySymbolFrame(symbol, KnownTemplates.photoFrame)
            var frame = symbol.frame
            if (frame) {
                var attributes = frame.attributeObject
                History.modifyItemAttribute(attributes, "frame", item.image)
                History.modifyItemAttribute(attributes, "maskFrame", item.mask)
                History.modifyItemAttribute(attributes, "borderLeft", item.left)
                History.modifyItemAttribute(attributes, "borderRight", item.right)
                History.modifyItemAttribute(attributes, "borderTop", item.top)
                History.modifyItemAttribute(attributes, "borderBottom", item.bottom)
                History.modifyItemAttribute(attributes, "tileMode", item.tileMode)
                History.modifyItemAttribute(attributes, "hue", item.hue)
                History.modifyItemAttribute(attributes, "saturation", item.saturation)
                History.modifyItemAttribute(attributes, "lightness", item.lightness)
                History.modifyItemAttribute(attributes, "opacity", item.opacity)
                History.modifyItemAttribute(attributes, "borderScale",
                                            frame.getDefaultBorderScale())
                History.modifyItemAttribute(attributes, "colour", item.colour)
                History.modifyItemAttribute(attributes, "sourceOrderUp", item.sourceOrderUp)
                History.modifyItemAttribute(frame, "margins", item.margins)
            }
        } else {
            History.modifySymbolFrame(symbol, KnownTemplates.maskFrame)
            var mask = symbol.frame
            if (mask) {
                var maskAttributes = mask.attributeObject
                History.modifyItemAttribute(maskAttributes, "image", item.image)
                History.modifyItemAttribute(maskAttributes, "opacity", item.opacity)
                History.modifyItemAttribute(maskAttributes, "mode", item.tileMode - 10)
                History.modifyItemAttribute(maskAttributes, "reverse", item.colour)
                History.modifyItemAttribute(mask, "margins", item.margins)
            }
        }
        History.endMacro()
    }

    function applyItem(item) {
        if (!item || !item.guid)
            return
        if (categorizeType === "Frame")
            applyFrameItem(item)
        else if (Designer.editSymbol)
            History.modifySymbolEffect(Designer.editSymbol, item.guid)
    }

    function collect(category) {
        var symbol = Designer.editSymbol
        if (!symbol || !category)
            return
        if (categorizeType === "Frame")
            Resource.collectFrame(symbol, "frameStyle", category.pkGuid())
        else
            Resource.collectEffectGroup(symbol.effect, "effectStyle", category.pkGuid())
    }

    ListView {
        id: categoryList
        objectName: "categoryList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bottomBar.top
        clip: true
        model: picker.listviewModel
        boundsBehavior: Flickable.StopAtBounds

        delegate: Column {
            id: categoryItem
            readonly property var category: modelData
            readonly property var subCategory: picker.firstSubCategory(modelData)
            readonly property var items: subCategory ? subCategory.items : []
            readonly property bool expanded: !!subCategory && subCategory.expand

            width: categoryList.width

            ZCollectStyleBar {
                width: parent.width
                height: picker.headerHeight
                title: (categoryItem.category ? categoryItem.category.name : "") + " ("
                       + categoryItem.items.length + ")"
                expand: categoryItem.expanded
                collectFunc: function() { picker.collect(categoryItem.category) }
                onClicked: {
                    if (categoryItem.subCategory)
                        categoryItem.subCategory.expand = !categoryItem.subCategory.expand
                }
            }

            Grid {
                columns: 2
                visible: categoryItem.expanded
                height: visible ? Math.ceil(categoryItem.items.length / 2) * picker.cellHeight : 0

                Repeater {
                    model: categoryItem.expanded ? categoryItem.items : []

                    Rectangle {
                        objectName: "pickerCell"
                        width: picker.cellWidth
                        height: picker.cellHeight
                        color: cellArea.pressed ? "#aaaaaa" : cellArea.containsMouse ? "#dddddd"
                                                                                     : "transparent"

                        Image {
                            anchors.centerIn: parent
                            anchors.verticalCenterOffset: -3 - 8
                            width: 112
                            height: 84
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            source: modelData.icon ? modelData.icon : ""
                        }
                        Text {
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 2
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: parent.width - 6
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            text: modelData.name ? modelData.name : ""
                            font.family: uiStyle.basicFontFamily
                            font.pixelSize: 12
                        }
                        MouseArea {
                            id: cellArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: picker.applyItem(modelData)
                            onDoubleClicked: picker.itemDoubleClicked(modelData)
                        }
                    }
                }
            }
        }
    }

    ZScrollBar {
        anchors.right: categoryList.right
        anchors.top: categoryList.top
        anchors.bottom: categoryList.bottom
        flickable: categoryList
    }

    Item {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 40

        Text {
            objectName: "manageLink"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "管理"
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
            font.underline: manageArea.containsMouse
            MouseArea {
                id: manageArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    picker.closeBubble()
                    managerDialog.openWithType(picker.categorizeType === "Frame"
                                               ? Resource.PT_PhotoFrame : Resource.PT_Effect)
                }
            }
        }
        Text {
            objectName: "moreLink"
            anchors.right: parent.right
            anchors.rightMargin: 12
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
                    picker.closeBubble()
                    zMainWindow.enterStoreByUse(picker.categorizeType === "Frame" ? "边框"
                                                                                   : "特效")
                }
            }
        }
    }
}

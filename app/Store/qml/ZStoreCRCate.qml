import QtQuick 2.5
import Zekra 1.0

// The filters of the search results: the sub-category (not for "全部" and "基础"), the use and
// the colour, one row each with "全部" first; a click on a value makes it the store's filter.
// The fold button under the rows hides or shows them.
Column {
    id: cate

    property bool folded: false

    readonly property var subTitles: {
        // Read again when the categories arrive.
        var titles = Store.cateTitles
        return ["全部"].concat(Store.getSubTitlesByTitle(storeUIManager.currentCateTitle))
    }
    readonly property var uses: ["全部"].concat(Store.cateUses)
    readonly property var colors: ["全部"].concat(Store.cateColors)
    // The colours of the "全部" block.
    readonly property var allColors: ["red", "green", "blue", "cyan", "yellow", "teal",
                                      "skyblue", "steelblue", "maroon"]

    spacing: 0

    // A filter row: the label cell and the values.
    component CateRow: Item {
        id: row
        property alias label: labelText.text
        default property alias values: valueFlow.data

        width: cate.width
        height: Math.max(storeUIManager.searchCateHeight, valueFlow.height + 11)

        Rectangle {
            id: labelCell
            x: 0
            y: 6
            width: 84
            height: 25
            color: "#E5E5E7"
            Text {
                id: labelText
                anchors.centerIn: parent
                color: "#333333"
                font.family: storeUIManager.basicFontFamily
                font.pixelSize: 14
            }
        }
        Flow {
            id: valueFlow
            anchors.left: labelCell.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            y: 6
            spacing: 16
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: "#DCDCDE"
        }
    }

    // A value of the sub-category or use row.
    component CateText: ZStoreMAText {
        property string value
        property bool current: false
        height: 25
        verticalAlignment: Text.AlignVCenter
        text: value
        normalColor: current ? "#a70000" : "#333333"
        font.bold: current
    }

    Column {
        width: parent.width
        visible: !cate.folded

        CateRow {
            objectName: "storeCateSubTitleRow"
            label: "子类"
            visible: storeUIManager.currentCateTitle !== "全部"
                     && storeUIManager.currentCateTitle !== "基础"

            Repeater {
                model: cate.subTitles
                delegate: CateText {
                    objectName: "storeSubTitleEntry"
                    value: modelData
                    current: storeUIManager.currentCateSubTitle === modelData
                    onClicked: storeUIManager.currentCateSubTitle = modelData
                }
            }
        }

        CateRow {
            objectName: "storeCateUseRow"
            label: "用途"

            Repeater {
                model: cate.uses
                delegate: CateText {
                    objectName: "storeUseEntry"
                    value: modelData
                    current: storeUIManager.currentCateUse === modelData
                    onClicked: storeUIManager.currentCateUse = modelData
                }
            }
        }

        CateRow {
            objectName: "storeCateColorRow"
            label: "颜色"

            Repeater {
                model: cate.colors
                delegate: Rectangle {
                    id: colorEntry
                    objectName: "storeColorEntry"
                    property string value: modelData
                    readonly property bool current: storeUIManager.currentCateColor === modelData
                    width: 25
                    height: 25
                    color: "transparent"
                    border.width: current ? 2 : (colorArea.containsMouse ? 1 : 0)
                    border.color: current ? "#a70000" : "#68686A"

                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 3
                        visible: colorEntry.value !== "全部"
                        color: colorEntry.value !== "全部" ? colorEntry.value : "transparent"
                    }
                    Grid {
                        anchors.centerIn: parent
                        visible: colorEntry.value === "全部"
                        columns: 3
                        spacing: 1
                        Repeater {
                            model: cate.allColors
                            delegate: Rectangle {
                                width: 5
                                height: 5
                                color: modelData
                            }
                        }
                    }
                    MouseArea {
                        id: colorArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: storeUIManager.currentCateColor = colorEntry.value
                    }
                }
            }
        }
    }

    Item {
        width: parent.width
        height: 22

        Image {
            objectName: "storeCateFold"
            anchors.centerIn: parent
            width: 40
            height: 16
            fillMode: Image.PreserveAspectFit
            source: cate.folded ? "qrc:/StoreImg/images/Store/unfold.png"
                                : "qrc:/StoreImg/images/Store/fold.png"
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: cate.folded = !cate.folded
            }
        }
    }
}

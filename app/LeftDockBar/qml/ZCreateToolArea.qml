import QtQuick 2.5
import Zekra 1.0
import "../../qml"

// The tools column at the left edge of the main window: the fixed tools (selection, pan,
// format brush, crop, cut out image, cut out shape, map editor, symbol merge) and, below a
// line, one creator button per sub-category of the visual templates, showing the
// sub-category's first item. Creator buttons past the column's height are reached with the
// wheel or with the arrows shown above and below them.
Rectangle {
    id: toolArea

    readonly property bool documentOpen: !Document.empty
    // The first item of every sub-category whose first item is visible, in library order.
    readonly property var creatorItems: {
        var templates = Resource.visualTemplates
        var result = []
        if (!templates)
            return result
        var subs = templates.subCategorize
        for (var i = 0; i < subs.length; ++i) {
            var items = subs[i].items
            if (items.length > 0 && items[0].visible)
                result.push(items[0])
        }
        return result
    }
    // The room below the fixed tools and their line. When the creator buttons pass it, arrows
    // above and below them show that they scroll, and scroll them by mouse.
    readonly property real creatorRoom: height - fixedTools.height - 1
    readonly property real arrowHeight: 16
    readonly property bool creatorsOverflow: creatorGrid.height > creatorRoom
    // The crop tool, switched on by its button; null until it is made.
    readonly property alias clipper: clipperLoader.item

    implicitWidth: 102
    color: uiStyle.backgroundColor

    // Makes the creator of a template the page view's tool; a template without creator
    // leaves the current tool as it is. The creator's own hint, shown when it is installed,
    // follows the "create" message.
    function useCreator(item) {
        var creator = Resource.queryTemplateCreator(item.guid)
        if (!creator)
            return
        Logger.showInfo("创建" + item.name)
        Explorer.currentTool = creator
    }

    // The crop tool shows nothing until it is switched on: it is made once the window has
    // drawn its first frame, or when its button is clicked before that.
    ZAfterFirstFrame {
        id: clipperWatch
    }

    Loader {
        id: clipperLoader
        active: clipperWatch.ready
        sourceComponent: Component {
            ZRectangleClipper { }
        }
    }

    // The merge tool's modes, in the order of SymbolMerge.Mode; the current one is marked.
    ZBubble {
        id: mergeModeBubble
        objectName: "mergeModeBubble"
        parentItem: symbolMergeButton
        popupByItem: symbolMergeButton
        width: 150
        height: mergeModeColumn.height + 2

        readonly property string framePictures: "qrc:/LeftDockBar/images/LeftDockBar/"
        readonly property var modes: [
            { "text": "居中型边框", "icon": framePictures + "photoCenter.png" },
            { "text": "拉伸型边框", "icon": framePictures + "photoStretch.png" },
            { "text": "邮票型边框", "icon": framePictures + "photoRepeat.png" },
            { "text": "照片蒙版", "icon": "" },
            { "text": "蒙版边框", "icon": framePictures + "maskFrame.png" },
            { "text": "纹理贴图", "icon": "" },
            { "text": "曲线变形", "icon": "" },
            { "text": "曲线排列", "icon": "" },
            { "text": "曲线重复变形", "icon": "" }
        ]

        // Its rows are made once the window has drawn its first frame, or when it opens.
        ZAfterFirstFrame {
            id: modesWatch
            needed: mergeModeBubble.visible
        }

        Rectangle {
            anchors.fill: parent
            color: "#f7f7f7"
            border.color: "black"

            Column {
                id: mergeModeColumn
                x: 1
                y: 1
                Repeater {
                    model: modesWatch.ready ? mergeModeBubble.modes : []
                    Rectangle {
                        objectName: "mergeMode" + index
                        width: mergeModeBubble.width - 2
                        height: 28
                        color: modeArea.containsMouse ? "#d0d0d0"
                                                      : SymbolMerge.mode === index ? "#e4e4e4"
                                                                                   : "transparent"

                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 4
                            width: 20
                            height: 20
                            source: modelData.icon
                            visible: modelData.icon !== ""
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 30
                            text: modelData.text
                            font.family: uiStyle.basicFontFamily
                            font.pixelSize: 12
                            font.bold: SymbolMerge.mode === index
                        }
                        MouseArea {
                            id: modeArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: {
                                mergeModeBubble.dismissPopup()
                                SymbolMerge.mode = index
                                SymbolMerge.isUsing = true
                            }
                        }
                    }
                }
            }
        }
    }

    Column {
        anchors.fill: parent
        anchors.rightMargin: 1

        Grid {
            id: fixedTools
            columns: 2

            ZLeftBarButton {
                objectName: "selectTool"
                enabled: toolArea.documentOpen
                icon: "qrc:/LeftDockBar/images/LeftDockBar/select.png"
                tooltip: "选择工具"
                isUsing: Selector.isUsing
                onClicked: Selector.isUsing = true
            }
            ZLeftBarButton {
                objectName: "panTool"
                enabled: toolArea.documentOpen
                icon: "qrc:/LeftDockBar/images/LeftDockBar/pan.png"
                tooltip: "平移工具"
                isUsing: Pan.isUsing
                onClicked: Pan.isUsing = true
            }
            ZLeftBarButton {
                objectName: "formatBrushTool"
                enabled: toolArea.documentOpen && Designer.symbolSelection.length === 1
                icon: "qrc:/LeftDockBar/images/LeftDockBar/formatBrush.png"
                tooltip: "格式刷 Ctrl+Shift+C/V"
                isUsing: FormatBrush.isUsing
                onClicked: FormatBrush.isUsing = true
            }
            ZLeftBarButton {
                objectName: "clipperTool"
                enabled: toolArea.documentOpen
                icon: "qrc:/LeftDockBar/images/LeftDockBar/clipper.png"
                tooltip: "裁剪工具"
                isUsing: !!clipperLoader.item && clipperLoader.item.isUsing
                onClicked: {
                    clipperWatch.needed = true
                    clipperLoader.item.isUsing = true
                }
            }
            // The cut-out tools share one tool each between their image and shape modes; a
            // tool without the mode switch counts as being in the mode its button asks for.
            ZLeftBarButton {
                objectName: "mattingPixelTool"
                enabled: toolArea.documentOpen
                icon: "qrc:/LeftDockBar/images/LeftDockBar/mattingPixel.png"
                tooltip: "抠图"
                isUsing: SmartMattingPixel.isUsing && SmartMattingPixel.grabCut !== false
                onClicked: {
                    SmartMattingPixel.isUsing = true
                    if (SmartMattingPixel.grabCut !== undefined)
                        SmartMattingPixel.grabCut = true
                }
            }
            ZLeftBarButton {
                objectName: "smartShapeTool"
                enabled: toolArea.documentOpen
                icon: "qrc:/LeftDockBar/images/LeftDockBar/smartShapeCreatorTH.png"
                tooltip: "抠形状"
                isUsing: SmartShapeCreator.isUsing && SmartShapeCreator.grabCut !== true
                onClicked: {
                    SmartShapeCreator.isUsing = true
                    if (SmartShapeCreator.grabCut !== undefined)
                        SmartShapeCreator.grabCut = false
                }
            }
            // Pans and zooms the map of the map sheet being edited.
            ZLeftBarButton {
                objectName: "mapEditorTool"
                enabled: toolArea.documentOpen && Designer.isInMap
                icon: "qrc:/LeftDockBar/images/LeftDockBar/mapEditor.png"
                tooltip: qsTr("Map editor")
                isUsing: MapEditor.isUsing
                onClicked: MapEditor.isUsing = true
            }
            // Drags one symbol onto another; the bubble beside the button chooses how the two
            // are merged.
            ZLeftBarButton {
                id: symbolMergeButton
                objectName: "symbolMergeTool"
                enabled: toolArea.documentOpen
                icon: "qrc:/LeftDockBar/images/LeftDockBar/symbolMerge.png"
                tooltip: "符号合并"
                isUsing: SymbolMerge.isUsing
                onClicked: {
                    SymbolMerge.isUsing = true
                    mergeModeBubble.show(symbolMergeButton.width, 0)
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: uiStyle.splitterColor
        }

        ZCreatorScrollArrow {
            id: scrollUpArrow
            objectName: "creatorScrollUp"
            up: true
            flickable: creatorFlick
            width: parent.width
            height: toolArea.creatorsOverflow ? toolArea.arrowHeight : 0
            visible: toolArea.creatorsOverflow
        }

        Flickable {
            id: creatorFlick
            width: parent.width
            height: toolArea.creatorRoom - scrollUpArrow.height - scrollDownArrow.height
            clip: true
            contentWidth: width
            contentHeight: creatorGrid.height
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds

            Grid {
                id: creatorGrid
                columns: 2

                Repeater {
                    id: creatorRepeater
                    objectName: "creatorButtons"
                    model: toolArea.creatorItems
                    ZLeftBarButton {
                        objectName: "creator_" + modelData.guid
                        enabled: toolArea.documentOpen
                        icon: modelData.icon
                        tooltip: modelData.name
                        isUsing: !!Explorer.creator && Explorer.creator.guidTemplate === modelData.guid
                        onClicked: toolArea.useCreator(modelData)
                    }
                }
            }
        }

        ZCreatorScrollArrow {
            id: scrollDownArrow
            objectName: "creatorScrollDown"
            up: false
            flickable: creatorFlick
            width: parent.width
            height: toolArea.creatorsOverflow ? toolArea.arrowHeight : 0
            visible: toolArea.creatorsOverflow
        }
    }

    // The wheel scrolls the creator buttons by a row a step, whenever they pass the column's
    // height; presses and hovering go on to the buttons.
    MouseArea {
        objectName: "creatorWheelArea"
        y: creatorFlick.y
        width: creatorFlick.width
        height: creatorFlick.height
        acceptedButtons: Qt.NoButton
        onWheel: CommonFunc.flickableWheel(wheel, creatorFlick, 50)
    }

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: uiStyle.splitterColor
    }
}

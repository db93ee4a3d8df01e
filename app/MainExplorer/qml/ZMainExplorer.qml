import QtQml 2.2
import QtQuick 2.5
import Zekra 1.0

// The page view frame: the core's page view with the chequerboard behind the page and, over
// it, the reference layer (rulers, guides, grid) with the ruler unit corner, the floating
// layout toolbar, and the stage grid that takes the page view's place while it is open. The
// page view and the reference layer register themselves with the core as "zExplorer" and
// "explorerRef" once they are in place.
Item {
    id: frame

    // The page view is the singleton "Explorer", which C++ makes (ZekraApp makes it before its
    // window): the QML engine gives a singleton object a QML context of its own, and a view made
    // here would already have one. The frame puts the view in place once it is complete.
    readonly property ZExplorer explorer: Explorer
    readonly property alias reference: explorerRef

    clip: true

    Component.onCompleted: {
        var view = frame.explorer
        view.objectName = "zExplorer"
        view.parent = frame
        view.anchors.fill = frame
        view.visible = Qt.binding(function() { return !uiManager.stageGridViewOpen })
        Zekra.registerContextProperty("zExplorer", view)
    }

    // The chequerboard behind a transparent page, framed one pixel outside the page.
    Rectangle {
        parent: frame.explorer
        z: -1
        x: frame.explorer ? frame.explorer.pageOffsetX - 1 : 0
        y: frame.explorer ? frame.explorer.pageOffsetY - 1 : 0
        width: frame.explorer ? frame.explorer.pageWidth + 2 : 0
        height: frame.explorer ? frame.explorer.pageHeight + 2 : 0
        color: "transparent"
        border.color: Qt.rgba(0, 0, 0, Designer.designPage === Designer.currentStage ? 1 : 0.5)
        Image {
            x: 1
            y: 1
            width: parent.width - 2
            height: parent.height - 2
            source: "qrc:/images/transparent.png"
            fillMode: Image.Tile
        }
    }

    ZExplorerReferece {
        id: explorerRef
        objectName: "explorerRef"
        anchors.fill: parent
        z: 1
        visible: !!frame.explorer && frame.explorer.isDesignMode && !uiManager.stageGridViewOpen
        visibleRuler: false
        visibleGrid: false
        lockRuler: false
        Component.onCompleted: Zekra.registerContextProperty("explorerRef", explorerRef)

        // The ruler unit corner: shows the unit of the rulers and opens the unit menu.
        Rectangle {
            id: unitCorner
            objectName: "unitCorner"
            width: 20
            height: 20
            visible: explorerRef.visibleRuler
            color: unitArea.pressed ? "darkgrey" : unitArea.containsMouse ? "grey" : "transparent"
            border.color: "lightgrey"

            property var unitSelector: null

            Text {
                anchors.centerIn: parent
                text: ["px", "in", "cm", "mm"][uiStyle.currentMeasurement] || ""
                font.pixelSize: 10
            }

            MouseArea {
                id: unitArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    if (!unitCorner.unitSelector) {
                        var component = Qt.createComponent(
                                    "qrc:/MainExplorer/qml/ZMeasureUnitSelector.qml")
                        unitCorner.unitSelector = component.createObject(unitCorner, {
                            parentItem: unitCorner,
                            popupByItem: unitCorner
                        })
                        if (!unitCorner.unitSelector) {
                            console.warn(component.errorString())
                            return
                        }
                    }
                    unitCorner.unitSelector.show(unitCorner.width, unitCorner.height)
                }
            }
        }
    }

    // The stage grid, over the frame while it is open (the page view and the reference layer
    // are hidden then). It opens with the stage being edited selected; the stage selection
    // goes when it closes, and a document opened or closed meanwhile closes it.
    Loader {
        id: stageGrid
        objectName: "stageGridLoader"
        anchors.fill: parent
        z: 3
        active: uiManager.stageGridViewOpen && !Document.empty
        source: "qrc:/MainExplorer/qml/ZStageGridView.qml"
    }
    Connections {
        target: uiManager
        function onStageGridViewOpenChanged() {
            if (uiManager.stageGridViewOpen) {
                if (Designer.currentStage)
                    Designer.select(Designer.currentStage, true)
            } else if (Designer.selectionType === "Stage") {
                Designer.unselectAll()
            }
        }
    }
    Connections {
        target: Document
        function onDocumentChanged() { uiManager.stageGridViewOpen = false }
    }

    // The layout toolbar, centred at the top edge while symbols are selected with the
    // selection tool. It moves to the bottom edge while the selection's box with its handles
    // reaches under it at the top, and comes back once the top is free again.
    ZLiteToolbar {
        id: liteToolbar
        objectName: "liteToolbar"
        anchors.horizontalCenter: parent.horizontalCenter
        y: atBottom ? frame.height - height + 1 : -1
        z: 2
        visible: Designer.symbolSelection.length > 0 && Selector.isUsing

        property bool atBottom: false
        // Room around a selected symbol's box for its handles (corner, side and rotation).
        readonly property real handleRoom: 24

        // The box of the selected symbols in the frame, grown by the handles' room; null
        // without selection.
        function selectionBox() {
            var selection = Designer.symbolSelection
            var box = null
            for (var i = 0; i < selection.length; ++i) {
                var visual = selection[i].visual
                if (!visual || !visual.editorRect)
                    continue
                var r = visual.editorRect
                var m = visual.mapToItem(frame, r.x, r.y, r.width, r.height)
                if (!m || !isFinite(m.x) || !isFinite(m.y))
                    continue
                if (!box) {
                    box = { left: m.x, top: m.y, right: m.x + m.width, bottom: m.y + m.height }
                } else {
                    box.left = Math.min(box.left, m.x)
                    box.top = Math.min(box.top, m.y)
                    box.right = Math.max(box.right, m.x + m.width)
                    box.bottom = Math.max(box.bottom, m.y + m.height)
                }
            }
            if (box) {
                box.left -= handleRoom
                box.top -= handleRoom
                box.right += handleRoom
                box.bottom += handleRoom
            }
            return box
        }

        function overlaps(box, top) {
            var left = (frame.width - width) / 2
            return box.left < left + width && box.right > left && box.top < top + height
                   && box.bottom > top
        }

        function place() {
            if (!visible) {
                atBottom = false
                return
            }
            var box = selectionBox()
            if (!box) {
                atBottom = false
                return
            }
            // The bottom only while it is free itself; otherwise the top stays.
            atBottom = overlaps(box, -1) && !overlaps(box, frame.height - height + 1)
        }

        onVisibleChanged: place()
        Connections {
            target: Designer
            function onSymbolSelectionChanged() { liteToolbar.place() }
        }
        Connections {
            target: frame.explorer
            function onViewPositionChanged() { liteToolbar.place() }
        }
        // Moves, turns, resizes and undo steps change the box without a signal of the
        // selection: each selected symbol's place, turn and box are watched while the toolbar
        // shows.
        Instantiator {
            model: liteToolbar.visible ? Designer.symbolSelection : []
            delegate: QtObject {
                readonly property var box: [modelData.x, modelData.y, modelData.rotationZ,
                                            modelData.bbx,
                                            modelData.visual ? modelData.visual.editorRect : 0]
                onBoxChanged: liteToolbar.place()
            }
        }
    }
}

import QtQuick 2.5
import Zekra 1.0

// The stage grid: every stage of the document as a tile with a picture of what it holds now
// and its name, the main stage first, then the stages in their order. A click selects a stage
// (Ctrl adds or removes it), a double click edits it in the page view and closes the grid, and
// dragging stages onto another tile moves them before or after it (by the half it is dropped
// on); the main stage stays first. The bar above adds a stage after the selected ones and
// removes the selected stages.
Rectangle {
    id: gridView
    objectName: "stageGridView"

    color: "#b2b2b2"

    readonly property var stages: Document.allStages
    // The selected stages that the document holds. The designer keeps a stage in its selection
    // after the stage left the document (removed, or its adding undone) and says nothing of it:
    // such a stage has no tile and cannot be removed again, so it does not count.
    readonly property var selectedStages: {
        var selected = Designer.stageSelection
        var list = []
        for (var i = 0; i < selected.length; ++i) {
            if (selected[i] && stages.indexOf(selected[i]) >= 0)
                list.push(selected[i])
        }
        return list
    }
    // The selected stages that can be removed: all but the main stage.
    readonly property var removableStages: {
        var list = []
        for (var i = 0; i < selectedStages.length; ++i) {
            if (!selectedStages[i].isMainStage)
                list.push(selectedStages[i])
        }
        return list
    }

    // The drag under way: the tile it began on, the tile under the pointer and whether the
    // stages go after that tile (else before it).
    property Item dragSource: null
    property Item dropTile: null
    property bool dropAfter: false
    // The pointer during the drag, in this item's coordinates.
    property point dragPoint

    // Follows the pointer at point (in this item's coordinates) during a drag: the proxy, the
    // tile under it and its half.
    function dragTo(point) {
        dragPoint = point
        dragProxy.x = point.x + 8
        dragProxy.y = point.y + 8
        var over = tileAt(gridView, point.x, point.y)
        dropTile = over
        if (over)
            dropAfter = gridView.mapToItem(over, point.x, point.y).x > over.width / 2
    }

    function isSelected(stage) {
        return selectedStages.indexOf(stage) >= 0
    }

    // Adds a stage with the default background after the last selected stage (after the main
    // stage when it is selected; after the stage being edited when nothing is selected), as
    // one step, and selects it.
    function addStage() {
        var list = Document.stages
        var index = -1
        for (var i = 0; i < selectedStages.length; ++i) {
            var stage = selectedStages[i]
            index = Math.max(index, stage.isMainStage ? 0 : list.indexOf(stage) + 1)
        }
        if (index < 0) {
            var current = Designer.currentStage
            index = !current || current.isMainStage ? 0 : list.indexOf(current) + 1
        }
        var added = History.newStageByTemplate(index)
        if (added)
            Designer.select(added, true)
    }

    // Removes the selected stages but the main stage, as one step; the removed stages leave
    // the selection with them.
    function removeStages() {
        var removing = removableStages
        if (removing.length === 0)
            return
        History.removeStages(removing)
        Designer.unselectAll()
    }

    // Moves the selected stages (but the main stage) before or after the stage of tile.
    function dropOn(tile, after) {
        var moving = removableStages
        var list = Document.stages
        if (!tile || moving.length === 0 || list.length === 0)
            return
        var target = tile.stage
        if (target.isMainStage) {
            // Nothing goes before the main stage: after it is before the first stage.
            target = list[0]
            after = false
        }
        if (after) {
            History.moveStage(moving, target, true)
            return
        }
        var index = list.indexOf(target)
        if (index > 0)
            History.moveStage(moving, list[index - 1], true)
        else
            History.moveStage(moving, target, false)
    }

    // The tile under point (in the coordinates of item), or null.
    function tileAt(item, x, y) {
        var p = item.mapToItem(tiles, x, y)
        var child = tiles.childAt(p.x, p.y)
        return child && child.objectName === "stageTile" ? child : null
    }

    Rectangle {
        id: bar
        objectName: "stageGridBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 40
        color: uiStyle.backgroundColor

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            ZStageGridButton {
                objectName: "newStageButton"
                text: qsTr("新建页面")
                onClicked: gridView.addStage()
            }
            ZStageGridButton {
                objectName: "removeStageButton"
                text: qsTr("删除页面")
                enabled: gridView.removableStages.length > 0
                onClicked: gridView.removeStages()
            }
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("共 %1 页").arg(gridView.stages.length)
            color: "#555555"
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: uiStyle.splitterColor
        }
    }

    ZFlickable {
        id: scroller
        objectName: "stageGridScroller"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: tiles.height + 2 * tiles.y

        Flow {
            id: tiles
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: 16

            Repeater {
                model: gridView.stages

                Item {
                    id: tile
                    objectName: "stageTile"

                    readonly property var stage: modelData
                    readonly property bool selected: gridView.isSelected(stage)

                    width: 196
                    height: 176

                    Rectangle {
                        id: frame
                        x: 4
                        y: 4
                        width: 188
                        height: 132
                        color: tile.selected ? "#2f6fc0" : "#8d8d8d"

                        Rectangle {
                            id: picture
                            anchors.fill: parent
                            anchors.margins: tile.selected ? 3 : 1
                            color: "#e6e6e6"

                            // Pictures are taken only for the tiles in view.
                            ZStageThumbnail {
                                objectName: "stageThumbnail"
                                anchors.fill: parent
                                anchors.margins: 4
                                stage: tile.stage
                                visible: tiles.y + tile.y + tile.height > scroller.contentY
                                         && tiles.y + tile.y < scroller.contentY + scroller.height
                            }
                        }
                    }
                    Text {
                        objectName: "stageName"
                        anchors.top: frame.bottom
                        anchors.topMargin: 6
                        anchors.horizontalCenter: frame.horizontalCenter
                        width: frame.width
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideMiddle
                        text: (index + 1) + "  " + (tile.stage ? tile.stage.name : "")
                        color: tile.selected ? "#1f4f90" : "black"
                        font.family: uiStyle.basicFontFamily
                        font.pixelSize: uiStyle.basicFontSize
                        font.bold: tile.stage === Designer.currentStage
                    }
                    // Where the dragged stages go: a bar at the left or the right edge.
                    Rectangle {
                        visible: gridView.dropTile === tile
                        x: gridView.dropAfter ? tile.width - 2 : -6
                        y: frame.y
                        width: 4
                        height: frame.height
                        color: "#2f6fc0"
                    }

                    MouseArea {
                        id: area
                        anchors.fill: parent
                        preventStealing: true

                        property point pressPoint
                        // A press on a selected tile keeps the selection for a drag; a release
                        // without a drag then selects the tile alone.
                        property bool selectOnRelease: false

                        onPressed: {
                            pressPoint = Qt.point(mouse.x, mouse.y)
                            selectOnRelease = false
                            if (mouse.modifiers & Qt.ControlModifier) {
                                if (tile.selected)
                                    Designer.unselect(tile.stage)
                                else
                                    Designer.select(tile.stage, false)
                            } else if (!tile.selected) {
                                Designer.select(tile.stage, true)
                            } else {
                                selectOnRelease = true
                            }
                        }
                        onPositionChanged: {
                            if (!gridView.dragSource) {
                                var far = Math.abs(mouse.x - pressPoint.x) > 6
                                          || Math.abs(mouse.y - pressPoint.y) > 6
                                if (!far || tile.stage.isMainStage || !tile.selected
                                        || (mouse.modifiers & Qt.ControlModifier))
                                    return
                                gridView.dragSource = tile
                                selectOnRelease = false
                            }
                            gridView.dragTo(mapToItem(gridView, mouse.x, mouse.y))
                        }
                        onReleased: {
                            if (gridView.dragSource) {
                                var target = gridView.dropTile
                                var after = gridView.dropAfter
                                gridView.dragSource = null
                                gridView.dropTile = null
                                gridView.dropOn(target, after)
                            } else if (selectOnRelease) {
                                Designer.select(tile.stage, true)
                            }
                        }
                        onCanceled: {
                            gridView.dragSource = null
                            gridView.dropTile = null
                        }
                        onDoubleClicked: {
                            Designer.currentStage = tile.stage
                            uiManager.stageGridViewOpen = false
                        }
                    }
                }
            }
        }
    }

    // The wheel scrolls the tiles by a third of a row a step.
    MouseArea {
        anchors.fill: scroller
        acceptedButtons: Qt.NoButton
        onWheel: CommonFunc.flickableWheel(wheel, scroller, 64)
    }

    // A drag held near the top or the bottom edge of the tiles scrolls them.
    Timer {
        readonly property real edge: 30
        readonly property int direction: {
            if (!gridView.dragSource)
                return 0
            if (gridView.dragPoint.y < scroller.y + edge)
                return -1
            if (gridView.dragPoint.y > scroller.y + scroller.height - edge)
                return 1
            return 0
        }
        interval: 30
        repeat: true
        running: direction !== 0
        onTriggered: {
            var limit = Math.max(0, scroller.contentHeight - scroller.height)
            scroller.contentY = Math.min(limit, Math.max(0, scroller.contentY + 12 * direction))
            gridView.dragTo(gridView.dragPoint)
        }
    }

    ZScrollBar {
        flickable: scroller
        anchors.top: scroller.top
        anchors.bottom: scroller.bottom
        anchors.right: parent.right
        anchors.rightMargin: 2
    }

    // Follows the pointer while stages are dragged: how many go.
    Rectangle {
        id: dragProxy
        objectName: "stageDragProxy"
        visible: !!gridView.dragSource
        width: 64
        height: 44
        radius: 3
        color: "#2f6fc0"
        opacity: 0.8
        Text {
            anchors.centerIn: parent
            text: qsTr("%1 页").arg(gridView.removableStages.length)
            color: "white"
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
        }
    }
}

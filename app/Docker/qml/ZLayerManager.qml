import QtQuick 2.5
import QtQuick.Window 2.2
import Zekra 1.0

// The layer list of the right dock: the design page's symbols in their stacking order (top
// layer first), groups expandable to their members. Selection, visibility, lock and flag
// colours are written to the symbols directly; renaming, reordering and blenders go through
// the undo history. The visibility and lock switches start a sweep: moving over further rows
// with the button held gives them the same new state.
FocusScope {
    id: manager
    objectName: "layerManager"

    readonly property int rowHeight: 20
    // The rows: the design page's symbols, with the members of expanded groups; they follow
    // the page while the manager is visible.
    ZLayerListModel {
        id: layerModel
        page: Designer.designPage
        active: manager.visible
        rowHeight: manager.rowHeight
    }
    // The top-level symbols shown, topmost first.
    readonly property var symbols: layerModel.symbols

    property int lastClickSymbolIdx: -1
    property int dragingToIdx: -1
    property bool isDraging: false
    property bool __canDrag: false
    property bool pressedForLocked: false
    property bool pressedForVisible: false
    property bool pressedSymbolLocked: false
    property bool pressedSymbolVisible: false
    // Results of the last row lookup (selectSymbolByMouse).
    property var __currentSymbol: null
    property var __currentSubSymbol: null

    // The symbol a Control press selected, or the one it will deselect at the release.
    property var __waitingSelect: null
    property var __waitingUnselect: null
    // Whether the release of the press under way ended a drag, a sweep or a right click, so
    // that its click selects nothing. A click whose press went to a name field reaches the
    // list without press or release and selects.
    property bool __clickTaken: false
    // The last pointer height in the view during a drag, and the auto-scroll direction.
    property real __dragViewY: 0
    property int __scrollDirection: 0
    property var __blenderMenu: null

    // A group page's blender: "[name]", "[不混合]" without one; underlined while hovered, bold
    // while pressed.
    component BlenderLabel: Text {
        property var page: null
        signal clicked()
        text: "[" + (page && page.blenderName !== "" ? page.blenderName : "不混合") + "]"
        color: "#333333"
        font.family: uiStyle.basicFontFamily
        font.pixelSize: 14
        font.underline: labelArea.containsMouse
        font.bold: labelArea.pressed
        MouseArea {
            id: labelArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: parent.clicked()
        }
    }

    readonly property bool groupBlenderShown: Designer.designPage !== null
                                              && !Designer.designPage.isStage
                                              && Designer.selectionType !== "Symbol"

    function isValidRow(idx) {
        return idx >= 0 && idx < symbols.length
    }

    // The row under height y of the list (ZLayerListModel.rowAt): its index, with the symbol
    // and member rows kept as the current symbol and member.
    function selectSymbolByMouse(y) {
        var hit = layerModel.rowAt(y)
        __currentSymbol = hit.symbol
        __currentSubSymbol = hit.member
        return hit.index
    }

    // Selects the rows from the last clicked one to idx (both included) whose symbols lie on
    // the design page; with no last clicked row only idx, which becomes the last clicked.
    function selectRange(idx) {
        if (!layerModel.anySelected())
            lastClickSymbolIdx = -1
        Designer.unselectAll()
        if (lastClickSymbolIdx < 0 || lastClickSymbolIdx >= symbols.length) {
            symbols[idx].selected = true
            lastClickSymbolIdx = idx
            return
        }
        var from = Math.min(lastClickSymbolIdx, idx)
        var to = Math.max(lastClickSymbolIdx, idx)
        for (var i = from; i <= to; ++i) {
            if (symbols[i].page === Designer.designPage)
                symbols[i].selected = true
        }
    }

    function pressList(mouse) {
        isDraging = false
        __clickTaken = false
        if (pressedForLocked || pressedForVisible)
            return
        var idx = selectSymbolByMouse(mouse.y)
        if (__currentSymbol && __currentSymbol.locked)
            return
        if (!isValidRow(idx))
            return
        var symbol = symbols[idx]
        __canDrag = true
        if (mouse.modifiers & Qt.ControlModifier) {
            __waitingSelect = null
            __waitingUnselect = null
            if (!symbol.selected) {
                symbol.selected = true
                __waitingSelect = symbol
            } else {
                __waitingUnselect = symbol
            }
            lastClickSymbolIdx = idx
        } else if (mouse.modifiers & Qt.ShiftModifier) {
            selectRange(idx)
        } else if (!symbol.selected) {
            Designer.unselectAll()
            symbol.selected = true
        }
    }

    // Gives the symbol under height y the new state of the sweep under way.
    function sweepAt(y) {
        var idx = selectSymbolByMouse(y)
        if (!isValidRow(idx))
            return
        var symbol = symbols[idx]
        if (symbol.page !== Designer.designPage)
            return
        if (pressedForLocked) {
            symbol.locked = !pressedSymbolLocked
        } else {
            symbol.visibleVs = !pressedSymbolVisible
            if (symbol.selected)
                symbol.selected = false
        }
    }

    function moveList(mouse) {
        if (pressedForLocked || pressedForVisible) {
            sweepAt(mouse.y)
            return
        }
        if (!__canDrag || symbols.length <= 1)
            return
        dragingToIdx = layerModel.dropTargetAt(mouse.y)
        isDraging = true
        __dragViewY = mouse.y + rowsColumn.y - flick.contentY
        var view = flick.height
        if (flick.contentHeight > view && __dragViewY > view - 20)
            __scrollDirection = 1
        else if (flick.contentHeight > view && __dragViewY < 20)
            __scrollDirection = -1
        else
            __scrollDirection = 0
        if (__scrollDirection !== 0)
            scrollTimer.start()
        else
            scrollTimer.stop()
    }

    function autoScroll() {
        if (!isDraging) {
            scrollTimer.stop()
            return
        }
        var last = flick.contentHeight - flick.height
        if (__scrollDirection > 0 && flick.contentY < last)
            flick.contentY = Math.min(last, flick.contentY + 20)
        else if (__scrollDirection < 0 && flick.contentY > 10)
            flick.contentY = Math.max(0, flick.contentY - 20)
        dragingToIdx = layerModel.dropTargetAt(__dragViewY + flick.contentY - rowsColumn.y)
    }

    function clearClickTaken() {
        __clickTaken = false
    }

    function endSweep() {
        pressedForLocked = false
        pressedForVisible = false
    }

    function releaseList(mouse) {
        manager.forceActiveFocus()
        var dragged = isDraging
        isDraging = false
        scrollTimer.stop()
        if (mouse.button === Qt.RightButton) {
            __clickTaken = true
            dragingToIdx = -1
            __canDrag = false
            endSweep()
            zMainWindow.openContextMenu()
            return
        }
        if (dragged && dragingToIdx >= -1 && dragingToIdx < symbols.length) {
            var target = dragingToIdx >= 0 ? symbols[dragingToIdx] : null
            dragingToIdx = -1
            __canDrag = false
            __clickTaken = true
            History.moveSymbols(Designer.designPage, Designer.symbolSelection, target)
            return
        }
        dragingToIdx = -1
        __canDrag = false
        if (pressedForLocked || pressedForVisible) {
            endSweep()
            __clickTaken = true
        }
    }

    // The selection a click leaves: the row's symbol alone, or with Control toggled in the
    // selection, or with Shift the range from the last clicked row.
    function clickList(mouse) {
        var idx = selectSymbolByMouse(mouse.y)
        if (__currentSymbol && __currentSymbol.locked)
            return
        var valid = isValidRow(idx)
        if (mouse.modifiers & Qt.ControlModifier) {
            if (!valid)
                return
            var symbol = symbols[idx]
            if (__waitingUnselect === symbol)
                symbol.selected = false
            else if (__waitingSelect)
                __waitingSelect.selected = true
            else
                symbol.selected = true
            __waitingSelect = null
            __waitingUnselect = null
        } else if (mouse.modifiers & Qt.ShiftModifier) {
            if (valid)
                selectRange(idx)
        } else if (idx === -2) {
            selectMember(__currentSymbol, __currentSubSymbol)
        } else {
            Designer.unselectAll()
            if (valid) {
                symbols[idx].selected = true
                lastClickSymbolIdx = idx
            }
        }
    }

    // A click on a member row selects the member as the page would: the group's page becomes
    // the design page (a symbol is selected only on the design page), then the member alone is
    // selected. Nothing happens for a locked group or member.
    function selectMember(group, member) {
        if (!group || !member || group.locked || member.locked || !layerModel.isGroup(group))
            return
        if (Designer.designPage !== group.visual)
            Designer.designPage = group.visual
        Designer.unselectAll()
        member.selected = true
    }

    function doubleClickList(mouse) {
        if (pressedForLocked || pressedForVisible)
            return
        var idx = selectSymbolByMouse(mouse.y)
        Designer.unselectAll()
        if (isValidRow(idx)) {
            var symbol = symbols[idx]
            if (!symbol.locked) {
                Designer.editSymbol = symbol
                Designer.enterEdit()
            }
        } else if (idx === -2 && !__currentSymbol.locked && layerModel.isGroup(__currentSymbol)) {
            Designer.designPage = __currentSymbol.visual
        }
    }

    // Switch presses start a sweep. A selected symbol's switch changes every selected symbol
    // of the list, else only its own.
    function pressVisibleSwitch(symbol) {
        pressedForVisible = true
        pressedSymbolVisible = symbol.visibleVs
        if (symbol.selected) {
            var selected = layerModel.selectedSymbols()
            for (var k = 0; k < selected.length; ++k) {
                selected[k].visibleVs = !pressedSymbolVisible
                selected[k].selected = false
            }
        } else {
            symbol.visibleVs = !symbol.visibleVs
            symbol.selected = false
        }
    }

    function pressLockSwitch(symbol) {
        pressedForLocked = true
        pressedSymbolLocked = symbol.locked
        if (symbol.selected) {
            var selected = layerModel.selectedSymbols()
            for (var i = 0; i < selected.length; ++i)
                selected[i].locked = !pressedSymbolLocked
        } else {
            symbol.locked = !symbol.locked
        }
    }

    function rename(symbol, text) {
        var name = String(text).substring(0, 15)
        if (symbol && name !== symbol.name)
            History.modifyItemAttribute(symbol, "name", name)
    }

    function leaveGroup() {
        Designer.unselectAll()
        var sequence = Designer.designSequence
        var idx = sequence.indexOf(Designer.designPage)
        if (idx > 0)
            Designer.designPage = sequence[idx - 1]
    }

    // Scrolls the list so that the single selected symbol's row shows.
    function keepSelectionInView() {
        if (isDraging)
            return
        var selection = Designer.symbolSelection
        if (selection.length !== 1)
            return
        var idx = symbols.indexOf(selection[0])
        if (idx < 0)
            return
        var top = rowsColumn.y + layerModel.rowTop(idx)
        var last = Math.max(0, flick.contentHeight - flick.height)
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top - 2 * rowHeight)
        else if (top + rowHeight > flick.contentY + flick.height)
            flick.contentY = Math.min(last, top + rowHeight - flick.height)
    }

    function closeBlenderMenu() {
        if (__blenderMenu) {
            __blenderMenu.dismissPopup()
            __blenderMenu.destroy()
            __blenderMenu = null
        }
    }

    function createBlenderMenu(opener, properties) {
        closeBlenderMenu()
        var component = Qt.createComponent("qrc:/Docker/qml/ZCategorizeMenu.qml")
        if (component.status !== Component.Ready) {
            console.warn("Cannot load the blender menu: " + component.errorString())
            return null
        }
        properties.categorize = Resource.blenderTemplates
        var menu = component.createObject(opener, properties)
        if (!menu)
            return null
        menu.parentItem = opener
        menu.popupByItem = opener
        __blenderMenu = menu
        return menu
    }

    // The blender menu of a group page, opened by its label: below the label, or above it
    // when it would reach within 50 pixels of the screen's bottom (always above with above).
    function openBlenderMenu(label, page, above) {
        var menu = createBlenderMenu(label, { "checkItem": page.guidBlender,
                                              "showNullItemName": "不混合" })
        if (!menu)
            return
        menu.itemSelected.connect(function(guid) {
            if (page && guid !== page.guidBlender)
                History.modifyItemAttribute(page, "guidBlender", guid)
        })
        var below = label.mapToGlobal(0, label.height).y + menu.height
        if (above || below > Screen.desktopAvailableHeight - 50)
            menu.show(0, -menu.height)
        else
            menu.show(0, label.height)
    }

    function openLayerBlendingMenu() {
        var menu = createBlenderMenu(blendingButton, {})
        if (!menu)
            return
        menu.itemSelected.connect(function(guid) { History.composeComponent(guid) })
        menu.show(0, -menu.height)
    }

    Component.onDestruction: closeBlenderMenu()

    Connections {
        target: Designer
        function onSymbolSelectionChanged() { manager.keepSelectionInView() }
    }

    Timer {
        id: scrollTimer
        interval: 100
        repeat: true
        onTriggered: manager.autoScroll()
    }

    // Empty space: a click deselects all, a double click leaves the group one level.
    MouseArea {
        objectName: "layerEmptySpace"
        anchors.fill: parent
        onClicked: {
            manager.forceActiveFocus()
            Designer.unselectAll()
        }
        onDoubleClicked: manager.leaveGroup()
    }

    ZWeightTitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 30
        title: "图层"
    }

    Item {
        id: listArea
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBar.top

        Flickable {
            id: flick
            objectName: "layerFlickable"
            anchors.fill: parent
            anchors.leftMargin: 5
            anchors.rightMargin: 10
            clip: true
            interactive: false
            contentWidth: width
            contentHeight: rowsColumn.y + rowsColumn.height
            boundsBehavior: Flickable.StopAtBounds

            // The list's own mouse handling, under the rows: the rows' switches and icons
            // take their presses first.
            MouseArea {
                id: listMouse
                objectName: "layerListMouse"
                y: rowsColumn.y
                width: flick.width
                height: rowsColumn.height
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onPressed: manager.pressList(mouse)
                onPositionChanged: {
                    if (pressed)
                        manager.moveList(mouse)
                }
                onReleased: {
                    manager.releaseList(mouse)
                    Qt.callLater(manager.clearClickTaken)
                }
                onCanceled: {
                    manager.isDraging = false
                    manager.dragingToIdx = -1
                    manager.endSweep()
                    scrollTimer.stop()
                }
                onClicked: {
                    if (!manager.__clickTaken)
                        manager.clickList(mouse)
                }
                onDoubleClicked: manager.doubleClickList(mouse)
            }

            // A name's line box is a little taller than its row and reaches above it: the
            // rows start a few pixels down, so the clip at the top of the list leaves the
            // first row's text whole.
            Column {
                id: rowsColumn
                y: 3
                width: flick.width

                Repeater {
                    model: layerModel

                    Column {
                        id: entry
                        readonly property var symbol: model.symbol
                        readonly property bool group: model.group
                        readonly property var members: model.members
                        width: rowsColumn.width

                        Item {
                            id: row
                            objectName: "layerRow"
                            width: parent.width
                            height: manager.rowHeight
                            readonly property bool flagShown: Qt.colorEqual(entry.symbol.flagColor,
                                                                            "transparent") === false
                                && Qt.colorEqual(entry.symbol.flagColor,
                                                 uiStyle.backgroundColor) === false

                            // The flag colour fades from the right edge to transparent.
                            Rectangle {
                                anchors.centerIn: parent
                                width: parent.height
                                height: parent.width
                                rotation: 90
                                visible: row.flagShown
                                gradient: Gradient {
                                    GradientStop { position: 0; color: entry.symbol.flagColor }
                                    GradientStop { position: 1; color: "transparent" }
                                }
                            }
                            Rectangle {
                                anchors.left: parent.left
                                anchors.top: parent.top
                                anchors.bottom: parent.bottom
                                width: parent.width - (row.flagShown ? 55 : 0)
                                color: "#a5a5a5"
                                visible: entry.symbol.selected
                            }

                            Image {
                                id: typeIcon
                                x: 0
                                width: 23.5
                                height: 20
                                fillMode: Image.PreserveAspectFit
                                source: entry.group
                                        ? (entry.symbol.expand
                                           ? "qrc:/LeftDockBar/images/LeftDockBar/pageIconExpand.png"
                                           : "qrc:/LeftDockBar/images/LeftDockBar/pageIconUnexpand.png")
                                        : entry.symbol.icon
                                MouseArea {
                                    anchors.fill: parent
                                    enabled: entry.group
                                    onClicked: entry.symbol.expand = !entry.symbol.expand
                                }
                            }

                            ZTextInput {
                                objectName: "layerName"
                                anchors.left: typeIcon.right
                                anchors.verticalCenter: parent.verticalCenter
                                height: manager.rowHeight
                                width: Math.max(0, Math.min(textContentWidth,
                                                            switches.x - x - 3))
                                textLeftMargin: 2
                                doubleClickEditor: true
                                maximumLength: 15
                                text: entry.symbol.name
                                font.bold: entry.symbol.selected
                                onUpdateValue: manager.rename(entry.symbol, newValue)
                            }

                            Row {
                                id: switches
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3

                                BlenderLabel {
                                    id: rowBlenderLabel
                                    objectName: "rowBlenderLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: entry.group
                                    page: entry.group ? entry.symbol.visual : null
                                    onClicked: manager.openBlenderMenu(rowBlenderLabel, page,
                                                                       false)
                                }
                                Image {
                                    objectName: "visibleSwitch"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 17
                                    height: 14
                                    source: entry.symbol.visibleVs
                                            ? "qrc:/SymbolStatus/images/SymbolStatus/display.png"
                                            : "qrc:/SymbolStatus/images/SymbolStatus/hide.png"
                                    MouseArea {
                                        anchors.fill: parent
                                        onPressed: {
                                            manager.pressVisibleSwitch(entry.symbol)
                                            // The list takes the press on, for the sweep.
                                            mouse.accepted = false
                                        }
                                    }
                                }
                                Image {
                                    objectName: "lockSwitch"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 17
                                    height: 14
                                    source: entry.symbol.locked
                                            ? "qrc:/SymbolStatus/images/SymbolStatus/locked.png"
                                            : "qrc:/SymbolStatus/images/SymbolStatus/unLocked.png"
                                    MouseArea {
                                        anchors.fill: parent
                                        onPressed: {
                                            manager.pressLockSwitch(entry.symbol)
                                            mouse.accepted = false
                                        }
                                    }
                                }
                                ZColorPicker {
                                    objectName: "flagPicker"
                                    width: 10
                                    height: manager.rowHeight
                                    showAlpha: false
                                    showBorder: false
                                    arrowOffset: 100
                                    showOffset: -40
                                    color: entry.symbol.flagColor
                                    onUpdateColor: entry.symbol.flagColor = newColor
                                }
                            }
                        }

                        // The members of an expanded group, indented, names in grey.
                        Repeater {
                            model: entry.members

                            Item {
                                objectName: "memberRow"
                                readonly property var member: modelData
                                width: entry.width
                                height: manager.rowHeight

                                Image {
                                    id: memberIcon
                                    objectName: "memberIcon"
                                    x: 15
                                    width: 23.5
                                    height: 20
                                    fillMode: Image.PreserveAspectFit
                                    source: member.icon
                                }
                                ZTextInput {
                                    objectName: "memberName"
                                    anchors.left: memberIcon.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    height: manager.rowHeight
                                    width: Math.max(0, Math.min(textContentWidth,
                                                                parent.width - x - 3))
                                    textLeftMargin: 2
                                    doubleClickEditor: true
                                    maximumLength: 15
                                    textColor: "#606060"
                                    text: member.name
                                    onUpdateValue: manager.rename(member, newValue)
                                }
                            }
                        }
                    }
                }
            }
        }

        // The drop marker under the target row, or at the top for -1.
        Item {
            id: dropMarker
            objectName: "dropMarker"
            visible: manager.isDraging
            x: flick.x - 5
            width: flick.width + 10
            height: 20
            y: flick.y + rowsColumn.y - flick.contentY - height / 2
               + (manager.dragingToIdx < 0 ? 0 : layerModel.rowTop(manager.dragingToIdx + 1))

            Image {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                rotation: 270
                source: "qrc:/images/downdrop.png"
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                height: 1
                color: "black"
            }
            Image {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                rotation: 90
                source: "qrc:/images/downdrop.png"
            }
        }

        // The wheel scrolls by 40 pixels a step; presses go on to the list.
        MouseArea {
            anchors.fill: flick
            acceptedButtons: Qt.NoButton
            onWheel: CommonFunc.flickableWheel(wheel, flick, 40)
        }

        ZScrollBar {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 10
            flickable: flick
        }
    }

    Item {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 35

        ZLabelButton {
            id: blendingButton
            objectName: "layerBlendingButton"
            anchors.centerIn: parent
            width: 100
            height: 25
            visible: !manager.groupBlenderShown
            enabled: Designer.symbolSelection.length > 0
            text: "图层混合"
            iconSource: "qrc:/ManagerDialog/images/ManagerDialog/add-new.png"
            onClicked: manager.openLayerBlendingMenu()
        }

        BlenderLabel {
            id: pageBlenderLabel
            objectName: "pageBlenderLabel"
            anchors.centerIn: parent
            visible: manager.groupBlenderShown
            page: manager.groupBlenderShown ? Designer.designPage : null
            onClicked: manager.openBlenderMenu(pageBlenderLabel, page, true)
        }
    }
}

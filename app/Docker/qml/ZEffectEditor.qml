import QtQuick 2.5
import Zekra 1.0

// The effect list of the edit symbol: each effect with its on/off switch, its name and a trash
// button, and, while expanded, its own attribute editor. One effect is selected (it becomes
// the designer's edit element and its on-page editor the current tool); dragging a title
// reorders the effects as one undo step; the add button adds an effect from a category menu.
Item {
    id: editor

    readonly property var editEffect: visible && Designer.editSymbol ? Designer.editSymbol.effect
                                                                     : null
    readonly property var effects: editEffect ? editEffect.effects : []
    property int currentEffectIdx: -1

    // The effect to select once the list has changed (after a drop or an add), or null.
    property var __pendingEffect: null
    property bool __dragging: false
    property int __dragStart: -1
    property var __categoryMenu: null

    // The effects as they are now (a change handler may run before the bindings follow).
    function __effects() {
        return editEffect ? editEffect.effects : []
    }

    // Makes effect index the selection: the designer edits it, its on-page editor becomes the
    // current tool, and only it stays expanded. -1 deselects.
    function selectEffect(index) {
        var effects = __effects()
        if (index >= 0 && index < effects.length) {
            var effect = effects[index]
            currentEffectIdx = index
            Designer.editElement = effect
            if (effect.editor)
                Explorer.currentTool = effect.editor
            for (var i = 0; i < effects.length; ++i)
                effects[i].expand = (i === index)
            return
        }
        currentEffectIdx = -1
        if (Designer.editElement && Designer.editableType(Designer.editElement) === "Effect")
            Designer.editElement = Designer.editSymbol ? Designer.editSymbol.visual : null
        tidyExpansion()
    }

    // Without a selection only the last expanded effect stays expanded; when none is, the first
    // one is expanded.
    function tidyExpansion() {
        var effects = __effects()
        var last = lastExpanded()
        if (last < 0 && effects.length > 0) {
            effects[0].expand = true
            return
        }
        for (var i = 0; i < effects.length; ++i) {
            if (i !== last && effects[i].expand)
                effects[i].expand = false
        }
    }

    function lastExpanded() {
        var effects = __effects()
        for (var i = effects.length - 1; i >= 0; --i) {
            if (effects[i].expand)
                return i
        }
        return -1
    }

    // The list changed outside a drag: the visual list follows it and the selection becomes the
    // effect waiting for it, else the last expanded effect, else the last one.
    function listChanged() {
        var effects = __effects()
        if (__dragging)
            return
        rebuildModel()
        if (!visible || effects.length === 0) {
            __pendingEffect = null
            if (currentEffectIdx >= 0 || (Designer.editElement
                                          && Designer.editableType(Designer.editElement) === "Effect"))
                selectEffect(-1)
            return
        }
        var pending = __pendingEffect
        __pendingEffect = null
        var index = pending ? effects.indexOf(pending) : -1
        if (index < 0) {
            index = lastExpanded()
            if (index < 0)
                index = effects.length - 1
        }
        selectEffect(index)
    }

    function rebuildModel() {
        var effects = __effects()
        visualModel.clear()
        for (var i = 0; i < effects.length; ++i)
            visualModel.append({ "source": i })
    }

    // Adds the effect of template guid after the edit element and selects it alone.
    function addEffect(guid) {
        var symbol = Designer.editSymbol
        if (!symbol)
            return
        var before = symbol.effect ? symbol.effect.effects.slice() : []
        History.addSymbolEffect(symbol, guid, Designer.editElement, false)
        var after = symbol.effect ? symbol.effect.effects : []
        for (var i = 0; i < after.length; ++i) {
            if (before.indexOf(after[i]) < 0) {
                selectEffect(i)
                return
            }
        }
        selectEffect(after.length - 1)
    }

    function openAddMenu() {
        if (__categoryMenu) {
            __categoryMenu.dismissPopup()
            __categoryMenu.destroy()
            __categoryMenu = null
        }
        var component = Qt.createComponent("qrc:/Docker/qml/ZCategorizeMenu.qml")
        if (component.status !== Component.Ready) {
            console.warn("Cannot load the effect menu: " + component.errorString())
            return
        }
        var menu = component.createObject(addButton, { "categorize": Resource.effectTemplates })
        if (!menu)
            return
        menu.itemSelected.connect(function(guid) { editor.addEffect(guid) })
        __categoryMenu = menu
        menu.parentItem = addButton
        menu.popupByItem = addButton
        menu.show(-50, -menu.height)
    }

    // Drag reordering: the press remembers where the drag started and the selected effect. A
    // second press during the same drag (a popup repeats the press on release) changes nothing.
    function beginDrag(visualIndex) {
        var effects = __effects()
        if (__dragging)
            return
        __dragStart = visualIndex
        __dragging = true
        __pendingEffect = currentEffectIdx >= 0 ? effects[currentEffectIdx] : null
    }

    // Moves the dragged item to the position under the pointer (y in the list's content).
    function dragTo(visualIndex, contentY) {
        var target = effectList.indexAt(10, contentY)
        if (target >= 0 && target !== visualIndex)
            visualModel.move(visualIndex, target, 1)
    }

    function endDrag(source) {
        var end = -1
        for (var i = 0; i < visualModel.count; ++i) {
            if (visualModel.get(i).source === source)
                end = i
        }
        var start = __dragStart
        __dragging = false
        __dragStart = -1
        if (end >= 0 && end !== start && editEffect) {
            History.moveSymbolEffect(editEffect, start, end)
            // The list has changed: listChanged selected the remembered effect.
            return
        }
        __pendingEffect = null
        rebuildModel()
        selectEffect(source)
    }

    onEditEffectChanged: listChanged()
    onVisibleChanged: {
        if (!visible && __categoryMenu)
            __categoryMenu.dismissPopup()
        listChanged()
    }

    Connections {
        target: editor.editEffect
        ignoreUnknownSignals: true
        function onEffectsChanged() { editor.listChanged() }
    }
    Connections {
        target: Explorer
        ignoreUnknownSignals: true
        function onCurrentToolChanged() {
            if (Selector.isUsing && editor.currentEffectIdx >= 0)
                editor.selectEffect(-1)
        }
    }

    ListModel {
        id: visualModel
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            editor.selectEffect(-1)
            editor.forceActiveFocus()
        }
    }

    ListView {
        id: effectList
        objectName: "effectList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: addButton.top
        anchors.bottomMargin: 10
        interactive: false
        clip: true
        model: visualModel
        displaced: Transition {
            NumberAnimation { properties: "x,y"; easing.type: Easing.OutQuad }
        }
        move: Transition {
            NumberAnimation { properties: "x,y"; easing.type: Easing.OutQuad }
        }

        delegate: Item {
            id: effectItem
            objectName: "effectItem"
            readonly property var effect: model.source < editor.effects.length
                                          ? editor.effects[model.source] : null
            readonly property bool expanded: !!effect && effect.expand
            readonly property bool selected: editor.currentEffectIdx === model.source

            width: effectList.width - (scrollBar.visible ? scrollBar.width : 5)
            height: 34 + (expanded ? parameterArea.height : 0)
            z: titleArea.pressed ? 2 : 1

            Image {
                id: title
                objectName: "effectTitle"
                width: parent.width
                height: 34
                source: effectItem.selected ? "qrc:/Docker/images/Docker/gradientActionItemHover.png"
                                            : "qrc:/Docker/images/Docker/gradientActionItem.png"

                MouseArea {
                    id: titleArea
                    anchors.fill: parent
                    property real __pressY: 0
                    property bool __moved: false
                    onPressed: {
                        __pressY = mouse.y
                        __moved = false
                        editor.beginDrag(index)
                    }
                    onPositionChanged: {
                        if (!pressed)
                            return
                        __moved = true
                        var point = mapToItem(effectList.contentItem, mouse.x, mouse.y)
                        editor.dragTo(index, point.y)
                        // Dragging past the view's edges scrolls the list.
                        var inView = mapToItem(effectList, mouse.x, mouse.y)
                        var maxY = Math.max(0, effectList.contentHeight - effectList.height)
                        if (inView.y > effectList.height)
                            effectList.contentY = Math.min(maxY, effectList.contentY
                                                           + inView.y - effectList.height)
                        else if (inView.y < 0)
                            effectList.contentY = Math.max(0, effectList.contentY + inView.y)
                    }
                    onReleased: editor.endDrag(model.source)
                    onCanceled: editor.endDrag(model.source)
                }

                Image {
                    objectName: "usedSwitch"
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 17
                    height: 14
                    source: effectItem.effect && effectItem.effect.used
                            ? "qrc:/SymbolStatus/images/SymbolStatus/display.png"
                            : "qrc:/SymbolStatus/images/SymbolStatus/hide.png"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            var effect = effectItem.effect
                            if (effect)
                                History.modifyItemAttribute(effect, "used", !effect.used)
                        }
                    }
                }
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 37
                    anchors.right: trash.left
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: effectItem.effect ? effectItem.effect.name : ""
                    font.family: uiStyle.basicFontFamily
                    font.pixelSize: uiStyle.basicFontSize
                }
                ZIconButton {
                    id: trash
                    objectName: "effectTrash"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    size: 20
                    icon: "qrc:/Docker/images/Docker/actionTrash"
                    onClicked: {
                        if (effectItem.effect && Designer.editSymbol)
                            History.removeSymbolEffect(Designer.editSymbol, effectItem.effect)
                    }
                }
            }

            Item {
                id: parameterArea
                objectName: "parameterArea"
                anchors.top: title.bottom
                width: parent.width
                visible: effectItem.expanded
                height: hosted ? hosted.height : 0
                clip: true
                property Item hosted: null

                function host() {
                    var effect = effectItem.effect
                    var attributes = effect ? effect.attributeEditor : null
                    if (!attributes || hosted === attributes)
                        return
                    attributes.parent = parameterArea
                    attributes.x = 0
                    attributes.width = Qt.binding(function() { return parameterArea.width })
                    hosted = attributes
                }

                onVisibleChanged: if (visible) host()
                Component.onCompleted: if (effectItem.expanded) host()
                Component.onDestruction: {
                    if (hosted && hosted.parent === parameterArea)
                        hosted.parent = null
                }
            }
        }
    }

    ZScrollBar {
        id: scrollBar
        anchors.right: effectList.right
        anchors.top: effectList.top
        anchors.bottom: effectList.bottom
        flickable: effectList
    }

    ZLabelButton {
        id: addButton
        objectName: "addEffectButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        width: 100
        height: 25
        iconSource: "qrc:/ManagerDialog/images/ManagerDialog/add-new.png"
        text: "添加特效"
        onClicked: editor.openAddMenu()
    }
}

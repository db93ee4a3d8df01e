import QtQuick 2.5
import Zekra 1.0

// The property strip below the title bar: 102 pixels high while a document is open, else
// collapsed and hidden. Without an edit symbol it shows the page's properties; with one, the
// symbol's basic properties, the attribute editor its visual provides, and the decoration row
// (shape style, effects, frame). A click on it takes the keyboard focus from the inputs.
//
// An attribute editor wider than its area (a small window) keeps what fits and hands the rest
// to the overflow bubble that "更多 »" at the area's right end opens: an editor that lists its
// sections in overflowSections (items of one positioner, in their order, its last children)
// gives up its last sections. An editor that lists none stays whole in its area: the canvas,
// chart and map editors are driven through their own panels, whose items must stay in place.
Rectangle {
    id: strip
    objectName: "propertyStrip"

    readonly property var editSymbol: Designer.editSymbol
    readonly property var pageBackground: Designer.designPage && Designer.designPage.background
                                          ? Designer.designPage.background : null
    // The attribute editor hosted in the detail area, or null.
    property Item hostedEditor: null
    // The sections of the hosted editor standing in the overflow bubble, in their order, each
    // as { item, home }: home is the item they came from.
    property var overflowed: []
    property bool __layingOut: false

    implicitHeight: Document.empty ? 0 : 102
    visible: !Document.empty
    color: uiStyle.backgroundColor

    // The edit start time of an input as an undo merge id: -1 when the edit has none.
    function mergeIdOf(editStartTime) {
        return editStartTime === false || editStartTime === undefined || editStartTime === null
                ? -1 : editStartTime
    }

    function releaseHostedEditor() {
        overflowBubble.dismissPopup()
        restoreSections()
        if (hostedEditor) {
            if (hostedEditor.targetChanged)
                hostedEditor.targetChanged.disconnect(scheduleLayout)
            hostedEditor.implicitWidthChanged.disconnect(editorWidthChanged)
            hostedEditor.parent = null
        }
        hostedEditor = null
    }

    // The parts of the hosted editor that may move into the overflow bubble, in their order.
    function editorSections() {
        if (!hostedEditor)
            return []
        var listed = hostedEditor.overflowSections
        return listed && listed.length > 0 ? listed : []
    }

    // Puts the sections of the overflow bubble back where they came from, in their order.
    function restoreSections() {
        var moved = overflowed
        for (var i = 0; i < moved.length; ++i) {
            var section = moved[i].item
            if (!section)
                continue
            section.parent = moved[i].home
        }
        if (moved.length > 0)
            overflowed = []
    }

    // Fits the hosted editor into the detail area: with every section in place, the first
    // shown section that ends past the room left of the overflow button moves into the bubble
    // with all that follow it.
    function layOutSections() {
        if (__layingOut)
            return
        __layingOut = true
        restoreSections()
        if (hostedEditor)
            layOutNow(hostedEditor)
        var sections = editorSections()
        var moved = []
        if (hostedEditor && hostedEditor.implicitWidth > detailArea.width) {
            var room = detailArea.width - overflowButton.width - 10
            var first = -1
            for (var i = 0; i < sections.length && first < 0; ++i) {
                var section = sections[i]
                if (!section.visible)
                    continue
                var right = section.mapToItem(detailArea, section.width, 0).x
                if (right > room)
                    first = i
            }
            for (var j = Math.max(first, 0); first >= 0 && j < sections.length; ++j) {
                var item = sections[j]
                moved.push({ item: item, home: item.parent })
                item.parent = overflowRow
            }
        }
        overflowed = moved
        if (moved.length === 0)
            overflowBubble.dismissPopup()
        __layingOut = false
    }

    // Lays out the rows and columns in item at once, the innermost first, so that the sizes
    // and places read next are those of its next frame.
    function layOutNow(item) {
        var children = item.children
        for (var i = 0; i < children.length; ++i)
            layOutNow(children[i])
        if (typeof item.forceLayout === "function")
            item.forceLayout()
    }

    function scheduleLayout() {
        if (!__layingOut)
            Qt.callLater(strip.layOutSections)
    }

    // The hosted editor grew or shrank while it stood whole in the detail area.
    function editorWidthChanged() {
        if (overflowed.length === 0)
            scheduleLayout()
    }

    // Opens the overflow bubble under the button, its right edge at the button's.
    function openOverflow() {
        if (overflowed.length === 0)
            return
        overflowBubble.parentItem = overflowButton
        overflowBubble.popupByItem = overflowButton
        overflowBubble.arrowOffset = overflowBubble.width - overflowButton.width / 2
        overflowBubble.show(overflowButton.width - overflowBubble.width, overflowButton.height + 4)
    }

    // Hosts the edit symbol's attribute editor in the detail area, or nothing without one. A
    // map sheet's label group or point layer shows its label style instead of an editor.
    function updateDetailArea() {
        if (!visible)
            return
        var symbol = Designer.editSymbol
        var editor = symbol && symbol.visual && !GeoUtil.isMapLabelGroup(symbol)
                ? symbol.visual.attributeEditor : null
        if (symbol && editor && hostedEditor === editor)
            return
        releaseHostedEditor()
        if (!symbol || !editor)
            return
        editor.parent = detailArea
        editor.anchors.fill = detailArea
        // A panel with buttons for the window's commands (the canvas panel's modes) gets the
        // action set.
        if ("actions" in editor)
            editor.actions = zActions
        hostedEditor = editor
        // What the editor shows changes with its target (a shape that cannot be filled has no
        // fill section).
        if (editor.targetChanged)
            editor.targetChanged.connect(scheduleLayout)
        editor.implicitWidthChanged.connect(editorWidthChanged)
        scheduleLayout()
    }

    // Deletes the effects of every selected symbol as one undo step.
    function deleteSelectionEffects() {
        var symbols = Designer.symbolSelection
        History.beginMacro("delete effect")
        for (var i = 0; i < symbols.length; ++i)
            History.modifyItemAttribute(symbols[i], "effect", null)
        History.endMacro()
    }

    // Deletes the frames of every selected symbol as one undo step.
    function deleteSelectionFrames() {
        var symbols = Designer.symbolSelection
        History.beginMacro("delete frame")
        for (var i = 0; i < symbols.length; ++i)
            History.modifySymbolFrame(symbols[i], "")
        History.endMacro()
    }

    onEditSymbolChanged: updateDetailArea()
    onPageBackgroundChanged: updateDetailArea()
    onVisibleChanged: {
        if (!visible)
            return
        var symbol = Designer.editSymbol
        if (symbol && symbol.visual && Designer.editElement !== symbol.visual)
            Designer.editElement = symbol.visual
        updateDetailArea()
    }

    MouseArea {
        anchors.fill: parent
        z: -1
        onClicked: strip.forceActiveFocus()
    }

    // A finished merge asks for the options of the frame or effect it made. They open once the
    // strip shows the new edit symbol's decoration row.
    Connections {
        target: Designer
        function onRequstShowPanel(name) {
            if (name === "framePanel")
                Qt.callLater(strip.showOptions, frameOptionLoader)
            else if (name === "effectPanel")
                Qt.callLater(strip.showOptions, effectOptionLoader)
        }
    }

    function showOptions(loader) {
        if (strip.visible && strip.editSymbol)
            loader.popup()
    }

    Loader {
        id: pagePart
        objectName: "pagePropertyArea"
        anchors.fill: parent
        anchors.margins: 8
        active: !Document.empty && !strip.editSymbol
        source: "qrc:/Docker/qml/ZPagePropertyArea.qml"
    }

    Loader {
        id: symbolPart
        objectName: "symbolPropertyArea"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 8
        active: !Document.empty && !!strip.editSymbol
        source: "qrc:/Docker/qml/ZSymbolPropertyArea.qml"
    }

    Item {
        id: detailArea
        objectName: "detailArea"
        anchors.left: symbolPart.active ? symbolPart.right : parent.left
        anchors.leftMargin: 20
        anchors.right: strip.editSymbol ? decorationSplitter.left : parent.right
        anchors.rightMargin: 20
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 1
        clip: true
        onWidthChanged: strip.scheduleLayout()
    }

    ZLabelButton {
        id: overflowButton
        objectName: "stripOverflowButton"
        anchors.right: detailArea.right
        anchors.verticalCenter: detailArea.verticalCenter
        text: "更多 »"
        visible: strip.overflowed.length > 0
        onClicked: strip.openOverflow()
    }

    // The sections of the hosted editor that do not fit the detail area.
    ZTopArrowBubble {
        id: overflowBubble
        objectName: "stripOverflowBubble"
        // Whole pixels: the popup window takes its content's size in whole pixels, which
        // would cut a fraction off the panel's border.
        width: Math.ceil(overflowRow.width) + 20
        height: arrowHeight + Math.ceil(overflowRow.height) + 20

        Row {
            id: overflowRow
            objectName: "stripOverflowRow"
            x: 10
            y: 10
            spacing: 30
        }
    }

    // A map sheet's label group or point layer: its label style in the detail area's place.
    Loader {
        objectName: "mapLabelLoader"
        anchors.fill: detailArea
        clip: true
        active: strip.visible && !!strip.editSymbol && GeoUtil.isMapLabelGroup(strip.editSymbol)
        source: "qrc:/Docker/qml/ZMapLabelProperties.qml"
        onLoaded: item.group = Qt.binding(function() { return strip.editSymbol })
    }

    Rectangle {
        id: decorationSplitter
        anchors.right: decorationRow.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 1
        height: parent.height - 20
        color: uiStyle.splitterColor
        visible: decorationRow.visible
    }

    Row {
        id: decorationRow
        objectName: "decorationRow"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 20
        visible: !!strip.editSymbol
        enabled: !!strip.editSymbol

        ZShapeStylePicker {
            id: shapeStylePicker
            objectName: "shapeStylePicker"
            visible: !!strip.editSymbol && strip.editSymbol.isShapeVisual
            editShape: visible ? strip.editSymbol.visual : null
        }

        ZDecorateSelector {
            id: effectSelector
            objectName: "effectSelector"
            isEffect: true
            label: "特效"
            emptyOptionString: "选择特效"
            empty: !strip.editSymbol || !strip.editSymbol.effect
                   || strip.editSymbol.effect.effects.length === 0
            onClicked: effectSelectLoader.popup()
            onOptionClicked: effectOptionLoader.popup()
            onDeleteClicked: strip.deleteSelectionEffects()
        }

        ZDecorateSelector {
            id: frameSelector
            objectName: "frameSelector"
            isFrame: true
            label: "边框"
            emptyOptionString: "添加边框"
            empty: !strip.editSymbol || !strip.editSymbol.frame
            onClicked: frameSelectLoader.popup()
            onOptionClicked: frameOptionLoader.popup()
            onDeleteClicked: strip.deleteSelectionFrames()
        }
    }

    ZTopArrowBubbleLoader {
        id: effectSelectLoader
        objectName: "effectSelectLoader"
        source: "qrc:/Docker/qml/ZEffectSelectBubble.qml"
        contentItem: effectSelector.imageBox
        offsetY: -20
    }

    ZTopArrowBubbleLoader {
        id: effectOptionLoader
        objectName: "effectOptionLoader"
        source: "qrc:/Docker/qml/ZEffectOptionBubble.qml"
        contentItem: effectSelector.imageBox
        offsetX: effectSelector.imageBox.width / 4
    }

    ZTopArrowBubbleLoader {
        id: frameSelectLoader
        objectName: "frameSelectLoader"
        source: "qrc:/Docker/qml/ZFrameSelectBubble.qml"
        contentItem: frameSelector.imageBox
        offsetY: -20
        arrowOffset: 85
    }

    ZTopArrowBubbleLoader {
        id: frameOptionLoader
        objectName: "frameOptionLoader"
        source: "qrc:/Docker/qml/ZFrameOptionBubble.qml"
        contentItem: frameSelector.imageBox
        offsetX: frameSelector.imageBox.width / 4
        arrowOffset: 110
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: uiStyle.splitterColor
    }
}

import QtQuick 2.5
import Zekra 1.0

// The property strip below the title bar: 102 pixels high while a document is open, else
// collapsed and hidden. Without an edit symbol it shows the page's properties; with one, the
// symbol's basic properties, the attribute editor its visual provides, and the decoration row
// (shape style, effects, frame). A click on it takes the keyboard focus from the inputs.
Rectangle {
    id: strip
    objectName: "propertyStrip"

    readonly property var editSymbol: Designer.editSymbol
    readonly property var pageBackground: Designer.designPage && Designer.designPage.background
                                          ? Designer.designPage.background : null
    // The attribute editor hosted in the detail area, or null.
    property Item hostedEditor: null

    implicitHeight: Document.empty ? 0 : 102
    visible: !Document.empty
    color: uiStyle.backgroundColor

    // The edit start time of an input as an undo merge id: -1 when the edit has none.
    function mergeIdOf(editStartTime) {
        return editStartTime === false || editStartTime === undefined || editStartTime === null
                ? -1 : editStartTime
    }

    function releaseHostedEditor() {
        if (hostedEditor)
            hostedEditor.parent = null
        hostedEditor = null
    }

    // Hosts the edit symbol's attribute editor in the detail area, or nothing without one. A
    // map sheet's label group shows its label style instead of a group's editor.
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
    }

    // A map sheet's label group: its label style in the detail area's place.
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

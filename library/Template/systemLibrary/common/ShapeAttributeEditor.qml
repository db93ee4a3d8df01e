// The attribute panel of the shape templates and of the shape group: the fill (no colour, a
// colour, a pattern or a gradient), the stroke (no colour, a colour or a gradient, and its
// width), the pen style and, for open lines, the arrow heads. The panel changes the shape
// directly while the user edits, so the shape shows the change at once, and records every
// finished change through ZShapeAttributeEditor as one undo step: a single choice at once, a
// drag (in a colour bubble, on the width slider or field) when it ends. Arrow heads belong to
// the geometry and go through the history directly.
import QtQuick 2.5
import Zekra 1.0

ZShapeAttributeEditor {
    id: editor

    // The styled shape being edited, or null.
    readonly property var shape: target && target.fillColor !== undefined ? target : null
    readonly property var geometry: shape ? shape.geometry : null
    readonly property bool canFill: geometry ? geometry.enableFill : false
    readonly property bool openLine: geometry ? !geometry.isClosed : false

    // The merge id of the continuous edit whose changes wait to be recorded, or null.
    property var __pendingEdit: null

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 86
    // The panel's sections in their order: where the property strip is too narrow for them
    // all, the last ones move into its overflow bubble.
    readonly property var overflowSections: [fillColumn, strokeColumn, penColumn]

    // Applies one change to the shape. A single change (mergeId -1) is recorded at once; the
    // changes of one continuous edit are recorded together when it ends (finish). The style
    // the shape has before the first change becomes the baseline, so that changes made
    // meanwhile elsewhere (an undo) are never recorded as this panel's.
    function change(apply, mergeId) {
        if (!shape)
            return
        var single = mergeId === -1 || mergeId === false || mergeId === undefined
                || mergeId === null
        if (__pendingEdit !== null && (single || mergeId !== __pendingEdit))
            finish(__pendingEdit)
        if (__pendingEdit === null)
            beginModify(shape)
        apply()
        if (single)
            addModifyCommand()
        else
            __pendingEdit = mergeId
    }

    // The continuous edit has ended: its changes become one undo step.
    function finish(mergeId) {
        if (__pendingEdit === null)
            return
        __pendingEdit = null
        addModifyCommand()
    }

    onTargetChanged: __pendingEdit = null

    // --- fill and pen: no colour, colour or gradient -------------------------------------------

    // 0 no colour, 1 colour (or pattern), 2 gradient, from a Qt brush style.
    // Qt's brush styles: 0 no brush, 1 solid, 2 to 14 patterns, 15 to 17 gradients.
    function kindOfStyle(style) {
        return style === 0 ? 0 : style >= 15 && style <= 17 ? 2 : 1
    }

    // A shape's gradient list ([type, angle, indent, location x, location y, [position,
    // colour]...], the location 0..1 with 0.5 the middle) as the colour bubble shows it, the
    // location as an offset from the middle in percent of half the box.
    function bubbleGradient(list) {
        if (!list || list.length < 5)
            return []
        var shown = [list[0], list[1], list[2], Math.round((list[3] - 0.5) * 200),
                     Math.round((list[4] - 0.5) * 200)]
        for (var i = 5; i < list.length; ++i)
            shown.push(list[i])
        return shown
    }

    // The gradient a fill or pen gets when the user turns to the gradient kind: top to bottom
    // from its colour to white.
    function defaultGradient(colour) {
        return [0, 90, 100, 0.5, 0.5, [0, colour], [1, "#ffffff"]]
    }

    function gradientOf(isFill) {
        var list = isFill ? shape.gradient : shape.penGradient
        if (!list || list.length < 5)
            list = defaultGradient(isFill ? shape.fillColor : shape.strokeColor)
        var copy = []
        for (var i = 0; i < list.length; ++i)
            copy.push(list[i])
        return copy
    }

    function setGradientOf(isFill, list) {
        if (isFill)
            shape.gradient = list
        else
            shape.penGradient = list
    }

    // Changes one of the five gradient numbers (index 0 to 4) of the fill or pen.
    function changeGradientNumber(isFill, index, value, mergeId, bubble) {
        if (!shape)
            return
        var list = gradientOf(isFill)
        if (list[index] === value)
            return
        change(function () {
            list[index] = value
            setGradientOf(isFill, list)
        }, mergeId)
        bubble.shapeGradients = bubbleGradient(gradientOf(isFill))
    }

    function setColourOf(isFill, colour) {
        if (isFill) {
            if (kindOfStyle(shape.fillStyle) !== 1)
                shape.fillStyle = 1
            shape.fillColor = colour
        } else {
            if (kindOfStyle(shape.penFillStyle) !== 1)
                shape.penFillStyle = 1
            shape.strokeColor = colour
        }
    }

    function openColourBubble(bubble, isFill) {
        if (!shape)
            return
        var style = isFill ? shape.fillStyle : shape.penFillStyle
        bubble.showType = kindOfStyle(style)
        bubble.currentColor = isFill ? shape.fillColor : shape.strokeColor
        bubble.shapeGradients = bubbleGradient(isFill ? shape.gradient : shape.penGradient)
        bubble.popup()
    }

    // The colour bubble's exchange with the fill (isFill) or the pen.
    function connectColourBubble(bubble, isFill) {
        bubble.colorChanged.connect(function (newColor, merge, mergeId) {
            if (!shape)
                return
            var old = isFill ? shape.fillColor : shape.strokeColor
            var style = isFill ? shape.fillStyle : shape.penFillStyle
            if (Qt.colorEqual(old, newColor) && kindOfStyle(style) === 1) {
                if (!merge)
                    finish(mergeId)
                return
            }
            change(function () { setColourOf(isFill, newColor) }, merge ? mergeId : -1)
        })
        bubble.editFinished.connect(function (mergeId) { finish(mergeId) })
        bubble.showTypeActived.connect(function (kind) {
            if (!shape)
                return
            change(function () {
                if (kind === 0) {
                    if (isFill)
                        shape.fillStyle = 0
                    else
                        shape.penFillStyle = 0
                } else if (kind === 1) {
                    setColourOf(isFill, bubble.currentColor)
                } else if (kind === 2) {
                    var list = isFill ? shape.gradient : shape.penGradient
                    if (!list || list.length < 5)
                        list = defaultGradient(bubble.currentColor)
                    setGradientOf(isFill, list)
                }
            }, -1)
            bubble.shapeGradients = bubbleGradient(isFill ? shape.gradient : shape.penGradient)
        })
        bubble.updateColors.connect(function (colors, mergeId) {
            if (!shape)
                return
            var list = gradientOf(isFill).slice(0, 5)
            for (var i = 0; i < colors.length; ++i)
                list.push([colors[i][0], colors[i][1]])
            change(function () { setGradientOf(isFill, list) }, mergeId)
        })
        bubble.updateGradientType.connect(function (name) {
            var type = ["Linear", "Radial", "Angle", "Symmetric"].indexOf(name)
            if (type >= 0)
                changeGradientNumber(isFill, 0, type, -1, bubble)
        })
        bubble.updateColorsAngle.connect(function (value, mergeId) {
            changeGradientNumber(isFill, 1, value, mergeId, bubble)
        })
        bubble.updateColorsIndent.connect(function (value, mergeId) {
            changeGradientNumber(isFill, 2, value, mergeId, bubble)
        })
        bubble.updateLocationX.connect(function (value, mergeId) {
            changeGradientNumber(isFill, 3, 0.5 + value / 200, mergeId, bubble)
        })
        bubble.updateLocationY.connect(function (value, mergeId) {
            changeGradientNumber(isFill, 4, 0.5 + value / 200, mergeId, bubble)
        })
    }

    // --- the panel -------------------------------------------------------------------------------

    Row {
        id: row
        x: 10
        height: parent.height
        spacing: 30
        enabled: editor.shape !== null

        // Fill: its colour, gradient or nothing, and its pattern.
        Column {
            id: fillColumn
            objectName: "fillColumn"
            visible: editor.canFill
            spacing: 6
            Text {
                text: "填充"
                color: "#333333"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }
            Item {
                width: 80
                height: 26
                Chequerboard {
                    anchors.fill: parent
                }
                ZShapeColorIcon {
                    id: fillIcon
                    objectName: "fillColorIcon"
                    anchors.fill: parent
                    shape: editor.shape
                    type: 0
                }
                MouseArea {
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    anchors.fill: parent
                    onClicked: editor.openColourBubble(fillBubble, true)
                }
                ZColorBubble {
                    id: fillBubble
                    objectName: "fillBubble"
                    parentItem: fillIcon
                    popupByItem: fillIcon
                    showNoUse: true
                    showGradient: true
                    showAlpha: true
                    Component.onCompleted: editor.connectColourBubble(fillBubble, true)
                }
            }
            Row {
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "图案"
                    color: "#333333"
                    font.family: uiStyle.basicFontFamily
                    font.pixelSize: uiStyle.basicFontSize
                }
                ZPatternIcon {
                    id: patternIcon
                    objectName: "patternIcon"
                    width: 50
                    height: 22
                    frontColor: editor.shape ? editor.shape.fillColor : "black"
                    backgroundColor: editor.shape ? editor.shape.backgroundColor : "white"
                    style: editor.shape && editor.kindOfStyle(editor.shape.fillStyle) === 1
                           ? editor.shape.fillStyle : 0
                    MouseArea {
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        anchors.fill: parent
                        onClicked: patternBubble.popup()
                    }
                    ShapeChoiceBubble {
                        id: patternBubble
                        objectName: "patternBubble"
                        parentItem: patternIcon
                        popupByItem: patternIcon
                        columns: 5
                        cellWidth: 44
                        cellHeight: 26
                        choices: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]
                        current: editor.shape ? editor.shape.fillStyle : null
                        cell: Component {
                            ZPatternIcon {
                                frontColor: editor.shape ? editor.shape.fillColor : "black"
                                backgroundColor: editor.shape ? editor.shape.backgroundColor
                                                              : "white"
                                style: choice
                            }
                        }
                        onChosen: {
                            if (editor.shape && editor.shape.fillStyle !== choice)
                                editor.change(function () { editor.shape.fillStyle = choice }, -1)
                        }
                    }
                }
            }
        }

        // Stroke: its colour, gradient or nothing, and its width.
        Column {
            id: strokeColumn
            objectName: "strokeColumn"
            spacing: 6
            Text {
                text: "描边"
                color: "#333333"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }
            Item {
                width: 80
                height: 26
                Chequerboard {
                    anchors.fill: parent
                }
                ZShapeColorIcon {
                    id: strokeIcon
                    objectName: "strokeColorIcon"
                    anchors.fill: parent
                    shape: editor.shape
                    type: 1
                }
                MouseArea {
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    anchors.fill: parent
                    onClicked: editor.openColourBubble(strokeBubble, false)
                }
                ZColorBubble {
                    id: strokeBubble
                    objectName: "strokeBubble"
                    parentItem: strokeIcon
                    popupByItem: strokeIcon
                    showNoUse: true
                    showGradient: true
                    showAlpha: true
                    Component.onCompleted: editor.connectColourBubble(strokeBubble, false)
                }
            }
            Row {
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "粗细"
                    color: "#333333"
                    font.family: uiStyle.basicFontFamily
                    font.pixelSize: uiStyle.basicFontSize
                }
                ZSlider {
                    id: widthSlider
                    objectName: "lineWidthSlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 90
                    minimumValue: 0
                    maximumValue: 50
                    stepSize: 1
                    bindingValue: editor.shape ? editor.shape.lineWidth : 0
                    onUpdateValue: editor.changeLineWidth(newValue, editStartTime)
                    // The slider's drag or wheel turn has ended.
                    property var runningEdit: __editStart
                    onRunningEditChanged: if (runningEdit === false) editor.finish(null)
                }
                ZIntInput {
                    objectName: "lineWidthInput"
                    width: 50
                    height: 22
                    minimumValue: 0
                    maximumValue: 200
                    text: editor.shape ? String(Math.round(editor.shape.lineWidth)) : "0"
                    onUpdateValue: editor.changeLineWidth(newValue, editStartTime)
                    property var runningEdit: __editStart
                    onRunningEditChanged: if (runningEdit === false) editor.finish(null)
                }
            }
        }

        // Pen style and arrow heads.
        Column {
            id: penColumn
            objectName: "penColumn"
            spacing: 6
            Text {
                text: "线型"
                color: "#333333"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }
            ZShapeStrokeStyleIcon {
                id: styleIcon
                objectName: "strokeStyleIcon"
                width: 150
                height: 26
                strokeStyle: editor.shape && editor.shape.strokeStyle > 0
                             ? editor.shape.strokeStyle : 1
                arrowBeginType: editor.openLine ? editor.geometry.arrowBeginType : 0
                arrowEndType: editor.openLine ? editor.geometry.arrowEndType : 0
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    border.color: styleArea.containsMouse ? "black" : "#898989"
                }
                MouseArea {
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    id: styleArea
                    anchors.fill: parent
                    onClicked: styleBubble.popup()
                }
                ShapeChoiceBubble {
                    id: styleBubble
                    objectName: "strokeStyleBubble"
                    parentItem: styleIcon
                    popupByItem: styleIcon
                    columns: 1
                    cellWidth: 150
                    cellHeight: 24
                    choices: [1, 2, 3, 4, 5, 7, 8, 9, 10]
                    current: editor.shape ? editor.shape.strokeStyle : null
                    cell: Component {
                        ZShapeStrokeStyleIcon {
                            strokeStyle: choice
                        }
                    }
                    onChosen: {
                        if (editor.shape && editor.shape.strokeStyle !== choice)
                            editor.change(function () { editor.shape.strokeStyle = choice }, -1)
                    }
                }
            }
            Row {
                objectName: "arrowRow"
                visible: editor.openLine
                spacing: 10
                Repeater {
                    model: [{ end: false, label: "起点" }, { end: true, label: "终点" }]
                    delegate: Row {
                        spacing: 4
                        readonly property bool atEnd: modelData.end
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.label
                            color: "#333333"
                            font.family: uiStyle.basicFontFamily
                            font.pixelSize: uiStyle.basicFontSize
                        }
                        ZShapeStrokeStyleIcon {
                            id: arrowIcon
                            objectName: atEnd ? "arrowEndIcon" : "arrowBeginIcon"
                            width: 40
                            height: 22
                            arrowBeginType: !atEnd && editor.geometry
                                            ? editor.geometry.arrowBeginType : 0
                            arrowEndType: atEnd && editor.geometry
                                          ? editor.geometry.arrowEndType : 0
                            Rectangle {
                                anchors.fill: parent
                                color: "transparent"
                                border.color: arrowArea.containsMouse ? "black" : "#898989"
                            }
                            MouseArea {
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                id: arrowArea
                                anchors.fill: parent
                                onClicked: arrowBubble.popup()
                            }
                            ShapeChoiceBubble {
                                id: arrowBubble
                                objectName: atEnd ? "arrowEndBubble" : "arrowBeginBubble"
                                parentItem: arrowIcon
                                popupByItem: arrowIcon
                                columns: 4
                                cellWidth: 60
                                cellHeight: 24
                                choices: {
                                    var list = []
                                    for (var i = 0; i <= 22; ++i)
                                        list.push(i)
                                    return list
                                }
                                current: editor.geometry ? (atEnd ? editor.geometry.arrowEndType
                                                                  : editor.geometry.arrowBeginType)
                                                         : null
                                cell: Component {
                                    ZShapeStrokeStyleIcon {
                                        arrowBeginType: atEnd ? 0 : choice
                                        arrowEndType: atEnd ? choice : 0
                                    }
                                }
                                onChosen: editor.setArrow(atEnd, choice)
                            }
                        }
                    }
                }
            }
        }
    }

    // A pen width from the slider or the field.
    function changeLineWidth(value, editStartTime) {
        if (!shape || shape.lineWidth === value)
            return
        change(function () { shape.lineWidth = value },
               editStartTime === false ? -1 : editStartTime)
    }

    // Arrow heads are the geometry's: one undo step each through the history.
    function setArrow(atEnd, type) {
        if (!shape || !geometry)
            return
        var name = atEnd ? "arrowEndType" : "arrowBeginType"
        if (geometry[name] !== type)
            History.modifyGeometryAttribute(shape, name, type)
    }
}

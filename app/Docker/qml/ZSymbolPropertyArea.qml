import QtQuick 2.5
import Zekra 1.0
import "../../qml/KnownTemplates.js" as KnownTemplates

// The symbol part of the property strip: the edit symbol's opacity and rotation, and its size
// (width and height, or the length of a straight line). Every change goes through the undo
// history; a continuous edit carries its edit start time as merge id.
Item {
    id: symbolArea

    readonly property var symbol: Designer.editSymbol
    readonly property var visual: symbol ? symbol.visual : null
    readonly property bool lineMode: !!visual && visual.guidTemplate() === KnownTemplates.lineVisual
    // The line's angle in line mode, from its control points.
    property real __lineAngle: sizeLoader.item && lineMode ? sizeLoader.item.lineAngle : 0
    readonly property real shownAngle: normalizedAngle(lineMode ? __lineAngle
                                                                : (symbol ? symbol.rotationZ : 0))

    width: content.width + 15

    function mergeIdOf(editStartTime) {
        return editStartTime === false || editStartTime === undefined || editStartTime === null
                ? -1 : editStartTime
    }

    // An angle brought into -180 to 180 by whole turns.
    function normalizedAngle(angle) {
        var a = angle
        while (a > 180)
            a -= 360
        while (a < -180)
            a += 360
        return a
    }

    function setRotation(value, editStartTime, fromSlider) {
        if (!symbol)
            return
        if (lineMode) {
            if (sizeLoader.item)
                sizeLoader.item.__updateControlPoint(sizeLoader.item.lineLength, value,
                                                     mergeIdOf(editStartTime))
            return
        }
        if (value === symbol.rotationZ)
            return
        if (!fromSlider)
            History.modifyItemAttributeMerge(symbol, "rotationZ", value, mergeIdOf(editStartTime))
        else if (editStartTime === false || editStartTime === undefined)
            History.modifySymbolAttribute(symbol, "rotationZ", value)
        else
            History.modifySymbolAttributeMerge(symbol, "rotationZ", value, editStartTime)
    }

    // Gives the visual's editor rectangle the size w x h about its centre.
    function setNewWidthAndHeight(w, h, mergeId) {
        if (!symbol || !visual)
            return
        var rect = visual.editorRect
        if (w === rect.width && h === rect.height)
            return
        History.modifySymbolEditorRect(symbol, Qt.rect(rect.x + (rect.width - w) / 2,
                                                       rect.y + (rect.height - h) / 2, w, h),
                                       mergeId)
    }

    Row {
        id: content
        anchors.left: parent.left
        anchors.leftMargin: 15
        anchors.top: parent.top
        spacing: 30

        Column {
            width: 280
            spacing: 6

            ZText {
                text: "基础属性"
                font.bold: true
            }

            Row {
                spacing: 6
                height: 24

                ZText {
                    height: parent.height
                    width: 70
                    text: "不透明度："
                }
                ZSlider {
                    objectName: "symbolOpacitySlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 130
                    minimumValue: 0
                    maximumValue: 1
                    stepSize: 0.01
                    bindingValue: symbolArea.symbol ? symbolArea.symbol.opacityVs : 1
                    onUpdateValue: {
                        var symbol = symbolArea.symbol
                        if (!symbol)
                            return
                        if (editStartTime === false || editStartTime === undefined)
                            History.modifySymbolAttribute(symbol, "opacityVs", newValue)
                        else
                            History.modifySymbolAttributeMerge(symbol, "opacityVs", newValue,
                                                               editStartTime)
                    }
                }
                ZIntInput {
                    objectName: "symbolOpacityInput"
                    width: 60
                    height: 24
                    minimumValue: 0
                    maximumValue: 100
                    showPercentLabel: true
                    text: symbolArea.symbol ? String(Math.round(symbolArea.symbol.opacityVs * 100))
                                            : "100"
                    onUpdateValue: {
                        var symbol = symbolArea.symbol
                        var opacity = newValue / 100
                        if (symbol && opacity !== symbol.opacityVs)
                            History.modifySymbolAttributeMerge(symbol, "opacityVs", opacity,
                                                               symbolArea.mergeIdOf(editStartTime))
                    }
                }
            }

            Row {
                objectName: "rotationRow"
                spacing: 6
                height: 24
                visible: {
                    var visual = symbolArea.visual
                    if (!visual || symbolArea.lineMode || !symbolArea.symbol.isShapeVisual)
                        return true
                    return !visual.geometry || visual.geometry.enableTransformEditor
                }

                ZText {
                    height: parent.height
                    width: 70
                    text: "旋转角度："
                }
                ZSlider {
                    objectName: "rotationSlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 130
                    minimumValue: -180
                    maximumValue: 180
                    stepSize: 1
                    bindingValue: symbolArea.shownAngle
                    onUpdateValue: symbolArea.setRotation(newValue, editStartTime, true)
                }
                // A typed angle is stored as typed (190 stays 190 and shows as -170), so the
                // field takes a full turn either way; what it shows is always within 180.
                ZIntInput {
                    objectName: "rotationInput"
                    width: 60
                    height: 24
                    minimumValue: -360
                    maximumValue: 360
                    text: String(Math.round(symbolArea.shownAngle))
                    onUpdateValue: symbolArea.setRotation(newValue, editStartTime, false)
                }
            }
        }

        Loader {
            id: sizeLoader
            objectName: "sizeLoader"
            sourceComponent: symbolArea.lineMode ? lineComponent : sizeComponent
        }
    }

    Component {
        id: sizeComponent

        Column {
            id: sizeColumn
            objectName: "sizeColumn"
            spacing: 6

            readonly property rect editorRect: symbolArea.visual ? symbolArea.visual.editorRect
                                                                 : Qt.rect(0, 0, 0, 0)
            // The lock of width and height; not stored.
            property bool locked: true
            // The size a running percentage edit is relative to, by its edit start time.
            property var __percentStart: false
            property size __percentBase: Qt.size(0, 0)

            function percentBase(editStartTime) {
                if (editStartTime === false || editStartTime !== __percentStart) {
                    __percentBase = Qt.size(editorRect.width, editorRect.height)
                    __percentStart = editStartTime
                }
                return __percentBase
            }

            function applyWidth(w, editStartTime) {
                var r = editorRect
                var h = locked && r.width > 0 ? r.height * w / r.width : r.height
                symbolArea.setNewWidthAndHeight(w, h, symbolArea.mergeIdOf(editStartTime))
            }
            function applyHeight(h, editStartTime) {
                var r = editorRect
                var w = locked && r.height > 0 ? r.width * h / r.height : r.width
                symbolArea.setNewWidthAndHeight(w, h, symbolArea.mergeIdOf(editStartTime))
            }
            function applyWidthPercent(p, editStartTime) {
                var base = percentBase(editStartTime)
                symbolArea.setNewWidthAndHeight(base.width * p / 100,
                                                locked ? base.height * p / 100 : editorRect.height,
                                                symbolArea.mergeIdOf(editStartTime))
            }
            function applyHeightPercent(p, editStartTime) {
                var base = percentBase(editStartTime)
                symbolArea.setNewWidthAndHeight(locked ? base.width * p / 100 : editorRect.width,
                                                base.height * p / 100,
                                                symbolArea.mergeIdOf(editStartTime))
            }

            ZText {
                text: "尺寸"
                font.bold: true
            }

            Row {
                spacing: 8

                Column {
                    id: sizeRows
                    spacing: 6

                    Row {
                        spacing: 6
                        ZLabelIntInput {
                            objectName: "widthInput"
                            width: 150
                            label: "宽度："
                            value: Math.round(sizeColumn.editorRect.width)
                            minimumValue: 1
                            maximumValue: Document.maxPixelWidth
                            canSetMeasurement: true
                            onUpdateValue: sizeColumn.applyWidth(newValue, editStartTime)
                        }
                        ZIntInput {
                            objectName: "widthPercentInput"
                            width: 60
                            height: 24
                            text: "100"
                            showPercentLabel: true
                            minimumValue: 1
                            maximumValue: sizeColumn.editorRect.width > 0
                                          ? 100 * Document.maxPixelWidth / sizeColumn.editorRect.width
                                          : 100
                            onUpdateValue: sizeColumn.applyWidthPercent(newValue, editStartTime)
                        }
                    }
                    Row {
                        spacing: 6
                        ZLabelIntInput {
                            objectName: "heightInput"
                            width: 150
                            label: "高度："
                            value: Math.round(sizeColumn.editorRect.height)
                            minimumValue: 1
                            maximumValue: Document.maxPixelHeight
                            canSetMeasurement: true
                            onUpdateValue: sizeColumn.applyHeight(newValue, editStartTime)
                        }
                        ZIntInput {
                            objectName: "heightPercentInput"
                            width: 60
                            height: 24
                            text: "100"
                            showPercentLabel: true
                            minimumValue: 1
                            maximumValue: sizeColumn.editorRect.height > 0
                                          ? 100 * Document.maxPixelHeight / sizeColumn.editorRect.height
                                          : 100
                            onUpdateValue: sizeColumn.applyHeightPercent(newValue, editStartTime)
                        }
                    }
                }

                Canvas {
                    width: 8
                    height: sizeRows.height
                    onHeightChanged: requestPaint()
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        ctx.strokeStyle = "#909090"
                        ctx.lineWidth = 2
                        ctx.beginPath()
                        ctx.moveTo(0, height * 0.2)
                        ctx.lineTo(width - 1, height * 0.2)
                        ctx.lineTo(width - 1, height * 0.75)
                        ctx.lineTo(0, height * 0.75)
                        ctx.stroke()
                    }
                }

                Image {
                    objectName: "sizeLock"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 22
                    fillMode: Image.PreserveAspectFit
                    source: sizeColumn.locked ? "qrc:/images/lock.png" : "qrc:/images/unLock.png"

                    MouseArea {
                        anchors.fill: parent
                        onClicked: sizeColumn.locked = !sizeColumn.locked
                    }
                }
            }
        }
    }

    Component {
        id: lineComponent

        Column {
            id: lineColumn
            objectName: "lineColumn"
            spacing: 6

            property real lineLength: 100
            property real lineAngle: 0
            property var __percentStart: false
            property real __percentBase: 0

            function recompute() {
                var visual = symbolArea.visual
                var geometry = visual ? visual.geometry : null
                if (!geometry || geometry.controlPointCount() < 2)
                    return
                var p0 = geometry.controlPoint(0)
                var p1 = geometry.controlPoint(1)
                lineLength = zMath.distance(p0.x, p0.y, p1.x, p1.y)
                lineAngle = zMath.getAngleByLine(p0.x, p0.y, p1.x, p1.y)
            }

            function __updateControlPoint(length, angle, mergeId) {
                var visual = symbolArea.visual
                if (!visual)
                    return
                History.modifyShapeLineLengthAndAngle(visual, length, angle, lineLength, lineAngle,
                                                      mergeId)
            }

            // A new length, taken only when it differs from the current one.
            function setNewLength(length, mergeId) {
                if (Math.abs(length - lineLength) > 0.00001)
                    __updateControlPoint(length, lineAngle, mergeId)
            }

            Component.onCompleted: recompute()

            Connections {
                target: symbolArea.visual
                ignoreUnknownSignals: true
                function onGeometryChanged() { lineColumn.recompute() }
                function onEditorRectChanged() { lineColumn.recompute() }
            }
            Connections {
                target: symbolArea.visual ? symbolArea.visual.geometry : null
                ignoreUnknownSignals: true
                function onControlPointChanged() { lineColumn.recompute() }
            }

            ZText {
                text: "尺寸"
                font.bold: true
            }

            Row {
                spacing: 6
                ZLabelIntInput {
                    objectName: "lengthInput"
                    width: 150
                    label: "长度："
                    value: Math.round(lineColumn.lineLength)
                    minimumValue: 1
                    maximumValue: Document.maxPixelWidth
                    canSetMeasurement: true
                    // A typed length is its own undo step.
                    onUpdateValue: lineColumn.setNewLength(newValue,
                                                           symbolArea.mergeIdOf(editStartTime))
                }
                ZIntInput {
                    objectName: "lengthPercentInput"
                    width: 60
                    height: 24
                    text: "100"
                    showPercentLabel: true
                    minimumValue: 1
                    maximumValue: lineColumn.lineLength > 0
                                  ? 100 * Document.maxPixelWidth / lineColumn.lineLength : 100
                    onUpdateValue: {
                        if (editStartTime === false || editStartTime !== lineColumn.__percentStart) {
                            lineColumn.__percentBase = lineColumn.lineLength
                            lineColumn.__percentStart = editStartTime
                        }
                        lineColumn.setNewLength(lineColumn.__percentBase * newValue / 100,
                                                symbolArea.mergeIdOf(editStartTime))
                    }
                }
            }
        }
    }
}

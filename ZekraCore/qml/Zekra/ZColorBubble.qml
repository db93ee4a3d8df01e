import QtQuick 2.12
import Zekra 1.0
import "ZEditTime.js" as ZEditTime

// The colour bubble: a popup with an arrow on its top edge. It offers a plain colour (a colour
// field with hue bar, alpha bar, hex input, eyedropper, the recently used colours and the
// palette of ZColorDialogHelper) and, when asked, the kinds "no colour" and gradient (type,
// angle, indent, location and colour stops; the colour field then edits the selected stop).
// It shows what its owner sets before popup() (showType, currentColor, shapeGradients) and
// reports the user's choices through its signals; the owner's data changes only through the
// owner. The owner may bind currentColor (the bubble shows the user's choice at once and
// follows currentColor when it changes); the kind tabs set showType themselves.
//
// Merge ids: the values of one continuous edit (a drag in the colour field, on a bar or of a
// stop, a drag or wheel turn on a number) are sent with one merge id (an edit start time), and
// editFinished(mergeId) follows when the edit ends; a single change (a click in the palette, a
// typed value, the eyedropper, adding or removing a stop) is sent with the merge id -1.
// colorChanged's merge is true exactly for the values of a continuous edit.
ZBubble {
    id: bubble

    // The kind shown: 0 no colour, 1 plain colour, 2 gradient.
    property int showType: 1
    property color currentColor: "white"
    // The gradient shown for showType 2: [type (0 linear, 1 radial, 2 angle, 3 symmetric),
    // angle, indent, location x, location y, then one [position, colour] pair per stop (a flat
    // position, colour, position, colour... tail is read as well)].
    property var shapeGradients: []
    // Whether the kind tabs offer "no colour" and the gradient.
    property bool showNoUse: false
    property bool showGradient: false
    // Whether the plain colour's alpha can be edited.
    property bool showAlpha: true
    // Where popup() opens the bubble: below parentItem (or the visual parent), moved by
    // offsetX and offsetY, with the arrow tip arrowOffset from the bubble's left edge (below
    // 0: under the middle of the anchor).
    property real offsetX: 0
    property real offsetY: 0
    property real arrowOffset: -1
    // The helper whose used colours and palette the bubble shows: the engine's shared one, so
    // that a colour used in one bubble shows in all of them at once.
    readonly property var helper: Zekra.colorDialogHelper

    signal colorChanged(color newColor, bool merge, var mergeId)
    // colors: one [position, colour] pair per stop, in the stops' order.
    signal updateColors(var colors, var mergeId)
    signal updateLocationX(real x, var mergeId)
    signal updateLocationY(real y, var mergeId)
    // newGradientType: "Linear", "Radial", "Angle" or "Symmetric".
    signal updateGradientType(string newGradientType)
    signal updateColorsAngle(real newValue, var mergeId)
    signal updateColorsIndent(real newValue, var mergeId)
    // The user chose another kind (0, 1 or 2).
    signal showTypeActived(int newShowType)
    // The continuous edit that sent its values with mergeId has ended.
    signal editFinished(var mergeId)

    readonly property var gradientTypeNames: ["Linear", "Radial", "Angle", "Symmetric"]
    readonly property var gradientStyleLabels: ["线性", "辐射", "角度", "对称"]

    // The gradient as read from shapeGradients.
    property int __gradientType: 0
    property real __gradientAngle: 90
    property real __gradientIndent: 100
    property real __locationX: 0
    property real __locationY: 0
    // [[position, colour], ...] in the owner's order.
    property var __stops: []
    property int __selectedStop: 0
    // The plain colour shown: currentColor, or the user's last choice until currentColor
    // changes.
    property color __shownColor: currentColor
    // The colour the colour field edits: the plain colour, or the selected stop's colour.
    readonly property color __editedColor: showType === 2 ? __stopColor(__selectedStop)
                                                          : __shownColor
    // The field's hue, saturation, value and alpha (kept apart from the colour so that a
    // grey keeps the hue the user chose).
    property real __hue: 0
    property real __saturation: 0
    property real __value: 1
    property real __alpha: 1
    // The merge id of the continuous edit in progress, or -1.
    property var __editId: -1

    width: 250
    height: column.y + column.height + 10
    visible: false

    // Opens the bubble under its anchor.
    function popup() {
        var anchor = parentItem ? parentItem : bubble.parent
        if (!anchor)
            return
        arrow.tipX = arrowOffset >= 0 ? arrowOffset : anchor.width / 2 - offsetX
        __shownColor = currentColor
        __readGradient()
        __takeColor(__editedColor)
        show(offsetX, anchor.height + offsetY)
    }

    function __stopColor(index) {
        if (index < 0 || index >= __stops.length)
            return "white"
        return __stops[index][1]
    }

    function __readGradient() {
        var g = shapeGradients
        var stops = []
        if (g && g.length >= 5) {
            __gradientType = Math.max(0, Math.min(3, Math.round(Number(g[0])) || 0))
            __gradientAngle = isFinite(Number(g[1])) ? Number(g[1]) : 90
            __gradientIndent = isFinite(Number(g[2])) ? Number(g[2]) : 100
            __locationX = isFinite(Number(g[3])) ? Number(g[3]) : 0
            __locationY = isFinite(Number(g[4])) ? Number(g[4]) : 0
            for (var i = 5; i < g.length; ++i) {
                var item = g[i]
                if (item !== null && typeof item === "object" && item.length === 2) {
                    stops.push([Number(item[0]), Qt.lighter(item[1], 1.0)])
                } else if (i + 1 < g.length) {
                    stops.push([Number(item), Qt.lighter(g[i + 1], 1.0)])
                    ++i
                }
            }
        }
        __stops = stops
        if (__selectedStop >= stops.length)
            __selectedStop = Math.max(0, stops.length - 1)
    }

    // Shows c in the colour field; a colour without hue (or saturation) keeps the field's.
    function __takeColor(c) {
        c = Qt.lighter(c, 1.0)
        if (c.hsvSaturation > 0 && c.hsvHue >= 0)
            __hue = c.hsvHue
        if (c.hsvValue > 0)
            __saturation = c.hsvSaturation
        __value = c.hsvValue
        __alpha = c.a
    }

    function __fieldColor() {
        return Qt.hsva(__hue, __saturation, __value, showAlpha || showType === 2 ? __alpha : 1)
    }

    // Starts a continuous edit unless one runs: a popup repeats the press before the release
    // (ZPopup), which continues the drag in progress.
    function __beginEdit() {
        if (__editId === -1)
            __editId = ZEditTime.next()
    }

    function __endEdit() {
        if (__editId === -1)
            return
        var id = __editId
        __editId = -1
        if (showType === 1 || showType === 2)
            helper.appendUsedColor(__editedColor)
        editFinished(id)
    }

    // Sends c as the plain colour or the selected stop's colour, as part of the edit in
    // progress (or alone).
    function __sendColor(c) {
        var merge = __editId !== -1
        if (showType === 2) {
            if (__selectedStop < 0 || __selectedStop >= __stops.length)
                return
            var stops = __copyStops()
            stops[__selectedStop][1] = c
            __sendStops(stops)
        } else {
            if (Qt.colorEqual(c, __shownColor))
                return
            __shownColor = c
            colorChanged(c, merge, merge ? __editId : -1)
        }
        if (!merge)
            helper.appendUsedColor(c)
    }

    function __copyStops() {
        var copy = []
        for (var i = 0; i < __stops.length; ++i)
            copy.push([__stops[i][0], __stops[i][1]])
        return copy
    }

    function __sendStops(stops) {
        __stops = stops
        updateColors(__copyStops(), __editId !== -1 ? __editId : -1)
    }

    // A colour chosen at once (palette, used colours, hex input, eyedropper).
    function __choose(c) {
        __editId = -1
        __takeColor(c)
        __sendColor(Qt.lighter(c, 1.0))
    }

    function __chooseType(n) {
        if (n === showType)
            return
        showType = n
        __readGradient()
        __takeColor(__editedColor)
        showTypeActived(n)
    }

    function __hexText(c) {
        c = Qt.lighter(c, 1.0)
        var s = c.toString()
        return s.toUpperCase()
    }

    onShapeGradientsChanged: {
        __readGradient()
        if (__editId === -1 && showType === 2)
            __takeColor(__editedColor)
    }
    onCurrentColorChanged: {
        __shownColor = currentColor
        if (__editId === -1 && showType !== 2)
            __takeColor(currentColor)
    }
    onShowTypeChanged: __takeColor(__editedColor)

    // The arrow on the top edge, and the panel under it.
    Item {
        id: arrow
        property real tipX: bubble.width / 2
        x: Math.max(1, Math.min(bubble.width - width - 1, tipX - width / 2))
        width: 20
        height: 11
        z: 1
        clip: true
        Rectangle {
            x: (parent.width - width) / 2
            y: parent.height - height / 2
            width: 10 * Math.SQRT2
            height: width
            rotation: 45
            antialiasing: true
            color: "white"
            border.color: "#969796"
        }
    }
    Rectangle {
        id: panel
        y: 10
        width: bubble.width
        height: bubble.height - 10
        color: "white"
        border.color: "#969796"
        // Presses on the panel's empty parts stay in the bubble.
        MouseArea { anchors.fill: parent }
    }

    Column {
        id: column
        x: 10
        y: 20
        width: bubble.width - 20
        spacing: 8

        // The kind tabs.
        Row {
            id: tabs
            objectName: "kindTabs"
            spacing: 4
            visible: bubble.showNoUse || bubble.showGradient
            Repeater {
                model: [{ kind: 0, label: "无" }, { kind: 1, label: "纯色" },
                        { kind: 2, label: "渐变" }]
                delegate: Rectangle {
                    objectName: "kindTab" + modelData.kind
                    visible: modelData.kind === 1 || (modelData.kind === 0 && bubble.showNoUse)
                             || (modelData.kind === 2 && bubble.showGradient)
                    width: 56
                    height: 24
                    color: bubble.showType === modelData.kind ? "#a70000"
                                                               : tabArea.containsMouse ? "#eeeeee"
                                                                                       : "white"
                    border.color: bubble.showType === modelData.kind ? "#a70000" : "#c0c0c0"
                    Text {
                        anchors.centerIn: parent
                        text: modelData.label
                        color: bubble.showType === modelData.kind ? "white" : "#333333"
                        font.family: uiStyle.basicFontFamily
                        font.pixelSize: uiStyle.basicFontSize
                    }
                    ZButtonArea {
                        id: tabArea
                        anchors.fill: parent
                        onClicked: bubble.__chooseType(modelData.kind)
                    }
                }
            }
        }

        // No colour.
        Item {
            visible: bubble.showType === 0
            width: column.width
            height: 60
            ZChequerboard {
                anchors.centerIn: parent
                width: 60
                height: 40
                Canvas {
                    anchors.fill: parent
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        ctx.strokeStyle = "#d00000"
                        ctx.lineWidth = 2
                        ctx.beginPath()
                        ctx.moveTo(width, 0)
                        ctx.lineTo(0, height)
                        ctx.stroke()
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    border.color: "#898989"
                }
            }
        }

        // The gradient's stops and parameters.
        Column {
            id: gradientPart
            visible: bubble.showType === 2
            width: column.width
            spacing: 6

            Item {
                id: stopBar
                objectName: "stopBar"
                width: column.width
                height: 34

                ZChequerboard {
                    id: ramp
                    x: 6
                    width: parent.width - 12
                    height: 18
                    ZGradientBackgroundContent {
                        anchors.fill: parent
                        gradientStyle: "线性"
                        gradientAngle: 0
                        gradientModel: bubble.__stops
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        border.color: "#898989"
                    }
                    // A click on the ramp adds a stop there with the selected stop's colour.
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            var stops = bubble.__copyStops()
                            var position = Math.min(1, Math.max(0, mouse.x / width))
                            stops.push([position, bubble.__stopColor(bubble.__selectedStop)])
                            bubble.__editId = -1
                            bubble.__sendStops(stops)
                            bubble.__selectedStop = stops.length - 1
                        }
                    }
                }
                Repeater {
                    model: bubble.__stops.length
                    delegate: Item {
                        id: handle
                        objectName: "stopHandle" + index
                        property real position: bubble.__stops[index] ? bubble.__stops[index][0]
                                                                      : 0
                        x: ramp.x + position * ramp.width - width / 2
                        y: ramp.height + 2
                        width: 12
                        height: 14
                        Canvas {
                            anchors.fill: parent
                            property bool selected: bubble.__selectedStop === index
                            property color fill: bubble.__stopColor(index)
                            onSelectedChanged: requestPaint()
                            onFillChanged: requestPaint()
                            onPaint: {
                                var ctx = getContext("2d")
                                ctx.reset()
                                ctx.fillStyle = fill
                                ctx.strokeStyle = selected ? "#a70000" : "#606060"
                                ctx.lineWidth = selected ? 2 : 1
                                ctx.beginPath()
                                ctx.moveTo(width / 2, 1)
                                ctx.lineTo(width - 1, 5)
                                ctx.lineTo(width - 1, height - 1)
                                ctx.lineTo(1, height - 1)
                                ctx.lineTo(1, 5)
                                ctx.closePath()
                                ctx.fill()
                                ctx.stroke()
                            }
                        }
                        // Press selects the stop; a drag moves it along the ramp.
                        MouseArea {
                            anchors.fill: parent
                            property real pressX: 0
                            property real startPosition: 0
                            property bool moved: false
                            onPressed: {
                                if (moved && bubble.__editId !== -1)
                                    return
                                bubble.__selectedStop = index
                                bubble.__takeColor(bubble.__stopColor(index))
                                pressX = mapToItem(stopBar, mouse.x, mouse.y).x
                                startPosition = handle.position
                                moved = false
                            }
                            onPositionChanged: {
                                var dx = mapToItem(stopBar, mouse.x, mouse.y).x - pressX
                                var p = Math.min(1, Math.max(0, startPosition + dx / ramp.width))
                                if (p === handle.position)
                                    return
                                if (!moved) {
                                    moved = true
                                    bubble.__beginEdit()
                                }
                                var stops = bubble.__copyStops()
                                stops[index][0] = p
                                bubble.__sendStops(stops)
                            }
                            onReleased: {
                                moved = false
                                bubble.__endEdit()
                            }
                            onCanceled: {
                                moved = false
                                bubble.__endEdit()
                            }
                        }
                    }
                }
            }

            Row {
                spacing: 8
                ZComboBox {
                    objectName: "gradientTypeBox"
                    width: 80
                    model: bubble.gradientStyleLabels
                    currentIndex: bubble.__gradientType
                    onActivated: {
                        if (index !== bubble.__gradientType)
                            bubble.updateGradientType(bubble.gradientTypeNames[index])
                    }
                }
                ZLabelButton {
                    objectName: "removeStopButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "删除色标"
                    enabled: bubble.__stops.length > 2
                    onClicked: {
                        var stops = bubble.__copyStops()
                        stops.splice(bubble.__selectedStop, 1)
                        bubble.__editId = -1
                        bubble.__selectedStop = Math.max(0, bubble.__selectedStop - 1)
                        bubble.__sendStops(stops)
                        bubble.__takeColor(bubble.__stopColor(bubble.__selectedStop))
                    }
                }
            }

            Grid {
                columns: 2
                columnSpacing: 10
                rowSpacing: 6
                ZColorBubbleNumber {
                    objectName: "angleInput"
                    label: "角度"
                    value: bubble.__gradientAngle
                    minimumValue: 0
                    maximumValue: 360
                    onSend: bubble.updateColorsAngle(newValue, mergeId)
                    onFinished: bubble.editFinished(mergeId)
                }
                ZColorBubbleNumber {
                    objectName: "indentInput"
                    label: "范围"
                    value: bubble.__gradientIndent
                    minimumValue: 1
                    maximumValue: 1000
                    onSend: bubble.updateColorsIndent(newValue, mergeId)
                    onFinished: bubble.editFinished(mergeId)
                }
                ZColorBubbleNumber {
                    objectName: "locationXInput"
                    label: "X"
                    value: bubble.__locationX
                    minimumValue: -100
                    maximumValue: 100
                    onSend: bubble.updateLocationX(newValue, mergeId)
                    onFinished: bubble.editFinished(mergeId)
                }
                ZColorBubbleNumber {
                    objectName: "locationYInput"
                    label: "Y"
                    value: bubble.__locationY
                    minimumValue: -100
                    maximumValue: 100
                    onSend: bubble.updateLocationY(newValue, mergeId)
                    onFinished: bubble.editFinished(mergeId)
                }
            }
        }

        // The colour editor: field, hue bar, alpha bar, hex input and eyedropper.
        Column {
            id: colourPart
            visible: bubble.showType === 1 || (bubble.showType === 2 && bubble.__stops.length > 0)
            width: column.width
            spacing: 8

            Row {
                spacing: 10
                // Saturation to the right, value upwards.
                Item {
                    id: field
                    objectName: "colorField"
                    width: 196
                    height: 110
                    Rectangle {
                        anchors.fill: parent
                        color: Qt.hsva(bubble.__hue, 1, 1, 1)
                    }
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: "#ffffffff" }
                            GradientStop { position: 1; color: "#00ffffff" }
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0; color: "#00000000" }
                            GradientStop { position: 1; color: "#ff000000" }
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        border.color: "#898989"
                    }
                    Rectangle {
                        x: bubble.__saturation * field.width - width / 2
                        y: (1 - bubble.__value) * field.height - height / 2
                        width: 9
                        height: 9
                        radius: 4.5
                        color: "transparent"
                        border.color: bubble.__value > 0.5 ? "black" : "white"
                        border.width: 2
                    }
                    MouseArea {
                        anchors.fill: parent
                        preventStealing: true
                        function pick(mx, my) {
                            bubble.__saturation = Math.min(1, Math.max(0, mx / field.width))
                            bubble.__value = 1 - Math.min(1, Math.max(0, my / field.height))
                            bubble.__sendColor(bubble.__fieldColor())
                        }
                        onPressed: {
                            bubble.__beginEdit()
                            pick(mouse.x, mouse.y)
                        }
                        onPositionChanged: pick(mouse.x, mouse.y)
                        onReleased: bubble.__endEdit()
                        onCanceled: bubble.__endEdit()
                    }
                }
                // Hue, red at the top.
                Item {
                    id: hueBar
                    objectName: "hueBar"
                    width: 24
                    height: field.height
                    Rectangle {
                        anchors.fill: parent
                        border.color: "#898989"
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: Qt.hsva(0, 1, 1, 1) }
                            GradientStop { position: 1 / 6; color: Qt.hsva(1 / 6, 1, 1, 1) }
                            GradientStop { position: 2 / 6; color: Qt.hsva(2 / 6, 1, 1, 1) }
                            GradientStop { position: 3 / 6; color: Qt.hsva(3 / 6, 1, 1, 1) }
                            GradientStop { position: 4 / 6; color: Qt.hsva(4 / 6, 1, 1, 1) }
                            GradientStop { position: 5 / 6; color: Qt.hsva(5 / 6, 1, 1, 1) }
                            GradientStop { position: 1.0; color: Qt.hsva(0.999, 1, 1, 1) }
                        }
                    }
                    Rectangle {
                        x: -2
                        y: bubble.__hue * hueBar.height - 2
                        width: hueBar.width + 4
                        height: 4
                        color: "transparent"
                        border.color: "#333333"
                    }
                    MouseArea {
                        anchors.fill: parent
                        preventStealing: true
                        function pick(my) {
                            bubble.__hue = Math.min(0.999, Math.max(0, my / hueBar.height))
                            bubble.__sendColor(bubble.__fieldColor())
                        }
                        onPressed: {
                            bubble.__beginEdit()
                            pick(mouse.y)
                        }
                        onPositionChanged: pick(mouse.y)
                        onReleased: bubble.__endEdit()
                        onCanceled: bubble.__endEdit()
                    }
                }
            }

            // Alpha, transparent at the left.
            Item {
                id: alphaBar
                objectName: "alphaBar"
                visible: bubble.showAlpha || bubble.showType === 2
                width: column.width
                height: 12
                ZChequerboard {
                    anchors.fill: parent
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop {
                                position: 0
                                color: Qt.hsva(bubble.__hue, bubble.__saturation, bubble.__value, 0)
                            }
                            GradientStop {
                                position: 1
                                color: Qt.hsva(bubble.__hue, bubble.__saturation, bubble.__value, 1)
                            }
                        }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    border.color: "#898989"
                }
                Rectangle {
                    x: bubble.__alpha * alphaBar.width - 2
                    y: -2
                    width: 4
                    height: alphaBar.height + 4
                    color: "transparent"
                    border.color: "#333333"
                }
                MouseArea {
                    anchors.fill: parent
                    preventStealing: true
                    function pick(mx) {
                        bubble.__alpha = Math.min(1, Math.max(0, mx / alphaBar.width))
                        bubble.__sendColor(bubble.__fieldColor())
                    }
                    onPressed: {
                        bubble.__beginEdit()
                        pick(mouse.x)
                    }
                    onPositionChanged: pick(mouse.x)
                    onReleased: bubble.__endEdit()
                    onCanceled: bubble.__endEdit()
                }
            }

            Row {
                spacing: 8
                ZChequerboard {
                    width: 40
                    height: 24
                    Rectangle {
                        objectName: "colorPreview"
                        anchors.fill: parent
                        color: bubble.__editedColor
                        border.color: "#898989"
                    }
                }
                ZTextInput {
                    id: hexInput
                    objectName: "hexInput"
                    width: 110
                    height: 24
                    showBackground: true
                    maximumLength: 9
                    // Escape puts the shown colour back and closes the bubble.
                    passEscape: true
                    text: bubble.__hexText(bubble.__editedColor)
                    onUpdateValue: {
                        var s = String(newValue).trim()
                        if (s.charAt(0) !== "#")
                            s = "#" + s
                        if (/^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/.test(s)) {
                            var c = Qt.lighter(s, 1.0)
                            if (!bubble.showAlpha && bubble.showType !== 2)
                                c = Qt.rgba(c.r, c.g, c.b, 1)
                            bubble.__choose(c)
                        }
                        text = Qt.binding(function() {
                            return bubble.__hexText(bubble.__editedColor)
                        })
                    }
                }
                ZLabelButton {
                    objectName: "eyedropperButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "取色"
                    onClicked: {
                        var before = bubble.__editedColor
                        var picked = bubble.helper.grabColor(bubble.__popup)
                        if (bubble.isPopup)
                            bubble.forceActiveFocus()
                        if (!Qt.colorEqual(picked, before))
                            bubble.__choose(picked)
                    }
                }
            }

            Text {
                text: "最近使用"
                color: "#666666"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize - 1
            }
            Row {
                objectName: "usedColors"
                spacing: 4
                height: 20
                Repeater {
                    model: bubble.helper.usedColor
                    delegate: ZColorBubbleCell {
                        width: 20
                        height: 20
                        cellColor: modelData
                        onPicked: bubble.__choose(modelData)
                    }
                }
            }

            Grid {
                objectName: "palette"
                columns: 8
                spacing: 2
                Repeater {
                    model: bubble.helper.defaultColors
                    delegate: ZColorBubbleCell {
                        width: 26
                        height: 14
                        cellColor: modelData
                        onPicked: bubble.__choose(modelData)
                    }
                }
            }
        }
    }

    onPopupDismissed: __endEdit()
}

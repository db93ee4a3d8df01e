// The canvas panel, in three pages chosen by the tabs at its left:
//   "画笔": the canvas modes (the main window's seven canvas-mode actions as buttons) and the
//   controls of the mode: in the painting modes the paint colour (a colour bubble and a few
//   swatches) and the library's brush tips; in the Select mode the six drawing tools of a
//   selection outline and the four ways it combines with the selection; in the colour-region
//   modes (magic eraser, paint bucket, cut out shape) the colour channel compared, its
//   tolerance, the smoothness of the traced outline and the bucket's fill colour;
//   "笔刷": the current brush's size, flow, span and angle, and "收藏画笔", which keeps the
//   brush with its settings and a sample stroke in one of the user's brush-style packages
//   (through the favourites dialog);
//   "抖动": its jitters of size, flow, angle, place, hue, saturation and lightness.
// The last two pages belong to the painting modes only.
// Everything here belongs to the canvas editor and its current brush, not to the
// document: nothing goes into the undo history. While the canvas editor is not the page
// view's tool (before a double click on the canvas) the controls are off.
import QtQuick 2.5
import Zekra 1.0

ZAttributeEditor {
    id: panel

    // The main window's action set, handed in by the property strip that hosts the panel.
    property var actions: null

    readonly property var editor: Explorer.currentTool
                                  && Explorer.currentTool.name === "Canvas Editor"
                                  ? Explorer.currentTool : null
    readonly property var brush: editor ? editor.brush : null
    // The editor's mode (EditorMode), -1 without an editor.
    readonly property int mode: editor ? editor.mode : -1
    // Pen, eraser and smear paint with the brush; Select draws outlines; the rest fill regions.
    readonly property bool painting: mode <= 2
    readonly property bool selecting: mode === 3
    readonly property bool matting: mode >= 4 && mode <= 6
    readonly property var tips: Resource.defaultBrush || []
    // The mode buttons: the action and the picture beside this file of each.
    readonly property var modes: [
        { action: "canvasPenAction", icon: "modePen.png" },
        { action: "canvasEraseAction", icon: "modeEraser.png" },
        { action: "canvasSmearAction", icon: "modeSmear.png" },
        { action: "canvasMagicEraseAction", icon: "modeMagicEraser.png" },
        { action: "canvasColorBoxAction", icon: "modeColorBox.png" },
        { action: "canvasCutoutShapeAction", icon: "modeCutoutShape.png" },
        { action: "canvasSelectAction", icon: "modeSelect.png" }
    ]
    // The drawing tools of the Select mode, in DrawToolMode order.
    readonly property var drawTools: [
        { name: "Rectangle", icon: "toolRectangle.png", text: qsTr("矩形") },
        { name: "Ellipse", icon: "toolEllipse.png", text: qsTr("椭圆") },
        { name: "Polygon", icon: "toolPolygon.png", text: qsTr("多边形（双击闭合）") },
        { name: "Bezier", icon: "toolBezier.png", text: qsTr("贝塞尔曲线（回到起点闭合）") },
        { name: "Magic", icon: "toolMagic.png", text: qsTr("魔棒") },
        { name: "Lasso", icon: "toolLasso.png", text: qsTr("磁性套索（双击闭合）") }
    ]
    // How a new outline combines with the selection, in OperatorMode order.
    readonly property var operators: [
        { name: "Replace", icon: "opReplace.png", text: qsTr("新选区") },
        { name: "Unite", icon: "opUnite.png", text: qsTr("添加到选区") },
        { name: "Intersect", icon: "opIntersect.png", text: qsTr("与选区交叉") },
        { name: "Substract", icon: "opSubstract.png", text: qsTr("从选区减去") }
    ]
    // The colour channels the colour-region tools compare, in the editor's channel order, each
    // with the editor property of its tolerance.
    readonly property var channels: [
        { text: qsTr("色相"), tolerance: "mattingHueTol" },
        { text: qsTr("饱和"), tolerance: "mattingSatTol" },
        { text: qsTr("明度"), tolerance: "mattingValTol" },
        { text: qsTr("红"), tolerance: "mattingRedTol" },
        { text: qsTr("绿"), tolerance: "mattingGreenTol" },
        { text: qsTr("蓝"), tolerance: "mattingBlueTol" }
    ]
    readonly property int channel: editor ? editor.mattingChanel : 2
    readonly property string channelTolerance: channel >= 0 && channel < channels.length
                                               ? channels[channel].tolerance : "mattingValTol"

    // Colours a click makes the paint colour.
    readonly property var swatches: ["#000000", "#ffffff", "#e02020", "#20a040", "#2060e0",
        "#f0c000"]

    // The page shown beside the tabs: "paint" (modes, colour, tips), "brush" (size, flow,
    // span, angle) or "jitter".
    property string page: "paint"

    implicitWidth: tabs.width + 10 + Math.max(paintPage.width, brushPage.width, jitterPage.width)
    implicitHeight: 86

    // The pen values of the current brush, read and written through the editor, which keeps
    // them in their ranges.
    function valueOf(name) {
        var v = brush ? editor[name] : undefined
        return typeof v === "number" && isFinite(v) ? Math.round(v) : 0
    }

    function write(name, value) {
        if (brush && editor[name] !== value)
            editor[name] = value
    }

    // An editor value that does not hang on the current brush (the colour-region settings).
    function editorValue(name) {
        var v = editor ? editor[name] : undefined
        return typeof v === "number" && isFinite(v) ? Math.round(v) : 0
    }

    function writeEditor(name, value) {
        if (editor && editor[name] !== value)
            editor[name] = value
    }

    // The brush and jitter pages show only in the painting modes.
    onPaintingChanged: {
        if (!painting)
            page = "paint"
    }

    function tipIsCurrent(tip) {
        return !!brush && !!tip && String(editor.source) === String(tip.brush)
    }

    Column {
        id: tabs

        objectName: "canvasTabs"
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Repeater {
            model: [
                { page: "paint", text: qsTr("画笔") },
                { page: "brush", text: qsTr("笔刷") },
                { page: "jitter", text: qsTr("抖动") }
            ]

            Rectangle {
                readonly property bool chosen: panel.page === modelData.page

                objectName: "canvasTab_" + modelData.page
                visible: modelData.page === "paint" || panel.painting
                width: 40
                height: 24
                radius: 2
                color: chosen ? "#2080d0" : tabArea.containsMouse ? "#dddddd" : "transparent"
                border.color: chosen ? "#2080d0" : "#c0c0c0"

                Text {
                    anchors.centerIn: parent
                    text: modelData.text
                    color: parent.chosen ? "white" : "#333333"
                    font.family: uiStyle.basicFontFamily
                    font.pixelSize: uiStyle.basicFontSize
                }
                MouseArea {
                    id: tabArea

                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: panel.page = modelData.page
                }
            }
        }
    }

    Row {
        id: paintPage

        objectName: "canvasPaintPage"
        anchors.left: tabs.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        // Closer in the other modes, whose controls fill the strip's narrow width.
        spacing: panel.painting ? 12 : 8
        visible: panel.page === "paint"

        Column {
            spacing: 4

            Grid {
                objectName: "canvasModes"
                columns: 4
                spacing: 2

                Repeater {
                    model: panel.modes

                    ZToolButton {
                        readonly property var action: panel.actions
                                                      ? panel.actions[modelData.action] : null

                        objectName: modelData.action
                        checkable: true
                        checked: !!action && action.checked
                        enabled: !!action && action.enabled
                        iconSource: Qt.resolvedUrl(modelData.icon)
                        tooltip: action ? action.text : ""
                        onClicked: {
                            if (action)
                                action.trigger()
                        }
                    }
                }
            }
            Text {
                objectName: "canvasHint"
                visible: !panel.editor
                width: 88
                wrapMode: Text.Wrap
                text: qsTr("双击画布开始绘制")
                color: "#777777"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize - 1
            }
        }

        Column {
            spacing: 4
            visible: panel.painting
            enabled: !!panel.editor
            opacity: enabled ? 1 : 0.4

            Text {
                text: qsTr("颜色")
                color: "#333333"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }
            ZColorPicker {
                objectName: "canvasColor"
                width: 86
                color: panel.editor ? panel.editor.color : "black"
                showAlpha: true
                onUpdateColor: {
                    if (panel.editor)
                        panel.editor.color = newColor
                }
            }
            Row {
                objectName: "canvasSwatches"
                spacing: 2

                Repeater {
                    model: panel.swatches

                    Rectangle {
                        objectName: "canvasSwatch" + index
                        width: 13
                        height: 13
                        color: modelData
                        border.color: "#8a8a8a"
                        border.width: 1

                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                if (panel.editor)
                                    panel.editor.color = modelData
                            }
                        }
                    }
                }
            }
        }

        Grid {
            objectName: "canvasTips"
            rows: 2
            flow: Grid.TopToBottom
            spacing: 2
            visible: panel.painting
            enabled: !!panel.brush

            Repeater {
                model: panel.tips

                ZToolButton {
                    objectName: "canvasTip" + index
                    width: 30
                    height: 28
                    checkable: true
                    checked: panel.tipIsCurrent(modelData)
                    iconSource: modelData.icon
                    tooltip: qsTr("笔尖 %1").arg(index + 1)
                    onClicked: {
                        if (panel.brush && modelData.brush)
                            panel.editor.source = modelData.brush
                    }
                }
            }
        }

        // Select: the drawing tool of the next outline and how it joins the selection.
        Column {
            objectName: "canvasSelectTools"
            spacing: 4
            visible: panel.selecting

            Text {
                text: qsTr("绘制")
                color: "#333333"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }
            Grid {
                columns: 3
                spacing: 2

                Repeater {
                    model: panel.drawTools

                    ZToolButton {
                        objectName: "canvasDraw" + modelData.name
                        checkable: true
                        checked: !!panel.editor && panel.editor.drawToolMode === index
                        iconSource: Qt.resolvedUrl(modelData.icon)
                        tooltip: modelData.text
                        onClicked: {
                            if (panel.editor)
                                panel.editor.drawToolMode = index
                        }
                    }
                }
            }
        }
        Column {
            objectName: "canvasOperators"
            spacing: 4
            visible: panel.selecting

            Text {
                text: qsTr("选区运算")
                color: "#333333"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }
            Grid {
                columns: 2
                spacing: 2

                Repeater {
                    model: panel.operators

                    ZToolButton {
                        objectName: "canvasOperator" + modelData.name
                        checkable: true
                        checked: !!panel.editor && panel.editor.operatorMode === index
                        iconSource: Qt.resolvedUrl(modelData.icon)
                        tooltip: modelData.text
                        onClicked: {
                            if (panel.editor)
                                panel.editor.operatorMode = index
                        }
                    }
                }
            }
        }

        // The colour-region modes: the channel compared with the pressed pixel, how far a
        // pixel may differ in it, how round the traced outline is, and the bucket's colour.
        Column {
            objectName: "canvasChannels"
            spacing: 4
            visible: panel.matting

            Text {
                text: qsTr("通道")
                color: "#333333"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }
            Grid {
                columns: 3
                spacing: 2

                Repeater {
                    model: panel.channels

                    Rectangle {
                        readonly property bool chosen: panel.channel === index

                        objectName: "canvasChannel" + index
                        width: 30
                        height: 24
                        radius: 2
                        color: chosen ? "#c4c4c4" : channelArea.containsMouse ? "#dddddd"
                                                                               : "transparent"
                        border.color: chosen ? "#8a8a8a" : "#c0c0c0"

                        Text {
                            anchors.centerIn: parent
                            text: modelData.text
                            color: "#333333"
                            font.family: uiStyle.basicFontFamily
                            font.pixelSize: uiStyle.basicFontSize - 1
                        }
                        MouseArea {
                            id: channelArea

                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: panel.writeEditor("mattingChanel", index)
                        }
                    }
                }
            }
        }
        Grid {
            anchors.verticalCenter: parent.verticalCenter
            columns: 2
            columnSpacing: 4
            rowSpacing: 3
            visible: panel.matting

            Text {
                height: 24
                verticalAlignment: Text.AlignVCenter
                text: qsTr("容差")
                color: "#333333"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }
            ZIntInput {
                objectName: "canvasChannelTolerance"
                width: 40
                height: 24
                text: String(panel.editorValue(panel.channelTolerance))
                minimumValue: 0
                maximumValue: 100
                onUpdateValue: panel.writeEditor(panel.channelTolerance, Math.round(newValue))
            }
            Text {
                height: 24
                verticalAlignment: Text.AlignVCenter
                text: qsTr("平滑")
                color: "#333333"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }
            ZIntInput {
                objectName: "canvasTracingTolerance"
                width: 40
                height: 24
                text: String(panel.editorValue("tracingTol"))
                minimumValue: 0
                maximumValue: 100
                onUpdateValue: panel.writeEditor("tracingTol", Math.round(newValue))
            }
            // The fill colour serves the paint bucket only.
            Text {
                height: 24
                verticalAlignment: Text.AlignVCenter
                text: qsTr("填充")
                color: "#333333"
                opacity: fillColour.enabled ? 1 : 0.4
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }
            ZColorPicker {
                id: fillColour

                objectName: "canvasFillColor"
                width: 40
                height: 24
                enabled: panel.mode === 6
                opacity: enabled ? 1 : 0.4
                color: panel.editor ? panel.editor.fillColor : "black"
                showAlpha: true
                onUpdateColor: {
                    if (panel.editor)
                        panel.editor.fillColor = newColor
                }
            }
        }
    }

    // The brush's values and, below them, "收藏画笔"; the strip is too narrow for a column
    // beside them.
    Column {
        id: brushPage

        anchors.left: tabs.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        visible: panel.page === "brush"

    Grid {
        objectName: "canvasPen"
        columns: 2
        columnSpacing: 12
        rowSpacing: 3
        enabled: !!panel.brush

        Repeater {
            model: [
                { name: "brushSize", label: qsTr("大小"), min: 1, max: 200 },
                { name: "flow", label: qsTr("流量"), min: 1, max: 100 },
                { name: "span", label: qsTr("间距"), min: 1, max: 100 },
                { name: "angle", label: qsTr("角度"), min: 0, max: 360 }
            ]

            ZSliderLabelIntInput {
                objectName: "canvas_" + modelData.name
                width: 150
                labelIsInRow: true
                label: modelData.label
                minimumValue: modelData.min
                maximumValue: modelData.max
                value: panel.valueOf(modelData.name)
                onUpdateValue: panel.write(modelData.name, Math.round(newValue))
            }
        }
    }

    // Keeps the current brush as a brush style: the favourites dialog asks for the package
    // (or offers to make one when the user has none of that kind).
    ZDialogButton {
        objectName: "canvasCollectBrush"
        height: 22
        text: qsTr("收藏画笔")
        enabled: !!panel.brush && !!panel.actions
        onClicked: panel.actions.collectDecide("setCollectBrushStyle", Resource.PT_BrushStyle)
    }
    }

    // The jitters: how far each dab's size, flow, angle, place and colour may stray.
    Grid {
        id: jitterPage

        objectName: "canvasJitters"
        anchors.left: tabs.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        rows: 3
        flow: Grid.TopToBottom
        columnSpacing: 8
        rowSpacing: 3
        visible: panel.page === "jitter"
        enabled: !!panel.brush

        Repeater {
            model: [
                { name: "sizeOffset", label: qsTr("大小"), max: 200 },
                { name: "flowOffset", label: qsTr("流量"), max: 100 },
                { name: "angleOffset", label: qsTr("角度"), max: 360 },
                { name: "posOffset", label: qsTr("位置"), max: 1000 },
                { name: "hueOffset", label: qsTr("色相"), max: 100 },
                { name: "satOffset", label: qsTr("饱和度"), max: 100 },
                { name: "valueOffset", label: qsTr("明度"), max: 100 }
            ]

            Row {
                spacing: 2

                Text {
                    width: 40
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.label
                    color: "#333333"
                    font.family: uiStyle.basicFontFamily
                    font.pixelSize: uiStyle.basicFontSize
                }
                ZIntInput {
                    objectName: "canvas_" + modelData.name
                    width: 46
                    height: 24
                    text: String(panel.valueOf(modelData.name))
                    minimumValue: 0
                    maximumValue: modelData.max
                    onUpdateValue: panel.write(modelData.name, Math.round(newValue))
                }
            }
        }
    }
}

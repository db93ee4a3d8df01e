// The canvas panel, in three pages chosen by the tabs at its left:
//   "画笔": the canvas modes (the main window's six canvas-mode actions as buttons), the paint
//   colour (a colour bubble and a few swatches) and the library's brush tips;
//   "笔刷": the current brush's size, flow, span and angle;
//   "抖动": its jitters of size, flow, angle, place, hue, saturation and lightness.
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
    readonly property var tips: Resource.defaultBrush || []
    // The mode buttons: the action and the picture beside this file of each.
    readonly property var modes: [
        { action: "canvasPenAction", icon: "modePen.png" },
        { action: "canvasEraseAction", icon: "modeEraser.png" },
        { action: "canvasSmearAction", icon: "modeSmear.png" },
        { action: "canvasMagicEraseAction", icon: "modeMagicEraser.png" },
        { action: "canvasColorBoxAction", icon: "modeColorBox.png" },
        { action: "canvasCutoutShapeAction", icon: "modeCutoutShape.png" }
    ]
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

        anchors.left: tabs.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        visible: panel.page === "paint"

        Column {
            spacing: 4

            Grid {
                objectName: "canvasModes"
                columns: 3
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
    }

    Grid {
        id: brushPage

        objectName: "canvasPen"
        anchors.left: tabs.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        columns: 2
        columnSpacing: 12
        rowSpacing: 8
        visible: panel.page === "brush"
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

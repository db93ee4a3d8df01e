// The panel of the curve effect: the histogram of the symbol's visual with the tone curves over
// it. The channel choice picks the curve that is shown and edited (all channels, red, green or
// blue); a drag of a control point, or a press on the curve that adds one, is one undo step.
import QtQuick 2.5
import Zekra 1.0

ZAttributeEditor {
    id: editor

    // The channel shown: 0 all, 1 red, 2 green, 3 blue.
    property int channel: 0
    readonly property var modes: ["rgb", "r", "g", "b"]
    readonly property var curveNames: ["rgbPoints", "rPoints", "gPoints", "bPoints"]
    // The visual of the edited symbol, whose tones the histogram shows.
    readonly property var visual: editor.target && editor.target.symbolParent
                                  ? editor.target.symbolParent.visual : null

    implicitWidth: 280
    implicitHeight: column.implicitHeight + 20
    height: implicitHeight

    // The points of an id text "x_y_x_y..." (an odd last number is left out).
    function parsePoints(text) {
        var points = []
        if (typeof text !== "string" || text.length === 0)
            return points
        var parts = text.split("_")
        for (var i = 0; i + 1 < parts.length; i += 2) {
            var x = Number(parts[i])
            var y = Number(parts[i + 1])
            points.push(Qt.point(isFinite(x) ? x : 0, isFinite(y) ? y : 0))
        }
        return points
    }

    function pointsText(points) {
        var parts = []
        for (var i = 0; i < points.length; ++i)
            parts.push(String(points[i].x), String(points[i].y))
        return parts.join("_")
    }

    function curveText(name) {
        var values = editor.currentValue
        return values ? values[name] : ""
    }

    // A mouse edit of a curve: every change of one gesture shares the press time and merges
    // into one step.
    function writeCurve(name, points) {
        if (!editor.target)
            return
        var text = editor.pointsText(points)
        if (text === editor.curveText(name))
            return
        History.modifyItemAttributeMerge(editor.target, name, text, histogram.editBeginTime())
    }

    // The histogram grabs its source once per write of it: a new visual is written anew.
    function updateSource() {
        histogram.source = null
        if (editor.visual)
            histogram.source = visualCopy
    }

    onVisualChanged: updateSource()
    onVisibleChanged: {
        if (visible && histogram.source)
            histogram.grabImage()
    }
    Component.onCompleted: updateSource()

    // The visual as the histogram sees it, rendered in the page view's window (the histogram
    // makes it a child of the page view); it is never shown.
    ShaderEffectSource {
        id: visualCopy
        visible: false
        sourceItem: editor.visual
        sourceRect: editor.visual ? editor.visual.bbxOnSelf : Qt.rect(0, 0, 0, 0)
        width: sourceRect.width
        height: sourceRect.height
    }

    Column {
        id: column
        x: 10
        y: 10
        width: Math.max(0, editor.width - 20)
        spacing: 8

        Text {
            text: qsTr("Channel")
            color: "#333333"
            font.pixelSize: 12
        }

        Flow {
            objectName: "curveChannel"
            width: column.width
            spacing: 10
            Repeater {
                model: [qsTr("RGB"), qsTr("Red"), qsTr("Green"), qsTr("Blue")]
                delegate: Item {
                    objectName: "curveChannel_" + index
                    width: choiceBox.implicitWidth
                    height: 18
                    readonly property bool chosen: editor.channel === index
                    Row {
                        id: choiceBox
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            radius: 7
                            color: "white"
                            border.color: choiceArea.containsMouse ? "#a70000" : "#8a8a8a"
                            Rectangle {
                                anchors.centerIn: parent
                                width: 6
                                height: 6
                                radius: 3
                                color: "#a70000"
                                visible: chosen
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData
                            font.pixelSize: 12
                        }
                    }
                    MouseArea {
                        id: choiceArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: editor.channel = index
                    }
                }
            }
        }

        Rectangle {
            width: column.width
            height: Math.round(column.width * 0.75)
            color: "white"
            border.color: "#969796"

            ZHistogram {
                id: histogram
                objectName: "curveHistogram"
                x: 1
                y: 1
                width: parent.width - 2
                height: parent.height - 2
                showMode: editor.modes[editor.channel]
                rgbControlPoints: editor.parsePoints(editor.curveText("rgbPoints"))
                rControlPoints: editor.parsePoints(editor.curveText("rPoints"))
                gControlPoints: editor.parsePoints(editor.curveText("gPoints"))
                bControlPoints: editor.parsePoints(editor.curveText("bPoints"))
                onRgbControlPointChanged: editor.writeCurve("rgbPoints", rgbControlPoints)
                onRControlPointChanged: editor.writeCurve("rPoints", rControlPoints)
                onGControlPointChanged: editor.writeCurve("gPoints", gControlPoints)
                onBControlPointChanged: editor.writeCurve("bPoints", bControlPoints)
            }
        }
    }
}

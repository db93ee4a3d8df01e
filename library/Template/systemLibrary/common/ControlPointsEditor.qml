// The on-page editor of an effect shaped by a few points (free and projective transform): the
// points are shown as handles joined by dashed lines, and dragging a handle moves its point.
// One press and drag is one undo step. A press away from every handle gives the page back to
// the selection tool.
//
// The edited effect (the target) provides "updateControlPoints()", which refreshes its
// property "__cps" (a list of points), and takes the attribute "controlPoints" through the
// history. Its points are kept relative to the top-left corner T of its source element's box
// on the symbol S: a point p shows at S.mapToItem(editor, p + T).
//
// A template's editor.qml uses it as
//     ControlPointsEditor { links: [[0, 1], [1, 2], ...] }
// with the pairs of point indexes joined by lines.
import QtQuick 2.5
import QtQuick.Window 2.2
import Zekra 1.0

ZEditor {
    id: editor

    // Pairs of point indexes joined by lines.
    property var links: []
    // The points in the editor's coordinates, read before every frame.
    property var shownPoints: []
    readonly property int pressedIndex: _dragIndex

    property int _dragIndex: -1
    property real _mergeId: -1
    property real _lastMergeId: 0
    property var _dragPoints: []

    readonly property real _pickDistance: 8

    function _effect() {
        var t = editor.target
        return t && typeof t.updateControlPoints === "function" ? t : null
    }
    // The symbol and the corner T, or null when the points cannot be mapped.
    function _frame() {
        var t = _effect()
        if (!t || !t.source || !t.source.symbolParent)
            return null
        var box = t.source.bbxOnSymbol
        return { symbol: t.source.symbolParent, x: box.x, y: box.y }
    }
    function _storedPoints() {
        var t = _effect()
        if (!t)
            return []
        t.updateControlPoints()
        return t.__cps || []
    }
    function _toEditor(frame, p) {
        return frame.symbol.mapToItem(editor, p.x + frame.x, p.y + frame.y)
    }
    function _toStored(frame, q) {
        var p = frame.symbol.mapFromItem(editor, q.x, q.y)
        return Qt.point(p.x - frame.x, p.y - frame.y)
    }

    function refresh() {
        var frame = _frame()
        var shown = []
        if (frame) {
            var stored = _storedPoints()
            for (var i = 0; i < stored.length; ++i)
                shown.push(_toEditor(frame, stored[i]))
        }
        var same = shown.length === shownPoints.length
        for (var j = 0; same && j < shown.length; ++j)
            same = Math.abs(shown[j].x - shownPoints[j].x) < 0.01
                    && Math.abs(shown[j].y - shownPoints[j].y) < 0.01
        if (!same) {
            shownPoints = shown
            lines.requestPaint()
        }
    }

    function _nearest(x, y) {
        var best = -1
        var bestDistance = _pickDistance
        for (var i = 0; i < shownPoints.length; ++i) {
            var d = Math.sqrt(Math.pow(shownPoints[i].x - x, 2) + Math.pow(shownPoints[i].y - y, 2))
            if (d < bestDistance || (d === bestDistance && best >= 0)) {
                best = i
                bestDistance = d
            }
        }
        return best
    }

    function _write() {
        var frame = _frame()
        if (!frame)
            return
        var stored = []
        for (var i = 0; i < _dragPoints.length; ++i)
            stored.push(_toStored(frame, _dragPoints[i]))
        History.modifyItemAttributeMerge(editor.target, "controlPoints", stored, _mergeId)
    }

    onTargetChanged: refresh()
    onInstall: refresh()
    onViewPositionChanged: refresh()

    Connections {
        target: editor.Window.window
        function onAfterAnimating() {
            editor.refresh()
        }
    }

    Canvas {
        id: lines
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.clearRect(0, 0, width, height)
            var p = editor.shownPoints
            for (var pass = 0; pass < 2; ++pass) {
                ctx.beginPath()
                for (var i = 0; i < editor.links.length; ++i) {
                    var a = p[editor.links[i][0]], b = p[editor.links[i][1]]
                    if (!a || !b)
                        continue
                    ctx.moveTo(a.x, a.y)
                    ctx.lineTo(b.x, b.y)
                }
                ctx.lineWidth = 1
                ctx.strokeStyle = pass === 0 ? "black" : "white"
                if (pass === 1)
                    ctx.setLineDash([4, 4])
                ctx.stroke()
            }
        }
    }

    Repeater {
        model: editor.shownPoints.length
        delegate: Rectangle {
            objectName: "controlPoint" + index
            readonly property var at: editor.shownPoints[index]
            x: at ? at.x - 4 : 0
            y: at ? at.y - 4 : 0
            width: 8
            height: 8
            radius: 4
            color: index === editor.pressedIndex ? "yellow" : "white"
            border.color: "black"
            border.width: 1
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: {
            editor._dragIndex = -1
            editor.refresh()
            var index = editor._nearest(mouse.x, mouse.y)
            if (index < 0 || !editor._frame()) {
                Selector.isUsing = true
                return
            }
            editor._mergeId = Math.max(Date.now(), editor._lastMergeId + 1)
            editor._lastMergeId = editor._mergeId
            editor._dragPoints = editor.shownPoints.slice()
            editor._dragIndex = index
        }
        onPositionChanged: {
            if (editor._dragIndex < 0)
                return
            var points = editor._dragPoints.slice()
            points[editor._dragIndex] = Qt.point(Math.round(mouse.x), Math.round(mouse.y))
            editor._dragPoints = points
            editor._write()
        }
        onReleased: editor._dragIndex = -1
        onCanceled: editor._dragIndex = -1
    }
}

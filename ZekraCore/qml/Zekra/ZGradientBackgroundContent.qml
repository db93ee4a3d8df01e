import QtQuick 2.5
import Zekra 1.0

// Paints a gradient over its whole area the way the gradient background paints a page:
// gradientStyle "线性" (linear), "辐射" (radial), "角度" (angle) or "对称" (symmetric; the first
// colour on the centre line, the last at both ends); gradientAngle in degrees (0 runs left to
// right, 90 top to bottom); colorsIndent, the length of the gradient in percent of the area
// (100 spans it); location, the centre's offset from the middle in percent of half the width
// and height (a vector or a point). The stops come from gradientModel: a ZGradientModel (its
// gradients, each with position and color) or a list of [position, colour] pairs.
Item {
    id: content

    property string gradientStyle: "线性"
    property real gradientAngle: 90
    property var location: Qt.vector2d(0, 0)
    property real colorsIndent: 100
    property var gradientModel: null

    // The stops sorted by position, each [position (0..1), colour].
    function stops() {
        var list = []
        var model = gradientModel
        if (!model)
            return list
        var i
        if (model.gradients !== undefined) {
            for (i = 0; i < model.gradients.length; ++i) {
                var stop = model.gradients[i]
                if (stop)
                    list.push([stop.position, stop.color])
            }
        } else if (model.length !== undefined) {
            for (i = 0; i < model.length; ++i) {
                var pair = model[i]
                if (pair && pair.length === 2)
                    list.push([Number(pair[0]), pair[1]])
            }
        }
        list = list.filter(function (s) { return isFinite(s[0]) })
        for (i = 0; i < list.length; ++i)
            list[i][0] = Math.min(1, Math.max(0, list[i][0]))
        list.sort(function (a, b) { return a[0] - b[0] })
        return list
    }

    function __number(v, fallback) {
        var n = Number(v)
        return isFinite(n) ? n : fallback
    }

    function repaint() {
        canvas.requestPaint()
    }

    onGradientStyleChanged: repaint()
    onGradientAngleChanged: repaint()
    onLocationChanged: repaint()
    onColorsIndentChanged: repaint()
    onGradientModelChanged: repaint()

    Canvas {
        id: canvas
        anchors.fill: parent

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var w = width
            var h = height
            if (w <= 0 || h <= 0)
                return
            var list = content.stops()
            if (list.length === 0)
                return
            var angle = content.__number(content.gradientAngle, 90) * Math.PI / 180
            var scale = Math.max(content.__number(content.colorsIndent, 100), 1) / 100
            var loc = content.location
            var lx = loc ? content.__number(loc.x, 0) : 0
            var ly = loc ? content.__number(loc.y, 0) : 0
            var cx = w / 2 + lx / 100 * w / 2
            var cy = h / 2 + ly / 100 * h / 2
            var dx = Math.cos(angle)
            var dy = Math.sin(angle)
            var style = content.gradientStyle
            var gradient
            var i
            if (style === "辐射") {
                gradient = ctx.createRadialGradient(cx, cy, 0, cx, cy,
                                                    Math.sqrt(w * w + h * h) / 2 * scale)
            } else if (style === "角度") {
                gradient = ctx.createConicalGradient(cx, cy, -angle)
            } else {
                var half = (Math.abs(w * dx) + Math.abs(h * dy)) / 2 * scale
                gradient = ctx.createLinearGradient(cx - dx * half, cy - dy * half,
                                                    cx + dx * half, cy + dy * half)
            }
            if (style === "对称") {
                for (i = 0; i < list.length; ++i) {
                    gradient.addColorStop(0.5 - list[i][0] / 2, list[i][1])
                    gradient.addColorStop(0.5 + list[i][0] / 2, list[i][1])
                }
            } else {
                for (i = 0; i < list.length; ++i)
                    gradient.addColorStop(list[i][0], list[i][1])
            }
            ctx.fillStyle = gradient
            ctx.fillRect(0, 0, w, h)
        }
    }

    // A model's stops changing in place repaint as well.
    Connections {
        target: content.gradientModel && content.gradientModel.gradients !== undefined
                ? content.gradientModel : null
        ignoreUnknownSignals: true
        function onGradientsChanged() { content.repaint() }
    }
    Repeater {
        model: content.gradientModel && content.gradientModel.gradients !== undefined
               ? content.gradientModel.gradients : []
        delegate: Item {
            Connections {
                target: modelData
                ignoreUnknownSignals: true
                function onPositionChanged() { content.repaint() }
                function onColorChanged() { content.repaint() }
            }
        }
    }
}

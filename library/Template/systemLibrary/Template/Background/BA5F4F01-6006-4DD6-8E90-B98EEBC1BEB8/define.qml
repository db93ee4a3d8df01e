// The gradient background. Its attributes:
//   gradientStyle  "线性" (linear), "辐射" (radial), "角度" (angle) or "对称" (symmetric)
//   gradientAngle  direction in degrees; 0 runs left to right, 90 top to bottom
//   colorsIndent   length of the gradient in percent of the page (100 spans the page)
//   location       centre of the gradient, offset from the page centre in percent of half
//                  the page's width and height
//   gradientModel  the colour stops (position 0 to 1, colour)
import QtQuick 2.5
import Zekra 1.0

ZBackground {
    id: background

    Canvas {
        id: canvas
        anchors.fill: parent

        // The stops sorted by position, each [position, colour].
        function stops() {
            var list = []
            var model = attr.gradientModel
            if (!model)
                return list
            for (var i = 0; i < model.gradients.length; ++i) {
                var stop = model.gradients[i]
                list.push([Math.min(1, Math.max(0, stop.position)), stop.color])
            }
            list.sort(function (a, b) { return a[0] - b[0] })
            return list
        }

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var w = width
            var h = height
            if (w <= 0 || h <= 0)
                return
            var list = stops()
            if (list.length === 0)
                return
            var angle = attr.gradientAngle * Math.PI / 180
            var scale = Math.max(attr.colorsIndent, 1) / 100
            var cx = w / 2 + attr.location.x / 100 * w / 2
            var cy = h / 2 + attr.location.y / 100 * h / 2
            var dx = Math.cos(angle)
            var dy = Math.sin(angle)
            var gradient
            var i
            if (attr.gradientStyle === "辐射") {
                gradient = ctx.createRadialGradient(cx, cy, 0, cx, cy,
                                                    Math.sqrt(w * w + h * h) / 2 * scale)
            } else if (attr.gradientStyle === "角度") {
                gradient = ctx.createConicalGradient(cx, cy, -angle)
            } else {
                var half = (Math.abs(w * dx) + Math.abs(h * dy)) / 2 * scale
                gradient = ctx.createLinearGradient(cx - dx * half, cy - dy * half,
                                                    cx + dx * half, cy + dy * half)
            }
            if (attr.gradientStyle === "对称") {
                // The first colour lies on the centre line, the last on both ends.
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

        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
    }

    Connections {
        target: attr
        function onGradientStyleChanged() { canvas.requestPaint() }
        function onGradientAngleChanged() { canvas.requestPaint() }
        function onColorsIndentChanged() { canvas.requestPaint() }
        function onLocationChanged() { canvas.requestPaint() }
    }
    Connections {
        target: attr.gradientModel
        function onGradientsChanged() { canvas.requestPaint() }
    }
    // A stop changed in place repaints as well.
    Repeater {
        model: attr.gradientModel ? attr.gradientModel.gradients : []
        delegate: Item {
            Connections {
                target: modelData
                function onPositionChanged() { canvas.requestPaint() }
                function onColorChanged() { canvas.requestPaint() }
            }
        }
    }

    ZAttribute {
        id: attr
        property string gradientStyle: "线性"
        property real gradientAngle: 90
        property real colorsIndent: 100
        property vector2d location: Qt.vector2d(0, 0)
        property ZGradientModel gradientModel: ZGradientModel {
            Component.onCompleted: {
                addGradient(0, "#ffffff")
                addGradient(1, "#4a7fc1")
            }
        }
    }
}

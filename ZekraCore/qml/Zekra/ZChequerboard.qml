import QtQuick 2.5

// The grey and white chequerboard shown under colours that may be transparent.
Item {
    id: board
    property int cellSize: 5

    Canvas {
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "#ffffff"
            ctx.fillRect(0, 0, width, height)
            ctx.fillStyle = "#cccccc"
            var n = board.cellSize
            for (var y = 0; y * n < height; ++y) {
                for (var x = (y % 2); x * n < width; x += 2)
                    ctx.fillRect(x * n, y * n, n, n)
            }
        }
    }
}

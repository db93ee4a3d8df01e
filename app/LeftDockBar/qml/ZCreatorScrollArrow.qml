import QtQuick 2.5

// An arrow strip above or below a flickable that holds more than it shows: it points the way
// the content goes on, fades once the content's end is reached, and scrolls the flickable by
// a row (step pixels) per press and then repeatedly while held.
Rectangle {
    id: arrow

    property bool up: true
    property Flickable flickable: null
    property real step: 50

    readonly property real maxContentY: flickable
                                        ? Math.max(0, flickable.contentHeight - flickable.height)
                                        : 0
    readonly property bool canScroll: !!flickable && (up ? flickable.contentY > 0.5
                                                         : flickable.contentY < maxContentY - 0.5)

    color: area.pressed && canScroll ? "#c8c8c8" : area.containsMouse && canScroll ? "#e0e0e0"
                                                                                     : "transparent"

    function scrollStep() {
        if (!flickable)
            return
        var y = flickable.contentY + (up ? -step : step)
        flickable.contentY = Math.max(0, Math.min(maxContentY, y))
    }

    Canvas {
        id: triangle
        anchors.centerIn: parent
        width: 14
        height: 8
        opacity: arrow.canScroll ? 1 : 0.3
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "#505050"
            ctx.beginPath()
            if (arrow.up) {
                ctx.moveTo(0, height)
                ctx.lineTo(width, height)
                ctx.lineTo(width / 2, 0)
            } else {
                ctx.moveTo(0, 0)
                ctx.lineTo(width, 0)
                ctx.lineTo(width / 2, height)
            }
            ctx.closePath()
            ctx.fill()
        }
    }
    onUpChanged: triangle.requestPaint()

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onPressed: arrow.scrollStep()
    }

    // Held down, the arrow goes on scrolling after a short pause.
    Timer {
        interval: 150
        repeat: true
        running: area.pressed && arrow.canScroll
        onTriggered: arrow.scrollStep()
    }
}

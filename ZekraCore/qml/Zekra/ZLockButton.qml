import QtQuick 2.5

// A padlock switch. isLocked shows what the owner binds; a click reports the wanted state
// through updateLocked(newValue).
Item {
    id: root
    property bool isLocked: false
    signal updateLocked(bool newValue)

    implicitWidth: 16
    implicitHeight: 20
    opacity: enabled ? 1 : 0.4

    onIsLockedChanged: padlock.requestPaint()

    Canvas {
        id: padlock
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var w = width, h = height
            var bodyTop = h * 0.45
            ctx.lineWidth = Math.max(1.5, w / 8)
            ctx.strokeStyle = area.containsMouse ? "#606060" : "#909090"
            ctx.fillStyle = ctx.strokeStyle
            // Shackle: closed over the body when locked, swung open to the right when not.
            var r = w * 0.28
            var cx = root.isLocked ? w / 2 : w / 2 + r
            var top = root.isLocked ? h * 0.1 + r : h * 0.02 + r
            ctx.beginPath()
            ctx.moveTo(cx - r, bodyTop)
            ctx.lineTo(cx - r, top)
            ctx.arc(cx, top, r, Math.PI, 0, false)
            ctx.lineTo(cx + r, root.isLocked ? bodyTop : top + r * 0.6)
            ctx.stroke()
            ctx.fillRect(w * 0.1, bodyTop, w * 0.8, h - bodyTop - 1)
        }
    }
    ZButtonArea {
        id: area
        anchors.fill: parent
        onClicked: root.updateLocked(!root.isLocked)
        onContainsMouseChanged: padlock.requestPaint()
    }
}

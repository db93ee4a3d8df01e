// A bubble whose panel carries an arrow on its top edge, pointing up at the item that opened it.
// Children go into the panel below the arrow.
import QtQuick 2.5

ZBubble {
    id: bubble

    // Distance of the arrow's tip from the bubble's left edge.
    property real arrowOffset: width / 2
    property real arrowHeight: 10
    property color color: "white"
    property color borderColor: "#969796"
    default property alias content: panel.data

    // The upper half of a square turned by 45 degrees, reaching one pixel into the panel so
    // that it hides the panel's border under its base.
    Item {
        id: arrow
        x: Math.max(1, Math.min(bubble.width - width - 1, bubble.arrowOffset - width / 2))
        width: bubble.arrowHeight * 2
        height: bubble.arrowHeight + 1
        z: 1
        clip: true

        Rectangle {
            x: (parent.width - width) / 2
            y: parent.height - height / 2
            width: bubble.arrowHeight * Math.SQRT2
            height: width
            rotation: 45
            antialiasing: true
            color: bubble.color
            border.color: bubble.borderColor
            border.width: 1
        }
    }

    Rectangle {
        id: panel
        y: bubble.arrowHeight
        width: bubble.width
        height: Math.max(0, bubble.height - bubble.arrowHeight)
        color: bubble.color
        border.color: bubble.borderColor
        border.width: 1
    }
}

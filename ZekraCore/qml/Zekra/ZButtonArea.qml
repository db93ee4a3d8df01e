import QtQuick 2.5
import QtQuick.Controls.Private 1.0

// The mouse area of the buttons: hover tracking, a pointing hand, and the tooltip text shown
// after the mouse rests on the button.
MouseArea {
    id: area
    property string tooltip: ""

    hoverEnabled: true
    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor

    Timer {
        id: tooltipTimer
        interval: 600
        onTriggered: {
            if (area.containsMouse && area.tooltip !== "")
                Tooltip.showText(area, Qt.point(area.mouseX, area.mouseY + 20), area.tooltip)
        }
    }

    onContainsMouseChanged: {
        if (containsMouse && tooltip !== "") {
            tooltipTimer.restart()
        } else {
            tooltipTimer.stop()
            Tooltip.hideText()
        }
    }
    onPressed: {
        tooltipTimer.stop()
        Tooltip.hideText()
    }
    Component.onDestruction: {
        if (containsMouse && tooltip !== "")
            Tooltip.hideText()
    }
}

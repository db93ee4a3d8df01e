import QtQuick 2.5
import Zekra 1.0

// A 50 x 50 cell of the tools column: a centred icon over a highlight inset by 5 pixels,
// light grey while the tool is in use, white while hovered. Its tooltip shows after the
// mouse has rested on it for a second.
Item {
    id: button

    property bool isUsing: false
    property url icon
    property alias source: button.icon
    property string tooltip: ""
    signal clicked()

    width: 50
    height: 50
    opacity: enabled ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        anchors.margins: 5
        visible: button.isUsing || area.containsMouse
        color: button.isUsing ? "#d3d3d3" : "white"
    }

    Image {
        anchors.centerIn: parent
        source: button.icon
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true

        Timer {
            id: tooltipTimer
            interval: 1000
            onTriggered: {
                if (area.containsMouse && !area.pressed && button.tooltip !== "")
                    ToolTip.showText(area, Qt.point(area.mouseX, area.mouseY), button.tooltip)
            }
        }

        onPositionChanged: {
            if (button.tooltip !== "" && !pressed)
                tooltipTimer.restart()
        }
        onContainsMouseChanged: {
            if (!containsMouse) {
                tooltipTimer.stop()
                ToolTip.hideText()
            }
        }
        onPressed: tooltipTimer.stop()
        onCanceled: ToolTip.hideText()
        onClicked: button.clicked()
    }
}

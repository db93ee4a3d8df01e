import QtQuick 2.5
import Zekra 1.0

// A 30 x 30 button of the layout toolbar bound to an action: enabled exactly when the action
// is, its tooltip the action's text, a click triggers the action.
Item {
    id: button

    property var action: null
    property url iconSource

    width: 30
    height: 30
    enabled: !!action && action.enabled
    opacity: enabled ? 1 : 0.3

    Image {
        anchors.centerIn: parent
        source: button.iconSource
    }

    Rectangle {
        anchors.fill: parent
        color: area.pressed ? Qt.rgba(0, 0, 0, 0.1) : Qt.rgba(1, 1, 1, 0.4)
        visible: area.pressed || area.containsMouse
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true

        readonly property string tooltip: button.action ? button.action.text : ""

        Timer {
            id: tooltipTimer
            interval: 1000
            onTriggered: {
                if (area.containsMouse && !area.pressed && area.tooltip !== "")
                    ToolTip.showText(area, Qt.point(area.mouseX, area.mouseY), area.tooltip)
            }
        }

        onPositionChanged: {
            if (tooltip !== "" && !pressed)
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
        onClicked: {
            if (button.action)
                button.action.trigger()
        }
    }
}

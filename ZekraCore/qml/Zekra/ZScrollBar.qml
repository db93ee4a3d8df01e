import QtQuick 2.5

// A vertical scroll bar that follows flickable: the handle shows the visible part of the
// content, and dragging it or pressing the track scrolls. Hidden while everything is visible.
Item {
    id: root
    property Flickable flickable: null

    width: 8
    visible: flickable !== null && flickable.contentHeight > flickable.height

    readonly property real __scrollRange: flickable ? Math.max(0, flickable.contentHeight
                                                              - flickable.height) : 0
    readonly property real __handleHeight: {
        if (!flickable || flickable.contentHeight <= 0)
            return height
        return Math.max(20, Math.min(height, height * flickable.height / flickable.contentHeight))
    }

    function __scrollTo(handleY) {
        var travel = height - __handleHeight
        if (!flickable || travel <= 0)
            return
        var t = Math.min(Math.max(handleY / travel, 0), 1)
        flickable.contentY = t * __scrollRange
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "#e4e4e4"
    }
    Rectangle {
        id: handle
        width: parent.width
        height: root.__handleHeight
        radius: width / 2
        color: handleArea.pressed ? "#808080" : handleArea.containsMouse ? "#9a9a9a" : "#b4b4b4"
        y: root.__scrollRange > 0
           ? Math.min(Math.max(root.flickable.contentY / root.__scrollRange, 0), 1)
             * (root.height - height)
           : 0
    }
    MouseArea {
        id: handleArea
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        property real grabOffset: 0
        onPressed: {
            // A press on the handle keeps its grip; a press on the track centres the handle.
            if (mouse.y >= handle.y && mouse.y <= handle.y + handle.height)
                grabOffset = mouse.y - handle.y
            else
                grabOffset = handle.height / 2
            root.__scrollTo(mouse.y - grabOffset)
        }
        onPositionChanged: {
            if (pressed)
                root.__scrollTo(mouse.y - grabOffset)
        }
    }
}

import QtQuick 2.0
import Zekra 1.0

// The touch area of the touch selector: created by the tool when it is installed, as its
// child item, and handing every touch to it. Coordinates are the tool's, which are the page
// view's.
MultiPointTouchArea {
    property var __selector: parent

    anchors.fill: parent
    maximumTouchPoints: 2

    onPressed: {
        if (__selector)
            __selector.touchPointsPressed(touchPoints)
    }
    onReleased: {
        if (__selector)
            __selector.touchPointsReleased(touchPoints)
    }
    onUpdated: {
        if (__selector)
            __selector.touchPointsUpdated(touchPoints)
    }
}

// Draws by three clicks (three-point arcs): each left press fixes a point, the pointer is
// shown as the next point in between, and the third click completes. A template's creator.qml
// uses it as
//     import Zekra 1.0
//     import "../../../common"
//     ThreePointCreator { }
// with the settings of CreatorBase.qml (repeat, dragThreshold).
//
// Arguments of stepCreate() (once two points exist: fixed ones and the pointer) and
// completeCreate() (at the release of the third press), in design page coordinates:
//   "points"    the fixed points in order; in the steps followed by the pointer point (two or
//               three points in all); at completion the three fixed points
//   "complete"  false in the steps, true at completion
//   "repeatTool" true at completion when repeat is set
// A press within dragThreshold of the last fixed point adds no point.
import QtQuick 2.5
import Zekra 1.0

CreatorBase {
    id: creator

    property var _points: []

    function _withPointer(x, y) {
        var points = _points.slice()
        var p = pagePoint(x, y)
        if (points.length === 0 || !nearOnPage(points[points.length - 1], p))
            points.push(p)
        return points
    }

    onCleared: _points = []

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onPressed: {
            if (mouse.button === Qt.RightButton) {
                creator.cancelAtRelease()
                return
            }
            var points = creator._withPointer(mouse.x, mouse.y)
            if (points.length >= 3) {
                creator.finishAtRelease({ points: points })
                return
            }
            creator._points = points
            if (points.length >= 2)
                creator.step({ points: points })
        }
        onReleased: creator.gestureEnded(pressedButtons)
        onCanceled: creator.gestureEnded(Qt.NoButton)
        onPositionChanged: {
            if (creator._points.length === 0)
                return
            var points = creator._withPointer(mouse.x, mouse.y)
            if (points.length >= 2)
                creator.step({ points: points })
        }
    }
}

// Draws by clicking points until a double click (polygons, broken lines). Each left press
// fixes a point; between presses the pointer is shown as the next point; a double click ends
// the figure at the point double-clicked. A template's creator.qml uses it as
//     import Zekra 1.0
//     import "../../../common"
//     PolylineCreator { minimumPoints: 3 }
// Settings, besides those of CreatorBase.qml (repeat, dragThreshold):
//   minimumPoints  int, 2: a double click with fewer fixed points drops the figure.
//
// Arguments of stepCreate() (at every press and pointer move once drawing started) and
// completeCreate() (at the release of the double click), in design page coordinates:
//   "points"    the fixed points in order; in the steps followed by the pointer point
//   "complete"  false in the steps, true at completion
//   "repeatTool" true at completion when repeat is set
// A press within dragThreshold of the last fixed point adds no point, so the second press of
// a double click (and a repeated click on the same spot) never doubles a point.
import QtQuick 2.5
import Zekra 1.0

CreatorBase {
    id: creator

    property int minimumPoints: 2

    property var _points: []

    function _withPointer(x, y) {
        var points = _points.slice()
        var p = pagePoint(x, y)
        if (points.length === 0 || !nearOnPage(points[points.length - 1], p))
            points.push(p)
        return points
    }

    function _stepTo(x, y) {
        var points = _withPointer(x, y)
        if (points.length >= 2)
            step({ points: points })
    }

    // How to finish, in the status bar while the creator is the page view's tool.
    onInstall: Logger.showInfo("单击添加顶点，双击结束")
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
            creator._points = creator._withPointer(mouse.x, mouse.y)
            creator._stepTo(mouse.x, mouse.y)
        }
        onPositionChanged: {
            if (creator._points.length > 0)
                creator._stepTo(mouse.x, mouse.y)
        }
        onReleased: creator.gestureEnded(pressedButtons)
        onCanceled: creator.gestureEnded(Qt.NoButton)
        onDoubleClicked: {
            if (mouse.button !== Qt.LeftButton)
                return
            var points = creator._points.slice()
            if (points.length < Math.max(2, creator.minimumPoints)) {
                creator.cancelAtRelease()
                return
            }
            creator.finishAtRelease({ points: points })
        }
    }
}

// Draws a rectangle: press, drag, release. A template's creator.qml uses it as
//     import Zekra 1.0
//     import "../../../common"
//     RectCreator { }
// with the settings of CreatorBase.qml (repeat, dragThreshold).
//
// Arguments of stepCreate() (while dragging) and completeCreate() (at the release), in design
// page coordinates:
//   "rect"      the dragged rectangle, normalised (width and height never negative)
//   "start"     the press point
//   "end"       the pointer point (the corner the user drags; it gives the drag direction)
//   "complete"  false in the steps, true at completion
//   "repeatTool" true at completion when repeat is set
// A press and release closer than dragThreshold draw nothing; a drag that ends back within
// dragThreshold of its start drops what it drew.
import QtQuick 2.5
import Zekra 1.0

CreatorBase {
    id: creator

    property bool _pressing: false
    property point _startView

    function _args(x, y) {
        var a = pagePoint(_startView.x, _startView.y)
        var b = pagePoint(x, y)
        return {
            rect: Qt.rect(Math.min(a.x, b.x), Math.min(a.y, b.y), Math.abs(b.x - a.x),
                          Math.abs(b.y - a.y)),
            start: a,
            end: b
        }
    }

    // The left button's release ends the drag.
    function _released(mouse) {
        if (mouse.button !== Qt.LeftButton || !_pressing)
            return
        _pressing = false
        if (near(_startView, Qt.point(mouse.x, mouse.y))) {
            if (drawing)
                cancel()
            return
        }
        finish(_args(mouse.x, mouse.y))
    }

    onCleared: _pressing = false

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: {
            if (mouse.button === Qt.RightButton) {
                creator.cancelAtRelease()
                return
            }
            creator._pressing = true
            creator._startView = Qt.point(mouse.x, mouse.y)
        }
        onPositionChanged: {
            if (!creator._pressing)
                return
            if (!creator.drawing && creator.near(creator._startView, Qt.point(mouse.x, mouse.y)))
                return
            creator.step(creator._args(mouse.x, mouse.y))
        }
        onReleased: {
            creator._released(mouse)
            creator.gestureEnded(pressedButtons)
        }
        onCanceled: creator.gestureEnded(Qt.NoButton)
    }
}

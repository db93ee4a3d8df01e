// Places the points of a military mark (attack arrows, assembly areas). Each left press fixes
// a point; between presses the pointer is shown as the next point; the mark is finished when
// maxCpCount points are fixed (the template's "creatorParameter") or by a double click once
// two points are fixed, the mark computing the points left out. While the button is held, a
// drag adds a point every interpolationSpacing view pixels when the mark's geometry asks for
// points between the clicks (needCreatorInterplate()). A template's creator.qml uses it as
//     import Zekra 1.0
//     import "../../../common"
//     MilitaryCreator { }
// Settings, besides those of CreatorProtocol.qml (repeat, dragThreshold):
//   interpolationSpacing  real, 30: view pixels between the points a held drag adds.
//
// Arguments of stepCreate() (at every press and pointer move once drawing started) and
// completeCreate() (at the release that ends the placement), in design page coordinates:
//   "points"    the fixed points in order; in the steps followed by the pointer point
//   "complete"  false in the steps, true at completion
//   "repeatTool" true at completion when repeat is set
// The template's geometry hands "points" to setArrowInnerCps(points, !complete). A press
// within dragThreshold of the last fixed point adds no point, so the second press of a double
// click (and a repeated click on the same spot) never doubles a point. Escape or a right press
// drops the unfinished mark.
import QtQuick 2.5
import Zekra 1.0

ZMilitaryCreator {
    id: militaryCreator

    property alias repeat: protocol.repeat
    property alias dragThreshold: protocol.dragThreshold
    property real interpolationSpacing: 30

    readonly property bool drawing: protocol.drawing

    property var _points: []

    // The points of the mark with the pointer (view point x, y) as the next one.
    function _withPointer(x, y) {
        var points = _points.slice()
        var p = protocol.pagePoint(x, y)
        if (points.length === 0 || !protocol.nearOnPage(points[points.length - 1], p))
            points.push(p)
        return points
    }

    // Whether the geometry of the mark being drawn wants points between the clicks. The
    // designer gives the creator the new visual at the first step.
    function _interpolates() {
        var shape = editable()
        var geometry = shape ? shape.geometry : null
        return !!geometry && typeof geometry.needCreatorInterplate === "function" &&
                geometry.needCreatorInterplate()
    }

    // Fixes points (the fixed ones and a new one); the last one the mark takes finishes it at
    // the release under way.
    function _fix(points) {
        _points = points
        if (points.length >= Math.max(2, maxCpCount)) {
            protocol.finishAtRelease({ points: points })
            return
        }
        protocol.step({ points: points })
    }

    // The held drag reached view point (x, y): a point when it lies interpolationSpacing or
    // more from the last fixed one. Whether one was added.
    function _interpolate(x, y) {
        if (_points.length === 0 || !_interpolates())
            return false
        var last = protocol.viewPoint(_points[_points.length - 1])
        var dx = x - last.x
        var dy = y - last.y
        if (Math.sqrt(dx * dx + dy * dy) < interpolationSpacing)
            return false
        var points = _points.slice()
        points.push(protocol.pagePoint(x, y))
        _fix(points)
        return true
    }

    // How to place the points, in the status bar while the creator is the page view's tool.
    onInstall: Logger.showInfo("单击添加点，按住拖动连续添加，双击结束")

    CreatorProtocol {
        id: protocol
        creator: militaryCreator
        onCleared: militaryCreator._points = []
    }

    Keys.onEscapePressed: {
        protocol.cancel()
        event.accepted = true
    }

    onUninstall: protocol.clear()

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onPressed: {
            if (mouse.button === Qt.RightButton) {
                protocol.cancelAtRelease()
                return
            }
            var points = militaryCreator._withPointer(mouse.x, mouse.y)
            if (points.length > militaryCreator._points.length)
                militaryCreator._fix(points)
        }
        onPositionChanged: {
            if (militaryCreator._points.length === 0)
                return
            if ((pressedButtons & Qt.LeftButton) && militaryCreator._interpolate(mouse.x, mouse.y))
                return
            protocol.step({ points: militaryCreator._withPointer(mouse.x, mouse.y) })
        }
        onReleased: protocol.gestureEnded(pressedButtons)
        onCanceled: protocol.gestureEnded(Qt.NoButton)
        onDoubleClicked: {
            if (mouse.button !== Qt.LeftButton || militaryCreator._points.length === 0)
                return
            var points = militaryCreator._points.slice()
            if (points.length < 2) {
                protocol.cancelAtRelease()
                return
            }
            protocol.finishAtRelease({ points: points })
        }
    }
}

// Draws a Bezier chain node by node (curves). A left press fixes a node at the pointer; a
// drag before the release pulls the node's outgoing handle to the pointer and its incoming
// handle to the mirror point (a smooth node); a plain click leaves both handles on the anchor
// (a corner). Between presses the pointer is shown as the next node; a double click ends the
// chain at the node double-clicked. A template's creator.qml uses it as
//     import Zekra 1.0
//     import "../../../common"
//     BezierCreator { }
// Settings, besides those of CreatorBase.qml (repeat, dragThreshold):
//   minimumNodes  int, 2: a double click with fewer fixed nodes drops the chain.
//
// Arguments of stepCreate() (at every press, drag and pointer move once drawing started) and
// completeCreate() (at the release of the double click), in design page coordinates:
//   "nodes"     the nodes in order, each a list of three points [anchor, incoming handle,
//               outgoing handle]; in the steps followed by a node at the pointer while no
//               button is held
//   "points"    the anchors of "nodes", in the same order
//   "complete"  false in the steps, true at completion
//   "repeatTool" true at completion when repeat is set
// A press within dragThreshold of the last anchor adds no node, so the second press of a
// double click never doubles a node.
import QtQuick 2.5
import Zekra 1.0

CreatorBase {
    id: creator

    property int minimumNodes: 2

    property var _nodes: []
    // The node being pulled by the held button: its index in _nodes, -1 when none.
    property int _pulled: -1
    property point _pressView

    function _args(nodes) {
        var anchors = []
        for (var i = 0; i < nodes.length; ++i)
            anchors.push(nodes[i][0])
        return { nodes: nodes, points: anchors }
    }

    function _withPointer(x, y) {
        var nodes = _nodes.slice()
        var p = pagePoint(x, y)
        if (nodes.length === 0 || !nearOnPage(nodes[nodes.length - 1][0], p))
            nodes.push([p, p, p])
        return nodes
    }

    function _stepWith(nodes) {
        if (nodes.length >= 2)
            step(_args(nodes))
    }

    // How to finish, in the status bar while the creator is the page view's tool.
    onInstall: Logger.showInfo("单击添加顶点，双击结束")
    onCleared: {
        _nodes = []
        _pulled = -1
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onPressed: {
            if (mouse.button === Qt.RightButton) {
                creator.cancelAtRelease()
                return
            }
            var nodes = creator._withPointer(mouse.x, mouse.y)
            creator._pulled = nodes.length > creator._nodes.length ? nodes.length - 1 : -1
            creator._pressView = Qt.point(mouse.x, mouse.y)
            creator._nodes = nodes
            creator._stepWith(nodes)
        }
        onPositionChanged: {
            if (creator._nodes.length === 0)
                return
            if (!(pressedButtons & Qt.LeftButton)) {
                creator._stepWith(creator._withPointer(mouse.x, mouse.y))
                return
            }
            if (creator._pulled < 0 ||
                    creator.near(creator._pressView, Qt.point(mouse.x, mouse.y)))
                return
            var nodes = creator._nodes.slice()
            var anchor = nodes[creator._pulled][0]
            var out = creator.pagePoint(mouse.x, mouse.y)
            var into = Qt.point(2 * anchor.x - out.x, 2 * anchor.y - out.y)
            nodes[creator._pulled] = [anchor, into, out]
            creator._nodes = nodes
            creator._stepWith(nodes)
        }
        onReleased: {
            creator._pulled = -1
            creator.gestureEnded(pressedButtons)
        }
        onCanceled: creator.gestureEnded(Qt.NoButton)
        onDoubleClicked: {
            if (mouse.button !== Qt.LeftButton)
                return
            var nodes = creator._nodes.slice()
            if (nodes.length < Math.max(2, creator.minimumNodes)) {
                creator.cancelAtRelease()
                return
            }
            creator.finishAtRelease(creator._args(nodes))
        }
    }
}

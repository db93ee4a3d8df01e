// Places a scale bar with its top-left corner where the left button is released; while the
// button is held and moved, the new bar follows the pointer. The bar's size is its own.
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

CreatorBase {
    id: creator

    property bool _pressing: false
    property point _startView

    function _args(x, y) {
        var p = pagePoint(x, y)
        return { rect: Qt.rect(p.x, p.y, 0, 0) }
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
            if (mouse.button === Qt.LeftButton && creator._pressing) {
                creator._pressing = false
                var click = creator.near(creator._startView, Qt.point(mouse.x, mouse.y))
                var args = click ? creator._args(creator._startView.x, creator._startView.y)
                                 : creator._args(mouse.x, mouse.y)
                if (!creator.drawing)
                    creator.step(args)
                creator.finish(args)
            }
            creator.gestureEnded(pressedButtons)
        }
        onCanceled: creator.gestureEnded(Qt.NoButton)
    }
}

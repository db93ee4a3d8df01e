// Places a text: a click on the page puts a text of the template's default width there, a
// dragged rectangle gives its place and width. A template's creator.qml uses it as
//     import Zekra 1.0
//     import "../../../common"
//     TextCreator { }
// with the settings of CreatorBase.qml (repeat, dragThreshold). Without repeat, the new text
// is edited at once, its placeholder selected, so that typing replaces it.
//
// Arguments of stepCreate() and completeCreate(), in design page coordinates:
//   "rect"      the dragged rectangle, normalised; for a click, width and height 0 at the
//               clicked point
//   "complete"  false in the steps, true at completion
//   "repeatTool" true at completion when repeat is set
// A click emits one step and the completion with the same rectangle.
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
                          Math.abs(b.y - a.y))
        }
    }

    // The left button's release places the text.
    function _released(mouse) {
        if (mouse.button !== Qt.LeftButton || !_pressing)
            return
        _pressing = false
        var click = near(_startView, Qt.point(mouse.x, mouse.y))
        var args = click ? _args(_startView.x, _startView.y) : _args(mouse.x, mouse.y)
        if (!drawing)
            step({ rect: args.rect })
        finish(args)
        if (!repeat)
            _editNewText()
    }

    // The new text, selected by the designer, is edited at once with its whole text selected,
    // so that typing replaces the placeholder.
    function _editNewText() {
        if (Designer.symbolSelection.length !== 1)
            return
        Designer.enterEdit()
        var editor = Explorer.currentTool
        if (editor && editor.textItem)
            editor.textItem.selectAll()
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

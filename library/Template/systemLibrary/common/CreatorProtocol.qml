// The state and the steps every creator of the library shares, held by the root of a creator
// (CreatorBase.qml, MilitaryCreator.qml) as
//     CreatorProtocol { id: protocol; creator: root }
// with the root forwarding Escape (Keys.onEscapePressed: cancel()) and its uninstall
// (onUninstall: clear()), which only the root item receives. The root is a ZCreator: the page
// view installs it as its current tool, and the designer builds the new symbol from the
// arguments of stepCreate() and completeCreate(). A root adds one MouseArea as a direct child
// (so the page view's input filter sees its events as the tool's) and calls step(), finish()
// and cancel().
//
// A creation ended by a press or a double click (the last point, the closing double click, a
// right press) is carried out at the release that ends the gesture: the creator calls
// finishAtRelease() or cancelAtRelease() from onPressed or onDoubleClicked, and its MouseArea
// calls gestureEnded() from onReleased and onCanceled. The designer switches tools while it
// handles the end, which takes the creator out of the scene; a MouseArea taken out while it
// handles a press or a double click never gets the release, keeps that press (or double
// click) and swallows the first press of the creator's next use.
//
// Settings (the roots publish them as their own properties):
//   repeat         bool, false: after a completed symbol the creator stays the current tool
//                  ("repeatTool" true in the completion arguments), so the next symbol can be
//                  drawn at once; false returns to the selection tool.
//   dragThreshold  real, 3: pointer travel in view pixels below which a press and release
//                  count as a click, and two clicks as the same point.
//   enableFill     bool, true: false adds "enableFill": false to every argument map, so the new
//                  shape starts without fill (open lines and curves, whose fill would cover
//                  the area between their ends).
//
// Every argument map emitted holds, besides its own keys, "complete": false in the steps and
// true at completion, and "repeatTool": true at completion when repeat is set. Points are in
// the coordinates of Designer.designPage (the page the new symbol lies on).
//
// Cancelling (Escape, or a right press, carried out at its release): while a symbol is being
// drawn, the unfinished symbol is dropped and the creator stays installed for a new attempt;
// otherwise the selection tool becomes current.
import QtQuick 2.5
import Zekra 1.0

QtObject {
    id: protocol

    // The ZCreator that holds this protocol.
    property Item creator: null

    property bool repeat: false
    property real dragThreshold: 3
    property bool enableFill: true

    // true from the first step() until the creation is finished, cancelled or the tool is
    // uninstalled.
    readonly property bool drawing: _drawing
    property bool _drawing: false

    // The end waiting for the release of the gesture: null, or { finish: args } or
    // { cancel: whether a symbol was being drawn }.
    property var _atRelease: null

    // The creator dropped its state (finished, cancelled or uninstalled): the creators forget
    // their points here.
    signal cleared()

    // The view point (x, y) of the creator in the design page's coordinates; the point itself
    // when there is no design page.
    function pagePoint(x, y) {
        var page = Designer.designPage
        return page ? page.mapFromItem(creator, x, y) : Qt.point(x, y)
    }

    // A design page point back in the view, to compare distances as the user sees them.
    function viewPoint(p) {
        var page = Designer.designPage
        return page ? page.mapToItem(creator, p.x, p.y) : Qt.point(p.x, p.y)
    }

    // Whether two view points lie within dragThreshold of each other.
    function near(a, b) {
        return Math.abs(a.x - b.x) <= dragThreshold && Math.abs(a.y - b.y) <= dragThreshold
    }

    // Whether two design page points are shown within dragThreshold of each other.
    function nearOnPage(a, b) {
        return near(viewPoint(a), viewPoint(b))
    }

    // One creation step. Without a design page nothing is drawn, so nothing is emitted.
    function step(args) {
        if (!Designer.designPage)
            return
        args.complete = false
        if (!enableFill)
            args.enableFill = false
        _drawing = true
        creator.stepCreate(args)
    }

    // Ends the creation with args. The state is dropped before the designer takes over, since
    // the designer switches tools (and may install this creator again) while handling it.
    function finish(args) {
        var done = _completion(args)
        clear()
        _complete(done)
    }

    // args with the completion keys, as the settings read while the points are known.
    function _completion(args) {
        args.complete = true
        if (!enableFill)
            args.enableFill = false
        if (repeat)
            args.repeatTool = true
        return args
    }

    // Without a design page nothing was drawn, so nothing is emitted.
    function _complete(args) {
        if (Designer.designPage)
            creator.completeCreate(args)
    }

    function clear() {
        _drawing = false
        _atRelease = null
        cleared()
    }

    // Escape (or, through cancelAtRelease(), a right press).
    function cancel() {
        var wasDrawing = _drawing
        clear()
        _leave(wasDrawing)
    }

    // finish(args) once the mouse gesture under way has ended; the points are dropped at once,
    // so the pointer's moves before the release change nothing.
    function finishAtRelease(args) {
        var done = _completion(args)
        clear()
        _atRelease = { finish: done }
    }

    // cancel() once the mouse gesture under way has ended; the points are dropped at once.
    function cancelAtRelease() {
        var wasDrawing = _drawing
        clear()
        _atRelease = { cancel: wasDrawing }
    }

    // The MouseArea's release (with the buttons still held) or its loss of the mouse
    // (buttons 0): once no button is held, the waiting end is carried out.
    function gestureEnded(buttons) {
        if (buttons !== Qt.NoButton || _atRelease === null)
            return
        var end = _atRelease
        _atRelease = null
        if (end.finish !== undefined)
            _complete(end.finish)
        else
            _leave(end.cancel)
    }

    // A new attempt after a dropped symbol, else the selection tool.
    function _leave(wasDrawing) {
        if (!creator.isUsing)
            return
        if (wasDrawing) {
            // A change of tool makes the designer drop the unfinished symbol; installing the
            // creator again gives it a new, empty one.
            Explorer.currentTool = null
            Explorer.currentTool = creator
        } else {
            Explorer.currentTool = Selector
        }
    }
}

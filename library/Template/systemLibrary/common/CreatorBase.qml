// The common root of the shared creators (RectCreator, TwoPointCreator, PolylineCreator,
// BezierCreator, ThreePointCreator, FileCreator, TextCreator): a ZCreator holding the shared
// creation state and steps of CreatorProtocol.qml, which it publishes as its own properties
// and functions so that the creators built on it call them directly. Read CreatorProtocol.qml
// for the gesture protocol, the settings and the keys every argument map holds.
//
// Settings a template's creator.qml may set: repeat, dragThreshold, enableFill.
import QtQuick 2.5
import Zekra 1.0

ZCreator {
    id: base

    property alias repeat: protocol.repeat
    property alias dragThreshold: protocol.dragThreshold
    property alias enableFill: protocol.enableFill

    // true from the first stepCreate() until the creation is finished, cancelled or the tool
    // is uninstalled.
    readonly property bool drawing: protocol.drawing

    // The creator dropped its state (finished, cancelled or uninstalled): the creators built
    // on this root forget their points here.
    signal cleared()

    function pagePoint(x, y) { return protocol.pagePoint(x, y) }
    function viewPoint(p) { return protocol.viewPoint(p) }
    function near(a, b) { return protocol.near(a, b) }
    function nearOnPage(a, b) { return protocol.nearOnPage(a, b) }
    function step(args) { protocol.step(args) }
    function finish(args) { protocol.finish(args) }
    function clear() { protocol.clear() }
    function cancel() { protocol.cancel() }
    function finishAtRelease(args) { protocol.finishAtRelease(args) }
    function cancelAtRelease() { protocol.cancelAtRelease() }
    function gestureEnded(buttons) { protocol.gestureEnded(buttons) }

    CreatorProtocol {
        id: protocol
        creator: base
        onCleared: base.cleared()
    }

    Keys.onEscapePressed: {
        protocol.cancel()
        event.accepted = true
    }

    onUninstall: protocol.clear()
}

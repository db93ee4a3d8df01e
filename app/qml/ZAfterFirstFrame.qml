import QtQuick 2.5
import QtQuick.Window 2.15
import Zekra 1.0

// Tells when the parts of a window that its first frame does not show may be made. `ready`
// turns true once the window has handed its first frame over for drawing (the parts are then
// made while that frame is drawn), or at once when `needed` turns true first, and then stays
// true. While the program holds its start-up work (until its windows, the welcome dialog too,
// have drawn), a drawn window waits for the release. Outside a window only `needed` makes it
// ready.
Item {
    id: watch

    property bool needed: false
    readonly property bool ready: __ready

    property bool __ready: false
    // The window has handed a frame over for drawing.
    property bool __drawn: false

    function __makeReady() {
        __ready = true
    }

    function __makeReadyUnlessHeld() {
        if (!DeferredStartup.held)
            __makeReady()
    }

    visible: false
    onNeededChanged: {
        if (needed)
            __makeReady()
    }
    Component.onCompleted: {
        if (needed)
            __makeReady()
    }

    // Emitted on this thread just before the frame's scene is handed over; the queued call
    // runs once the handing over is done.
    Connections {
        target: watch.__drawn ? null : watch.Window.window
        function onAfterAnimating() {
            watch.__drawn = true
            Qt.callLater(watch.__makeReadyUnlessHeld)
        }
    }

    Connections {
        target: watch.__drawn && !watch.__ready ? DeferredStartup : null
        function onHeldChanged() {
            watch.__makeReadyUnlessHeld()
        }
    }
}

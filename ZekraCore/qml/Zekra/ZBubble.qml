// A popup bubble: its content is shown in a ZPopup window opened at a point of parentItem (the
// bubble's visual parent when none is set). A press outside closes it and goes on to the window
// below. A press on popupByItem (the item that opens the bubble) while the bubble is open only
// closes it: the click that follows on that item does not open it again.
import QtQuick 2.5
import Zekra 1.0

FocusScope {
    id: bubble

    // Item in whose coordinates show() takes its point.
    property Item parentItem: null
    // Item whose click opens the bubble.
    property Item popupByItem: null
    // Whether the bubble is open.
    readonly property bool isPopup: __isPopup

    signal popupDismissed()

    property bool __isPopup: false
    property bool __ignoreNextShow: false
    property bool __closing: false
    property Item __anchor: null
    property ZPopup __popup: ZPopup {
        onPopupDismissed: bubble.__onDismissed()
    }

    visible: false

    // Opens the bubble with its top-left corner at (x, y) of parentItem.
    function show(x, y) {
        if (__ignoreNextShow) {
            __ignoreNextShow = false
            return
        }
        if (!__anchor)
            __anchor = parentItem ? parentItem : bubble.parent
        var anchor = parentItem ? parentItem : __anchor
        if (!anchor)
            return
        __popup.parentItem = anchor
        __popup.popupContentItem = bubble
        bubble.x = 0
        bubble.y = 0
        bubble.visible = true
        __isPopup = true
        __popup.show(Math.round(x === undefined ? 0 : x), Math.round(y === undefined ? 0 : y))
        bubble.forceActiveFocus()
    }

    function dismissPopup() {
        if (!__isPopup)
            return
        __closing = true
        __popup.dismissPopup()
        __closing = false
    }

    function __onDismissed() {
        bubble.visible = false
        __isPopup = false
        // A press outside closes the bubble and then goes on to the window below; when it
        // lands on the opener, that item's click (on release) must not reopen the bubble.
        if (popupByItem && !__closing) {
            __ignoreNextShow = true
            Qt.callLater(__releaseBlock)
        }
        popupDismissed()
    }

    function __releaseBlock() {
        if (!popupByItem || !__openerPressed(popupByItem))
            __ignoreNextShow = false
    }

    // Whether item, or a mouse area directly inside it, is held down.
    function __openerPressed(item) {
        if (item.pressed === true)
            return true
        for (var i = 0; i < item.children.length; ++i) {
            if (item.children[i].pressed === true)
                return true
        }
        return false
    }

    // A press on the opener that ends without a click leaves no block behind.
    Timer {
        interval: 50
        repeat: true
        running: bubble.__ignoreNextShow
        onTriggered: bubble.__releaseBlock()
    }

    Keys.onEscapePressed: dismissPopup()
}

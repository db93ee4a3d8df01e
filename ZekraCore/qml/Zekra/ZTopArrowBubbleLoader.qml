// Creates a ZTopArrowBubble from source on its first popup() and opens it under contentItem
// (the item the arrow points at), moved by offsetX and offsetY, and moved left as far as it
// must to stay on the screen. The bubble is kept for later popups; created(item) reports it
// once.
import QtQuick 2.5
import QtQuick.Window 2.2

Item {
    id: loader

    property url source
    property Item contentItem: null
    property real offsetX: 0
    property real offsetY: 0
    // Distance of the arrow's tip from the bubble's left edge; below 0: under the middle of
    // contentItem.
    property real arrowOffset: -1
    readonly property Item item: __item

    signal created(Item item)

    property Item __item: null

    onSourceChanged: {
        if (__item) {
            __item.dismissPopup()
            __item.destroy()
            __item = null
        }
    }

    function popup() {
        var anchor = contentItem ? contentItem : loader
        if (!__item) {
            var component = Qt.createComponent(source)
            if (component.status !== Component.Ready) {
                console.warn("Cannot load the bubble " + source + ": " + component.errorString())
                return
            }
            var bubble = component.createObject(loader)
            if (!bubble) {
                console.warn("Cannot create the bubble " + source + ": " + component.errorString())
                return
            }
            __item = bubble
            created(bubble)
        }
        __item.parentItem = anchor
        __item.popupByItem = anchor
        var x = offsetX
        var arrow = arrowOffset >= 0 ? arrowOffset : anchor.width / 2 - offsetX
        // A bubble that would stand out past the right edge of the screen moves left as far as
        // that needs (never past the left edge), its arrow still pointing at the same place.
        var left = anchor.mapToGlobal(x, 0).x
        var over = left + __item.width - (Screen.virtualX + Screen.width)
        if (Screen.width > 0 && over > 0) {
            var shift = Math.min(over, Math.max(0, left - Screen.virtualX))
            x -= shift
            arrow += shift
        }
        if (__item.arrowOffset !== undefined)
            __item.arrowOffset = arrow
        __item.show(x, anchor.height + offsetY)
    }
}

import QtQuick 2.5

// A loader that holds at most one dialog: setSourceEx() loads a dialog with its initial
// properties and opens it; the dialog is destroyed as soon as it hides. Loading another dialog
// replaces the one it holds.
Loader {
    id: loader

    active: false

    function setSourceEx(source, properties) {
        // The dialog being replaced hides as it goes; that must not unload its successor.
        if (item)
            item.visibleChanged.disconnect(loader.closeDialog)
        active = true
        setSource(source, properties ? properties : {})
    }

    function closeDialog() {
        if (!item || item.visible)
            return
        item.visibleChanged.disconnect(loader.closeDialog)
        active = false
        source = ""
    }

    onLoaded: {
        item.visibleChanged.connect(loader.closeDialog)
        item.open()
    }
}

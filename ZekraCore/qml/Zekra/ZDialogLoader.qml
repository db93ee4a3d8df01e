// Creates a dialog from source when it is opened and destroys it as soon as it hides.
// open(arg) creates the dialog if none is held, emits created(item) and calls the dialog's
// open(arg). prepare() creates the dialog ahead of its opening, while the program has time to
// spare, without showing it: item stays null and created is emitted only when open() takes the
// prepared dialog. data is free for the owner (for example the name of a function to call on
// the created dialog).
import QtQuick 2.5

QtObject {
    id: loader

    property url source
    property var data
    readonly property QtObject item: __item

    signal created(QtObject item)

    property QtObject __item: null
    property QtObject __prepared: null

    function prepare() {
        if (!__item && !__prepared)
            __prepared = __create()
    }

    function open(arg) {
        if (!__item) {
            var dialog = __prepared ? __prepared : __create()
            __prepared = null
            if (!dialog)
                return
            __item = dialog
            created(dialog)
        }
        if (__item.open)
            __item.open(arg)
    }

    function __create() {
        var component = Qt.createComponent(source)
        if (component.status !== Component.Ready) {
            console.warn("Cannot load the dialog " + source + ": " + component.errorString())
            return null
        }
        var dialog = component.createObject(loader)
        if (!dialog) {
            console.warn("Cannot create the dialog " + source + ": " + component.errorString())
            return null
        }
        if (dialog.transientParent !== undefined && !dialog.transientParent
                && typeof zMainWindow !== "undefined" && zMainWindow)
            dialog.transientParent = zMainWindow
        dialog.visibleChanged.connect(function () {
            // The loader may be going away itself, taking its dialog with it.
            if (loader)
                loader.__visibilityChanged(dialog)
        })
        return dialog
    }

    function __visibilityChanged(dialog) {
        if (dialog.visible || dialog !== __item)
            return
        __item = null
        dialog.destroy()
    }
}

import QtQuick 2.5

// Publishes an input as the main window's focusInputItem while it holds the keyboard focus, so
// that a press elsewhere in the window can take the focus from it. Does nothing where there is
// no main window (a template or a test scene).
QtObject {
    property Item input: null
    property bool active: false

    function __window() {
        return typeof zMainWindow !== "undefined" ? zMainWindow : null
    }

    onActiveChanged: {
        var window = __window()
        if (!window || !input)
            return
        if (active)
            window.focusInputItem = input
        else if (window.focusInputItem === input)
            window.focusInputItem = null
    }

    Component.onDestruction: {
        var window = __window()
        if (window && input && window.focusInputItem === input)
            window.focusInputItem = null
    }
}

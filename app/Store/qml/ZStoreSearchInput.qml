import QtQuick 2.5

// The search input of the store: one line that selects all of its text when it gets the focus.
// The text goes out through updateValue(newValue, search): search is false when the focus
// leaves, true on Enter.
FocusScope {
    id: searchInput

    property alias text: input.text
    property alias placeholderText: placeholder.text

    signal updateValue(string newValue, bool search)

    implicitWidth: 180
    implicitHeight: 30

    // While it holds the keyboard focus, the input is the main window's focus input, which a
    // press elsewhere in the window takes the focus from.
    function publishFocus(active) {
        if (typeof zMainWindow === "undefined" || !zMainWindow)
            return
        if (active)
            zMainWindow.focusInputItem = searchInput
        else if (zMainWindow.focusInputItem === searchInput)
            zMainWindow.focusInputItem = null
    }
    onActiveFocusChanged: publishFocus(activeFocus)
    Component.onDestruction: publishFocus(false)

    Rectangle {
        anchors.fill: parent
        color: "white"
        border.color: input.activeFocus ? "#a70000" : "#CFCFD1"
        border.width: 1
    }

    TextInput {
        id: input
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        clip: true
        selectByMouse: true
        color: "#333333"
        selectionColor: "#a70000"
        font.family: typeof storeUIManager !== "undefined" && storeUIManager
                     ? storeUIManager.basicFontFamily : ""
        font.pixelSize: 14
        // The press that gives the focus would place the cursor; select after it.
        onActiveFocusChanged: {
            if (activeFocus)
                selectTimer.restart()
            else
                searchInput.updateValue(text, false)
        }
        Keys.onReturnPressed: searchInput.updateValue(text, true)
        Keys.onEnterPressed: searchInput.updateValue(text, true)
    }

    Timer {
        id: selectTimer
        interval: 0
        onTriggered: {
            if (input.activeFocus)
                input.selectAll()
        }
    }

    Text {
        id: placeholder
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text === "" && !input.activeFocus
        color: "#AAAAAC"
        elide: Text.ElideRight
        font: input.font
    }
}

import QtQuick 2.5

// A one-line text field of the store pages, with an optional underline. Enter reports
// accepted(); the end of the typing (Enter or the focus leaving) reports editingFinished().
FocusScope {
    id: field

    property alias text: input.text
    property alias placeholderText: placeholder.text
    property alias echoMode: input.echoMode
    property alias validator: input.validator
    property alias maximumLength: input.maximumLength
    property alias readOnly: input.readOnly
    property alias horizontalAlignment: input.horizontalAlignment
    property alias textInput: input
    property int fontSize: 14
    property color textColor: "#333333"
    property bool underline: false
    property color underlineColor: input.activeFocus ? "#a70000" : "#AAAAAC"

    signal accepted()
    signal editingFinished()

    implicitWidth: 160
    implicitHeight: 28
    opacity: enabled ? 1 : 0.4

    function selectAll() {
        input.selectAll()
    }

    // While it holds the keyboard focus, the input is the main window's focus input, which a
    // press elsewhere in the window takes the focus from.
    function publishFocus(active) {
        if (typeof zMainWindow === "undefined" || !zMainWindow)
            return
        if (active)
            zMainWindow.focusInputItem = field
        else if (zMainWindow.focusInputItem === field)
            zMainWindow.focusInputItem = null
    }
    onActiveFocusChanged: publishFocus(activeFocus)
    Component.onDestruction: publishFocus(false)

    TextInput {
        id: input
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        clip: true
        selectByMouse: true
        color: field.textColor
        selectionColor: "#a70000"
        font.family: typeof storeUIManager !== "undefined" && storeUIManager
                     ? storeUIManager.basicFontFamily : ""
        font.pixelSize: field.fontSize
        onAccepted: field.accepted()
        onEditingFinished: field.editingFinished()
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

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        visible: field.underline
        color: field.underlineColor
    }
}

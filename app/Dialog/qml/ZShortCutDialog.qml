import QtQuick 2.5
import QtQuick.Controls 1.4
import Zekra 1.0

// The keyboard shortcuts of the program, listed with their operations. The table comes from
// "shortcut.json" in the shipped resource folder, read in place, since it lists the program's
// own shortcuts. A folder may be writable by others, so the file's text is only parsed as
// JSON, never run: an array gives the table its rows (the entries that
// are objects with the texts "operate" and "shortcut"); anything else leaves the table as it
// was.
ZFramedDialog {
    id: dialog

    signal dialogClosed

    // The rows of the table, each with "operate" and "shortcut".
    property var shortcuts: []
    // Set once the file has been read (or could not be).
    property bool loaded: false
    // The rows the table shows.
    readonly property alias rowCount: table.rowCount

    width: 560
    height: 700
    caption: qsTr("Short Cut")

    acceptStep: function () { dialog.close(); dialog.dialogClosed() }
    cancelStep: acceptStep

    function open() {
        openFramed()
        loadShortcuts()
    }

    // The rows that the text of a shortcut file gives, or null when it gives none.
    function parseShortcuts(text) {
        var value
        try {
            value = JSON.parse(text)
        } catch (e) {
            console.warn("shortcut.json is not JSON: " + e)
            return null
        }
        if (!Array.isArray(value))
            return null
        return value.filter(function (entry) {
            return entry !== null && typeof entry === "object"
                    && typeof entry.operate === "string" && typeof entry.shortcut === "string"
        })
    }

    function loadShortcuts() {
        var folder = Resource.getShippedResourcePath().toString()
        if (folder.length > 0 && folder.charAt(folder.length - 1) !== "/")
            folder += "/"
        var request = new XMLHttpRequest()
        request.onreadystatechange = function () {
            if (request.readyState !== XMLHttpRequest.DONE)
                return
            // The dialog may have gone while the file was read.
            if (!dialog)
                return
            var rows = dialog.parseShortcuts(request.responseText)
            if (rows !== null)
                dialog.shortcuts = rows
            dialog.loaded = true
        }
        request.open("GET", folder + "shortcut.json")
        request.send()
    }

    TableView {
        id: table
        objectName: "shortcutTable"
        anchors.fill: parent
        anchors.margins: 15
        anchors.bottomMargin: 70
        verticalScrollBarPolicy: Qt.ScrollBarAlwaysOff
        model: dialog.shortcuts
        TableViewColumn {
            role: "operate"
            title: qsTr("Operate")
            width: table.viewport.width / 2
        }
        TableViewColumn {
            role: "shortcut"
            title: qsTr("Short Cut")
            width: table.viewport.width / 2
        }
    }

    ZDialogButtonRow {
        okLabel: qsTr("close")
        cancelLabel: ""
        anchors.bottomMargin: 25
        onOkClicked: dialog.acceptStep()
    }
}

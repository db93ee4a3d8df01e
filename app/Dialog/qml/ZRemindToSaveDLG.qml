import QtQuick 2.5
import Zekra 1.0

// Asks whether to save the document before the command ShellCommands holds, which would
// discard unsaved changes, and gives the answer to it: "Save" saves (through the save file
// dialog when the document has no location yet) and lets the command run, "Not save" lets it
// run at once, "Cancel" drops it (an open waiting for the answer is given up, and what it read
// let go).
ZWarningDialog {
    id: dialog

    // The command ShellCommands holds, with its url or template GUID, for reading.
    readonly property string pendingCommand: ShellCommands.pendingName
    readonly property url needOpenUrl: ShellCommands.pendingUrl
    readonly property string needCreateGuid: ShellCommands.pendingGuid

    title: qsTr("Tips")
    msg: qsTr("Do you need to save the document ? ")
    yesButtonLabel: qsTr("Save")
    cancelButtonLabel: qsTr("Cancel")
    closeButtonLabel: qsTr("Not save")
    disableClose: false
    disableCancel: false
    disableHelp: true

    yesButtonCallback: function () {
        if (Document.url.toString() === "") {
            // The save file dialog lets the command run once the document is saved.
            saveFileDialog.openAsSaveDocument(false)
            return
        }
        // After a failed save the command is dropped: it would discard the changes.
        if (History.save(""))
            ShellCommands.runPending()
        else
            ShellCommands.dropPending()
    }

    closeButtonCallback: function () {
        ShellCommands.runPending()
    }

    onCancelButtonClicked: ShellCommands.dropPending()
}

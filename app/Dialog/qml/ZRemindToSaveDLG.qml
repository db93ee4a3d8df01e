import QtQuick 2.5
import Zekra 1.0

// Asks whether to save the document before a command that would discard unsaved changes, and
// then carries out that pending command: "Save" saves (through the save file dialog when the
// document has no location yet) and runs it, "Not save" runs it at once, "Cancel" drops it
// (an open waiting for the answer is given up, and what it read let go).
ZWarningDialog {
    id: dialog

    property string pendingCommand: ""
    property url needOpenUrl: ""
    property string needCreateGuid: ""

    title: qsTr("Tips")
    msg: qsTr("Do you need to save the document ? ")
    yesButtonLabel: qsTr("Save")
    cancelButtonLabel: qsTr("Cancel")
    closeButtonLabel: qsTr("Not save")
    disableClose: false
    disableCancel: false
    disableHelp: true

    function runPendingCommand() {
        var command = pendingCommand
        var url = needOpenUrl
        pendingCommand = ""
        needOpenUrl = ""
        if (command === "OpenDocument")
            Designer.answerOpen(true)
        else if (command === "NewDocument")
            zDialogSet.openCreateNewDocumentDialog()
        else if (command === "CreateDocument")
            Designer.delayCreate(needCreateGuid)
        else if (command === "CreateCanvas")
            Designer.delayCreateByCanvas(zActions.newCanvasSize.width,
                                         zActions.newCanvasSize.height)
        else if (command === "CreateCanvasFromPicture")
            Designer.delayCreateByCanvas(url)
        else if (command === "CloseDocument")
            Designer.delayClose()
        else if (command === "Quit")
            zMainWindow.customQuit()
    }

    yesButtonCallback: function () {
        if (Document.url.toString() !== "") {
            // After a failed save the command is dropped: it would discard the changes.
            if (History.save(""))
                dialog.runPendingCommand()
            else if (dialog.pendingCommand === "OpenDocument")
                Designer.answerOpen(false)
        } else {
            saveFileDialog.pendingCommand = dialog.pendingCommand
            saveFileDialog.needOpenUrl = dialog.needOpenUrl
            saveFileDialog.needCreateGuid = dialog.needCreateGuid
            saveFileDialog.openAsSaveDocument(false)
        }
        dialog.pendingCommand = ""
        dialog.needOpenUrl = ""
    }

    closeButtonCallback: function () {
        dialog.runPendingCommand()
    }

    onCancelButtonClicked: {
        if (pendingCommand === "OpenDocument")
            Designer.answerOpen(false)
    }
}

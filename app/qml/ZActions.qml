import QtQuick 2.5
import Zekra 1.0

// The command vocabulary of the interface: the functions that the menus, dialogs and the main
// window share. A command that would discard unsaved changes first passes through the save
// reminder with its pending command.
Item {
    id: actions

    visible: false

    function newDocument() {
        if (!remindDocumentSaveDlg.checkCreateNewDocumentNeedSave())
            zDialogSet.openCreateNewDocumentDialog()
    }

    function createDocument(guid) {
        if (!History.isSaved) {
            remindDocumentSaveDlg.pendingCommand = "CreateDocument"
            remindDocumentSaveDlg.needCreateGuid = guid
            remindDocumentSaveDlg.open()
            return
        }
        Designer.delayCreate(guid)
    }

    function openDocument() {
        openDocumentDialog.open()
    }

    // Opens a document or, for an image, a new document made from it.
    function openDocumentWidthUrl(url) {
        if (url.toString() === Document.url.toString()) {
            zDialogSet.openCommonWarningDlg({ msg: "文件已经打开" })
            return
        }
        if (!History.isSaved) {
            remindDocumentSaveDlg.pendingCommand = "OpenDocument"
            remindDocumentSaveDlg.needOpenUrl = url
            remindDocumentSaveDlg.open()
            return
        }
        Designer.delayOpen(url)
        uiManager.topPanelName = ""
    }

    function saveDocument() {
        if (Document.url.toString() !== "")
            History.save("")
        else
            saveFileDialog.openAsSaveDocument(true)
    }

    function saveAsDocument() {
        saveFileDialog.openAsSaveAsDocument(true)
    }

    function exportDocument() {
        saveFileDialog.openAsExportDocument(true)
    }

    function closeDocument() {
        if (!History.isSaved) {
            remindDocumentSaveDlg.pendingCommand = "CloseDocument"
            remindDocumentSaveDlg.open()
            return
        }
        Designer.delayClose()
    }
}

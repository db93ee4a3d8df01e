import QtQuick 2.5
import Zekra 1.0

// The save, save-as and export dialog of the main window. After a successful choice it carries
// out the pending shell command it holds; a rejected choice keeps that command. A choice with
// the document filter saves the document, any other exports the current page as a picture.
// When the save fails, the pending command is not carried out.
ZFileDialog {
    id: dialog

    readonly property string documentFilter: "Kestrow文件 (*.zis)"
    property string pendingCommand: ""
    property url needOpenUrl: ""
    property string needCreateGuid: ""

    selectExisting: false
    selectFolder: false

    function openAs(newTitle, filters, clear) {
        if (clear) {
            pendingCommand = ""
            needOpenUrl = ""
            needCreateGuid = ""
        }
        title = newTitle
        nameFilters = filters
        selectedNameFilter = filters.length > 0 ? filters[0] : ""
        open()
    }

    function openAsSaveDocument(clear) { openAs("保存文档", [documentFilter], clear) }
    function openAsSaveAsDocument(clear) { openAs("另保为", [documentFilter], clear) }
    function openAsExportDocument(clear) { openAs("导出", Zekra.supportedWriteImage(), clear) }

    function runPendingCommand() {
        var command = pendingCommand
        var url = needOpenUrl
        pendingCommand = ""
        needOpenUrl = ""
        if (command === "OpenDocument")
            Designer.delayOpen(url)
        else if (command === "NewDocument")
            zDialogSet.openCreateNewDocumentDialog()
        else if (command === "CreateDocument")
            Designer.delayCreate(needCreateGuid)
        else if (command === "CloseDocument")
            Designer.delayClose()
        else if (command === "Quit")
            zMainWindow.customQuit()
    }

    onAccepted: {
        if (selectedNameFilter !== documentFilter) {
            var stage = Designer.currentStage
            if (stage && (stage.width > Document.maxPixelWidth
                          || stage.height > Document.maxPixelHeight)) {
                zDialogSet.openCommonTipDlg({ title: "提示", msg: "文档尺寸太大，无法输出！" })
                return
            }
            Designer.saveAsPicture(fileUrl, true, false)
        } else {
            History.save(fileUrl)
            // A failed save keeps the command: running it (a quit, a close) would lose the
            // changes that could not be saved.
            if (!History.isSaved)
                return
        }
        runPendingCommand()
    }
}

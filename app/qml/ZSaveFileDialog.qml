import QtQuick 2.5
import Zekra 1.0

// The save, save-as and export dialog of the main window. After a successful choice it lets the
// command ShellCommands holds run; a rejected choice keeps that command. A choice with
// a filter of document files ("*.zis") saves the document, any other exports: PNG, JPEG and
// TIFF pictures of the current page, SVG of the current page and PDF of the whole document go
// through the export options (resolution, progress, cancel), other picture formats are
// written at the page's own size; ExportRequest decides the file and its format by the suffix
// (the filter is told by its suffix, since file dialogs may rewrite its text).
// A name typed without the filter's suffix gets it, so that the file is found again by its
// type. When the save fails, the pending command is not carried out. Saving opens in the
// folder of the last document choice, exporting in the folder of the last export.
// An export proposes the document's name (the title of an unsaved one) with the first
// filter's suffix; a typed suffix of any offered format chooses that format whatever filter is
// shown ("x.pdf" with the PNG filter shown is a PDF), a ".tif" with one map sheet selected is
// the sheet's GeoTIFF; an existing file is replaced only after a question.
ZFileDialog {
    id: dialog

    readonly property string documentFilter: "Kestrow文件 (*.zis)"
    // Offered after the picture formats.
    readonly property var documentExportFilters: ["PDF 文档 (*.pdf)", "SVG 图形 (*.svg)"]
    // The command ShellCommands holds, with its url or template GUID, for reading.
    readonly property string pendingCommand: ShellCommands.pendingName
    readonly property url needOpenUrl: ShellCommands.pendingUrl
    readonly property string needCreateGuid: ShellCommands.pendingGuid
    // An export writes its picture asynchronously: the held command (a close, a quit) waits
    // until the picture is written, or it would take the page away before it is painted.
    property bool waitingForExport: false
    // The file the export being waited for writes.
    property url exportTarget

    selectExisting: false
    selectFolder: false

    // proposal, when given, is the proposed file name; the caller then asks before a file that
    // exists is replaced.
    function openAs(newTitle, filters, clear, kind, proposal) {
        waitingForExport = false
        proposedName = proposal ? proposal : ""
        confirmOverwrite = !proposal
        folderKind = kind
        if (clear)
            ShellCommands.dropPending()
        title = newTitle
        nameFilters = filters
        selectedNameFilter = filters.length > 0 ? filters[0] : ""
        open()
    }

    function openAsSaveDocument(clear) { openAs("保存文档", [documentFilter], clear, "documents") }
    function openAsSaveAsDocument(clear) { openAs("另保为", [documentFilter], clear, "documents") }
    function openAsExportDocument(clear) {
        // A plain array: the system dialog takes no list handed over from C++ as it is.
        var formats = Zekra.supportedWriteImage()
        var filters = []
        for (var i = 0; i < formats.length; ++i)
            filters.push(String(formats[i]))
        filters = filters.concat(documentExportFilters)
        openAs("导出", filters, clear, "export", ExportRequest.proposedName(filters))
    }

    // The map stage shown by the one selected symbol, or null.
    function selectedMap() {
        var symbols = Designer.symbolSelection
        if (symbols.length !== 1 || !symbols[0])
            return null
        var visual = symbols[0].visual
        return visual && typeof visual.spatialReference === "string" ? visual : null
    }

    // The export options have written url: said in the status bar, with what the export left
    // out in a tip; then the pending command runs.
    function exportDone(url, message) {
        reportExport(url, true)
        if (message !== "")
            zDialogSet.openCommonTipDlg({ msg: message })
        ShellCommands.runPending()
    }

    // Writes the export to target: the export options for the formats that have them (a map
    // sheet's GeoTIFF for a ".tif" with one sheet selected); the other picture formats are the
    // current page at the document's resolution, through the same page exporter.
    function exportTo(target) {
        var map = selectedMap()
        var format = ExportRequest.optionsFormat(target, map !== null)
        if (format === "geotiff") {
            zDialogSet.openExportDialog({ url: target, format: format, map: map,
                                          done: dialog.exportDone })
            return
        }
        if (format !== "") {
            // A cancel there keeps the pending command, as a rejected file choice does.
            zDialogSet.openExportDialog({ url: target, format: format,
                                          done: dialog.exportDone })
            return
        }
        waitingForExport = true
        exportTarget = target
        Designer.exportDocument(target, 0, 0, 0)
    }

    onAccepted: {
        // A dialog that reports no filter chose the one it showed first.
        var filter = selectedNameFilter !== "" ? selectedNameFilter
                                               : (nameFilters.length > 0 ? nameFilters[0] : "")
        if (!ExportRequest.isDocumentFilter(filter)) {
            var refusal = ExportRequest.refusal(Designer.currentStage)
            if (refusal !== "") {
                zDialogSet.openCommonTipDlg({ title: "提示", msg: refusal })
                return
            }
            var target = ExportRequest.exportTarget(fileUrl, filter, nameFilters)
            if (Zekra.pathTaken(target)) {
                // Declined, nothing is written and the pending command is kept, as after a
                // rejected file choice.
                var path = Zekra.toLocalFile(target)
                zDialogSet.openCommonOkCancelDialog({
                    msg: "“" + path.substring(path.lastIndexOf("/") + 1)
                         + "”已存在。\n要替换它吗？",
                    yesButtonLabel: "替换",
                    yesButtonCallback: function () { dialog.exportTo(target) }
                })
                return
            }
            exportTo(target)
            return
        }
        // A failed save keeps the command: running it (a quit, a close) would lose the
        // changes that could not be saved.
        if (!History.save(ExportRequest.withFilterSuffix(fileUrl, filter)))
            return
        ShellCommands.runPending()
    }

    // A failed export keeps the held command, as a failed save does.
    Connections {
        target: Designer
        function onExportFinished(ok, message) {
            if (!dialog.waitingForExport)
                return
            dialog.waitingForExport = false
            if (ok)
                dialog.exportDone(dialog.exportTarget, message)
            else
                dialog.reportExport(dialog.exportTarget, false)
        }
    }
}

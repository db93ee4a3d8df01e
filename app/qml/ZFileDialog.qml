import QtQuick 2.5
import QtQuick.Dialogs 1.2
import Zekra 1.0

// The one file dialog of the shell: every open, save and picture dialog is one of these. The
// system file dialog is created when the dialog first opens; what the user chose (file or
// folder, filter) is copied out before accepted() is emitted.
// answer(url, filter) and cancel() answer an open dialog in the user's place, which lets tests
// drive the shell's file choices without a person at the screen; a dialog that takes several
// files (selectMultiple) is answered with a list of URLs in place of the one URL.
// A dialog with a folderKind opens in the folder last chosen by a dialog of the same kind, kept
// in the settings, so that it outlives the program; an accepted choice (answered or chosen by
// the user) stores its folder. The first time, and when that folder is gone, the dialog opens
// in the user's documents folder, never in the program's working folder.
Item {
    id: fileDialog

    property string title
    property var nameFilters: []
    // The filter shown first when the dialog opens; after acceptance, the filter the user chose.
    property string selectedNameFilter
    property bool selectExisting: true
    property bool selectFolder: false
    property bool selectMultiple: false
    // The kind of files chosen: "documents" (open, save, save as), "pictures" (pictures
    // brought in), "geodata" (geodata imports) or "export" (pictures written by exports);
    // empty for a dialog that remembers no folder.
    property string folderKind: ""
    // The folder the dialog opens in; open() sets it from folderKind.
    property url folder
    // The choice: the file (or folder, with selectFolder) and, with selectMultiple, all files.
    property url fileUrl
    property var fileUrls: []
    // True while the dialog is open.
    property bool isOpen: false
    // The file name the dialog proposes when it opens, in its name field (empty: none).
    property string proposedName: ""
    // Whether the dialog asks before a chosen file that exists is replaced; false where the
    // caller asks itself, about the name it will write.
    property bool confirmOverwrite: true

    signal accepted
    signal rejected

    visible: false

    function open() {
        if (folderKind !== "")
            folder = Zekra.dialogFolderOf(folderKind)
        else if (folder.toString() === "")
            folder = Zekra.dialogFolder("")
        systemDialog.active = true
        isOpen = true
        systemDialog.item.open()
        // Set on every opening, once the dialog is shown: the system dialog keeps the folder it
        // was left in, and takes none before its first showing.
        systemDialog.item.folder = folder
        // The name and the question, on every opening too (the system dialog is reused).
        Zekra.presetShownFileDialog(proposedName, confirmOverwrite)
    }

    function close() {
        isOpen = false
        if (systemDialog.item)
            systemDialog.item.close()
    }

    // Accepts the open dialog with url as the chosen file or folder and filter as the chosen
    // name filter (the first filter when empty). url may be a list of URLs when the dialog
    // takes several files; a list of more than one for a dialog that takes one is refused.
    function answer(url, filter) {
        if (!isOpen)
            return false
        var urls = [url]
        if (url !== null && url !== undefined && typeof url !== "string"
                && url.length !== undefined) {
            urls = []
            for (var i = 0; i < url.length; ++i)
                urls.push(url[i])
            if (urls.length > 1 && (!selectMultiple || selectFolder))
                return false
        }
        finish(urls, filter ? filter : (nameFilters.length > 0 ? nameFilters[0] : ""))
        return true
    }

    // Rejects the open dialog.
    function cancel() {
        if (!isOpen)
            return false
        close()
        rejected()
        return true
    }

    function finish(urls, filter) {
        var chosen = []
        for (var i = 0; i < urls.length; ++i)
            chosen.push(urls[i])
        fileUrls = chosen
        fileUrl = chosen.length > 0 ? chosen[0] : ""
        selectedNameFilter = filter
        Zekra.rememberDialogFolder(folderKind, fileUrl, selectFolder)
        close()
        accepted()
    }

    // Says in the status bar where an export wrote its file (url), or that it could not.
    function reportExport(url, written) {
        var path = Zekra.toLocalFile(url)
        if (path === "")
            path = String(url)
        Logger.showInfo(written ? "已导出到 " + path : "导出失败，未能写入 " + path)
    }

    Loader {
        id: systemDialog
        active: false
        sourceComponent: FileDialog {
            title: fileDialog.title
            nameFilters: fileDialog.nameFilters
            selectedNameFilter: fileDialog.selectedNameFilter
            selectExisting: fileDialog.selectExisting
            selectFolder: fileDialog.selectFolder
            selectMultiple: fileDialog.selectMultiple
            modality: Qt.WindowModal
            onAccepted: {
                if (fileDialog.selectFolder || !selectMultiple)
                    fileDialog.finish([fileUrl], selectedNameFilter)
                else
                    fileDialog.finish(fileUrls, selectedNameFilter)
            }
            onRejected: fileDialog.cancel()
        }
    }
}

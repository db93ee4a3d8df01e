import QtQml 2.2
import QtQuick 2.5
import QtQuick.Controls 1.4
import Zekra 1.0

// The submenu of recently used documents: one entry per recent document, in the list's order,
// showing its local path; then a separator and "清除", which empties the list. The entries
// follow the list as it changes; without recent documents the submenu is disabled.
ZMenu {
    id: recentMenu

    title: "最近使用的文档"
    enabled: Document.recentDocuments.length > 0

    // Opens the recent document at path (a local path) as every document is opened: not
    // twice, and not over unsaved changes without asking. ShellCommands.judgeRecent decides
    // first, as for every view of the list: the open one is only told to be open, an entry whose
    // file has gone is offered for removal.
    function openRecent(path) {
        if (ShellCommands.judgeRecent(path) === ShellCommands.RecentOpens)
            zActions.openDocumentWidthUrl(Zekra.fromLocalFile(path))
    }

    Instantiator {
        // The entries' paths, read when the list tells of a change. The list's entry objects
        // are valid only until its next change, and a save changes it at once but tells only
        // once the saved page's preview is stored (never, when the document closes first), so
        // an item keeps the path it was made with, not the entry.
        model: Document.recentDocuments.map(function (entry) { return entry.url })
        MenuItem {
            text: modelData
            onTriggered: recentMenu.openRecent(modelData)
        }
        onObjectAdded: recentMenu.insertItem(index, object)
        onObjectRemoved: recentMenu.removeItem(object)
    }

    MenuSeparator {
        visible: Document.recentDocuments.length > 0
    }

    MenuItem {
        text: "清除"
        enabled: Document.recentDocuments.length > 0
        onTriggered: Document.clearRecentDocuments()
    }
}

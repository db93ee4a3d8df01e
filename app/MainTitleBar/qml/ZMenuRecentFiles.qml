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

    Instantiator {
        model: Document.recentDocuments
        MenuItem {
            text: modelData.url
            // Opened as every document is: not twice, and not over unsaved changes
            // without asking.
            onTriggered: zActions.openDocumentWidthUrl(Zekra.fromLocalFile(modelData.url))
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

import QtQuick 2.5
import Zekra 1.0
import QtQuick.Controls 1.4

// The page view's context menu while something is selected.
Menu {
    id: menu

    MenuItem {
        text: "全选"
        onTriggered: Designer.selectAll(Designer.selectionType === "Stage" ? "Stage" : "Symbol")
    }
    MenuSeparator { }
    MenuItem {
        text: "删除"
        enabled: !Designer.noSelection
        onTriggered: History.removeSelection()
    }
}

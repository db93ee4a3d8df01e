import QtQuick 2.5
import Zekra 1.0
import QtQuick.Controls 1.4

// The page view's context menu while nothing is selected.
Menu {
    id: menu

    MenuItem {
        text: "全选"
        onTriggered: Designer.selectAll(Designer.selectionType === "Stage" ? "Stage" : "Symbol")
    }
}

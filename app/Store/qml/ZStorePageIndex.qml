import QtQuick 2.5
import "StoreCommon.js" as StoreCommon

// The pager: "<", the page entries and ">". With more than 9 pages the entries leave gaps,
// shown as "...", around the current page. A click on a number asks for that page; "<" and
// ">" ask for the page before and after, and are inert on the first and the last page.
Row {
    id: pager

    property int pageCount: 0
    property int currentPage: 1

    // A page number was chosen.
    signal pageClicked(int page)

    readonly property string fontFamily: typeof storeUIManager !== "undefined" && storeUIManager
                                         ? storeUIManager.basicFontFamily
                                         : (uiStyle ? uiStyle.basicFontFamily : "")

    spacing: 6
    height: 28

    component PagerCell: Rectangle {
        id: cell
        // The page number, or "..." for a gap, of an entry.
        property var entry
        property alias text: label.text
        property bool current: false
        property bool clickable: true
        signal activated()

        width: Math.max(28, label.implicitWidth + 14)
        height: 28
        color: current ? "#a70000" : (area.containsMouse && clickable ? "#ffffff" : "#f7f7f9")
        border.color: current ? "#a70000" : "#cfcfd1"
        border.width: 1
        opacity: enabled ? 1 : 0.4

        Text {
            id: label
            anchors.centerIn: parent
            color: cell.current ? "white" : "#333333"
            font.family: pager.fontFamily
            font.pixelSize: 14
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            enabled: cell.clickable
            cursorShape: cell.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: cell.activated()
        }
    }

    PagerCell {
        objectName: "storePagePrev"
        text: "<"
        enabled: pager.currentPage > 1
        onActivated: pager.pageClicked(pager.currentPage - 1)
    }

    Repeater {
        model: StoreCommon.pagerEntries(pager.pageCount, pager.currentPage)
        delegate: PagerCell {
            objectName: "storePageEntry"
            entry: modelData
            text: String(modelData)
            current: entry === pager.currentPage
            clickable: typeof entry === "number"
            onActivated: pager.pageClicked(entry)
        }
    }

    PagerCell {
        objectName: "storePageNext"
        text: ">"
        enabled: pager.currentPage < pager.pageCount
        onActivated: pager.pageClicked(pager.currentPage + 1)
    }
}

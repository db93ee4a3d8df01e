import QtQuick 2.5
import QtQuick.Controls 1.4

// The result grid of the store pages: the packages as tiles, three to a row, the pager under
// them while there are pages, and a page input with "GO" beyond 9 pages. A chosen page becomes
// pageIndex and goes to searchCallback, which requests it.
Column {
    id: views

    // The package objects (or plain objects with the same members) to show.
    property var packages: []
    property int pageCount: 0
    // The page shown; the grid sets it when a page is chosen, and a page that starts over
    // sets it back.
    property int pageIndex: 1
    // Called with the chosen page number.
    property var searchCallback: null

    // Shows page when it is one of the pages, and asks for it.
    function goToPage(page) {
        if (!(page >= 1 && page <= pageCount))
            return
        pageIndex = page
        if (searchCallback)
            searchCallback(page)
    }

    spacing: 20

    Grid {
        id: grid
        objectName: "storeViewsGrid"
        width: parent.width
        columns: 3
        columnSpacing: storeUIManager.viewItemRowSpacing
        rowSpacing: storeUIManager.viewItemAllHeight - storeUIManager.viewItemRealHeight
        visible: views.packages && views.packages.length > 0

        Repeater {
            model: views.packages ? views.packages : []
            delegate: ZStoreCRViewItem {
                zisPackage: modelData
            }
        }
    }

    Row {
        objectName: "storeViewsPager"
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 16
        visible: views.pageCount > 0

        ZStorePageIndex {
            id: pager
            pageCount: views.pageCount
            currentPage: views.pageIndex
            onPageClicked: views.goToPage(page)
        }

        Row {
            spacing: 6
            visible: views.pageCount > 9
            anchors.verticalCenter: parent.verticalCenter

            ZStoreCPTextField {
                id: pageInput
                objectName: "storePageInput"
                width: 50
                height: 28
                border: true
                validator: IntValidator { bottom: 1 }
                onAccepted: views.goToPage(parseInt(text, 10))
            }
            ZStoreMAText {
                objectName: "storePageGo"
                anchors.verticalCenter: parent.verticalCenter
                text: "GO"
                onClicked: views.goToPage(parseInt(pageInput.text, 10))
            }
        }
    }
}

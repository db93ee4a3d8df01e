import QtQuick 2.5
import Zekra 1.0

// The items of the package shown in the resource manager, 8 to a row: those of the package's
// category of the section's kind (packageType). A click selects or deselects an item; dragging
// a selected item moves all selected items to the cell under the mouse, which the library is
// told in one move on release; a double click on an item edits its name, which Enter gives
// the library and Escape drops.
Rectangle {
    id: grid

    property var resPackage: null
    property int packageType: 0
    property var category: null
    property var subCategory: null
    // The items shown, in grid order, and the GUIDs selected.
    property var items: []
    property var selected: ({})
    // The GUID of the item whose name is being edited, or "".
    property string editingGuid: ""

    signal itemSelectChanged(string guid, bool select)
    signal itemPositionChanged(var indexs, int index)

    color: "#e2e2e2"
    clip: true

    function setSubCategory(sub) {
        subCategory = sub
        items = sub ? sub.items : []
        var kept = {}
        for (var i = 0; i < items.length; ++i) {
            if (selected[items[i].guid])
                kept[items[i].guid] = true
        }
        selected = kept
    }

    function isSelected(guid) {
        return selected[guid] === true
    }

    function setSelected(guid, select) {
        var next = {}
        for (var key in selected)
            next[key] = true
        if (select)
            next[guid] = true
        else
            delete next[guid]
        selected = next
        grid.itemSelectChanged(guid, select)
    }

    function selectAll() {
        var next = {}
        for (var i = 0; i < items.length; ++i)
            next[items[i].guid] = true
        selected = next
    }

    function deselectAll() {
        selected = {}
    }

    function getSelectItems() {
        var guids = []
        for (var i = 0; i < items.length; ++i) {
            if (selected[items[i].guid])
                guids.push(items[i].guid)
        }
        return guids
    }

    // The tiles let go of their items before the library deletes them.
    function deleteItems(guids) {
        items = []
        for (var i = 0; i < guids.length; ++i)
            Resource.removeCategorizeItem(category, guids[i])
        deselectAll()
        setSubCategory(subCategory)
    }

    function showCategory() {
        editingGuid = ""
        category = resPackage && packageType !== 0 ? resPackage.categoryOfType(packageType) : null
        var subs = category ? category.subCategorize : []
        deselectAll()
        setSubCategory(subs.length > 0 ? subs[0] : null)
    }

    function editName(guid) {
        editingGuid = guid
    }

    // The name typed for the item being edited goes to the library; the grid shows it anew.
    function finishEdit(name) {
        var guid = editingGuid
        editingGuid = ""
        if (guid !== "")
            Resource.modifyItemName(guid, name)
        setSubCategory(subCategory)
    }

    function cancelEdit() {
        editingGuid = ""
    }

    onResPackageChanged: showCategory()
    onPackageTypeChanged: showCategory()

    GridView {
        id: view
        objectName: "itemGrid"
        anchors.fill: parent
        cellWidth: width / 8
        cellHeight: cellWidth - 5
        interactive: false
        model: grid.items
        delegate: Item {
            objectName: "itemTile"
            property string guid: modelData.guid
            width: view.cellWidth
            height: view.cellHeight
            Rectangle {
                width: 100
                height: 100
                anchors.centerIn: parent
                color: modelData.visible ? "#d0d0d0" : "#e2e2e2"
                Image {
                    x: 4
                    y: 4
                    source: "qrc:/ManagerDialog/images/ManagerDialog/checkbox.png"
                    Image {
                        objectName: "checkMark"
                        visible: grid.isSelected(modelData.guid)
                        source: "qrc:/ManagerDialog/images/ManagerDialog/checkboxchecked.png"
                    }
                }
                Image {
                    anchors.centerIn: parent
                    width: 45
                    height: 45
                    fillMode: Image.PreserveAspectFit
                    source: modelData.icon
                }
                Text {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 15
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 6
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: modelData.name
                    font.pixelSize: 12
                    visible: grid.editingGuid !== modelData.guid
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 12
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 6
                    height: 20
                    color: "white"
                    border.color: "black"
                    visible: grid.editingGuid === modelData.guid
                    TextInput {
                        id: nameInput
                        objectName: "itemNameInput"
                        anchors.fill: parent
                        anchors.margins: 2
                        horizontalAlignment: TextInput.AlignHCenter
                        verticalAlignment: TextInput.AlignVCenter
                        clip: true
                        font.pixelSize: 12
                        onAccepted: grid.finishEdit(text)
                        Keys.onEscapePressed: {
                            event.accepted = true
                            grid.cancelEdit()
                        }
                    }
                    onVisibleChanged: {
                        if (visible) {
                            nameInput.text = modelData.name
                            nameInput.selectAll()
                            nameInput.forceActiveFocus()
                        }
                    }
                }
            }
        }

        MouseArea {
            id: mouse
            anchors.fill: parent
            property int startIndex: -1
            property real pressX: 0
            property real pressY: 0
            property real lastY: 0
            property bool dragging: false
            property bool moved: false
            // Grid order before the drag, and the other selected items hidden while dragging.
            property var original: []
            property var hidden: []

            function indexAt(x, y) {
                return view.indexAt(x, y + view.contentY)
            }

            function scrollBy(dy) {
                var max = Math.max(0, view.contentHeight - view.height)
                view.contentY = Math.max(0, Math.min(max, view.contentY + dy))
            }

            onPressed: {
                startIndex = indexAt(mouse.x, mouse.y)
                pressX = mouse.x
                pressY = mouse.y
                lastY = mouse.y
                dragging = false
                moved = false
            }
            onPositionChanged: {
                if (!moved && Math.abs(mouse.x - pressX) < 5 && Math.abs(mouse.y - pressY) < 5)
                    return
                moved = true
                var start = startIndex >= 0 && startIndex < grid.items.length
                            ? grid.items[startIndex] : null
                if (!start || !grid.isSelected(start.guid)) {
                    // A move that drags nothing scrolls the grid.
                    scrollBy(-2 * (mouse.y - lastY))
                    lastY = mouse.y
                    return
                }
                if (!dragging) {
                    dragging = true
                    original = grid.items
                    hidden = []
                    for (var i = 0; i < original.length; ++i) {
                        if (i !== startIndex && grid.isSelected(original[i].guid))
                            hidden.push(i)
                    }
                }
                if (mouse.y < 0)
                    scrollBy(mouse.y)
                else if (mouse.y > view.height)
                    scrollBy(mouse.y - view.height)
                grid.items = arranged(targetAt(mouse.x, mouse.y))
                lastY = mouse.y
            }
            onReleased: {
                if (dragging) {
                    var target = targetAt(mouse.x, mouse.y)
                    var indexes = []
                    for (var i = hidden.length - 1; i >= 0; --i)
                        indexes.push(hidden[i])
                    indexes.push(startIndex)
                    dragging = false
                    Resource.moveCategorizeItemPos(grid.subCategory, indexes, target)
                    grid.itemPositionChanged(indexes, target)
                    grid.setSubCategory(grid.subCategory)
                } else if (!moved && startIndex >= 0 && startIndex < grid.items.length) {
                    var guid = grid.items[startIndex].guid
                    grid.setSelected(guid, !grid.isSelected(guid))
                }
                startIndex = -1
            }
            onDoubleClicked: {
                var index = indexAt(mouse.x, mouse.y)
                if (index >= 0 && index < grid.items.length)
                    grid.editName(grid.items[index].guid)
            }
            onCanceled: {
                if (dragging) {
                    dragging = false
                    grid.setSubCategory(grid.subCategory)
                }
                startIndex = -1
            }

            // The cell under the mouse, counted among the items that are not hidden.
            function targetAt(x, y) {
                var count = original.length - hidden.length
                var column = Math.max(0, Math.min(7, Math.floor(x / view.cellWidth)))
                var row = Math.max(0, Math.floor((y + view.contentY) / view.cellHeight))
                return Math.max(0, Math.min(count - 1, row * 8 + column))
            }

            // The items not hidden, with the dragged one moved to target.
            function arranged(target) {
                var rest = []
                for (var i = 0; i < original.length; ++i) {
                    if (i !== startIndex && hidden.indexOf(i) < 0)
                        rest.push(original[i])
                }
                rest.splice(target, 0, original[startIndex])
                return rest
            }
        }
    }
}

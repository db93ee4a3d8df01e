import QtQuick 2.5
import Zekra 1.0

// One package type of the resource manager: a title bar (with the add button while expanded)
// and, while expanded, the type's packages as rows of an eye and a name. A click in the eye's
// 25 pixels hides or shows the package; dragging a row reorders the packages.
Item {
    id: list

    property int packageType: 0
    property var packages: []
    property string title: ""
    property int titleHeight: 30
    property bool expend: false
    // Height of the rows area while expanded.
    property int listHeight: 300
    readonly property var currentPackage: view.currentIndex >= 0
                                          && view.currentIndex < packages.length
                                          ? packages[view.currentIndex] : null
    readonly property alias view: view

    signal titleClicked
    signal packageSelected(var p)
    // A package the add button made; the window lets the user name it.
    signal packageAdded(var p)

    width: 188
    height: titleHeight + (expend ? listHeight : 0)
    clip: true

    // Reads the package list again and forgets the current row.
    function reset() {
        packages = Resource.packagesList(packageType)
        view.currentIndex = -1
    }

    // Reads the package list again keeping the scroll position and the current row.
    function refresh() {
        var contentY = view.contentY
        var index = view.currentIndex
        packages = Resource.packagesList(packageType)
        view.currentIndex = Math.min(index, packages.length - 1)
        view.contentY = contentY
    }

    function addNewPackage() {
        var pack = Resource.addNewPackage(packageType)
        if (!pack)
            return null
        var next = packages.slice()
        next.push(pack)
        packages = next
        selectPackage(pack)
        view.positionViewAtIndex(view.currentIndex, ListView.Contain)
        list.packageAdded(pack)
        return pack
    }

    // The name is refused when another package has it; the unchanged name is accepted.
    function renamePackage(pack, name) {
        if (!pack)
            return false
        if (name === pack.name)
            return true
        var other = Resource.getPackageByName(name)
        if (other && other !== pack)
            return false
        return Resource.modifyPackageName(pack, name)
    }

    function changePackageVisible(pack, visible) {
        Resource.modifyPackageVisible(pack, visible)
    }

    // The rows let go of their packages before the library removes one.
    function removePackage(pack) {
        if (!pack)
            return false
        var index = view.currentIndex
        var kept = packages
        packages = []
        if (!Resource.removePackageByGuid(pack.guid)) {
            packages = kept
            view.currentIndex = index
            return false
        }
        packages = Resource.packagesList(packageType)
        view.currentIndex = Math.min(index, packages.length - 1)
        list.packageSelected(list.currentPackage)
        return true
    }

    function selectPackage(pack) {
        for (var i = 0; i < packages.length; ++i) {
            if (packages[i] === pack) {
                view.currentIndex = i
                list.packageSelected(pack)
                return true
            }
        }
        return false
    }

    Rectangle {
        id: titleBar
        objectName: "sectionTitle"
        width: parent.width
        height: list.titleHeight
        gradient: Gradient {
            GradientStop { position: 0; color: "#d9d9d9" }
            GradientStop { position: 1; color: "#cbcbcb" }
        }
        Text {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            text: list.title
            font.pixelSize: 14
        }
        MouseArea {
            anchors.fill: parent
            onClicked: list.titleClicked()
        }
        Image {
            objectName: "addPackageButton"
            visible: list.expend
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/ManagerDialog/images/ManagerDialog/add-new.png"
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                onClicked: list.addNewPackage()
            }
        }
    }

    Rectangle {
        y: list.titleHeight
        width: parent.width
        height: list.listHeight
        visible: list.expend
        color: "#e9e9e9"
    }

    ListView {
        id: view
        objectName: "packageRows"
        y: list.titleHeight
        width: parent.width
        height: list.listHeight
        visible: list.expend
        clip: true
        interactive: false
        currentIndex: -1
        model: list.packages
        delegate: Rectangle {
            objectName: "packageRow"
            property var pack: modelData
            width: view.width
            height: 23
            color: ListView.isCurrentItem ? "#d2d2d2" : "transparent"
            Image {
                objectName: "eye"
                x: 5
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/ManagerDialog/images/ManagerDialog/"
                        + (modelData.visible ? "display.png" : "hidden.png")
            }
            Text {
                objectName: "packageName"
                x: 28
                width: parent.width - 33
                anchors.verticalCenter: parent.verticalCenter
                text: modelData.name
                elide: Text.ElideRight
                font.pixelSize: 13
            }
        }
    }

    // Press selects, a click in the eye's column toggles visibility, a drag reorders; the
    // library is told the move once, on release.
    MouseArea {
        objectName: "rowsMouseArea"
        anchors.fill: view
        enabled: list.expend
        property int startIndex: -1
        property int dragIndex: -1
        property real pressY: 0
        property bool dragged: false

        function rowAt(y) {
            return view.indexAt(10, y + view.contentY)
        }

        onPressed: {
            startIndex = rowAt(mouse.y)
            dragIndex = startIndex
            pressY = mouse.y
            dragged = false
            if (startIndex < 0)
                return
            view.currentIndex = startIndex
            list.packageSelected(list.packages[startIndex])
        }
        onPositionChanged: {
            if (startIndex < 0)
                return
            if (!dragged && Math.abs(mouse.y - pressY) < 5)
                return
            dragged = true
            var over = rowAt(mouse.y)
            if (over < 0 || over === dragIndex)
                return
            var next = list.packages.slice()
            var moved = next.splice(dragIndex, 1)[0]
            next.splice(over, 0, moved)
            var contentY = view.contentY
            list.packages = next
            dragIndex = over
            view.currentIndex = over
            view.contentY = contentY
        }
        onReleased: {
            if (startIndex < 0)
                return
            if (!dragged) {
                if (mouse.x < 25) {
                    var pack = list.packages[startIndex]
                    list.changePackageVisible(pack, !pack.visible)
                }
            } else if (dragIndex !== startIndex) {
                var original = Resource.packagesList(list.packageType)
                Resource.movePackagePos(original[startIndex], original[dragIndex])
                list.refresh()
                view.currentIndex = dragIndex
            } else {
                list.refresh()
            }
            startIndex = -1
        }
    }
}

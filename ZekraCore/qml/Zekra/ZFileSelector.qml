import QtQuick 2.5
import QtQuick.Dialogs 1.2
import Zekra 1.0

// Shows a file and lets the user choose another: the button opens a file dialog for one
// existing file with nameFilters; accepting it calls acceptCallback(path) with the chosen
// file's local path (callers make a URL of it with Zekra.fromLocalFile). fileName is the file
// shown, a local path or a URL. The dialog opens in the folder last chosen for folderKind (kept
// in the settings; the user's documents folder the first time), and an accepted choice keeps
// its folder for the next dialog of that kind.
Item {
    id: root
    property string fileName: ""
    property var nameFilters: []
    property var acceptCallback: null
    // The kind of file chosen, as for the shell's file dialogs; the selector chooses pictures
    // (page pictures, icons).
    property string folderKind: "pictures"
    // Shows only the last part of the file's path (ZResourcePathModifier).
    property bool __nameOnly: false

    implicitWidth: 240
    implicitHeight: 25
    opacity: enabled ? 1 : 0.4

    readonly property string __shownPath: {
        var path = fileName
        if (path.indexOf("file:") === 0)
            path = Zekra.toLocalFile(path)
        if (__nameOnly) {
            var cut = path.lastIndexOf("/")
            if (cut >= 0)
                path = path.substring(cut + 1)
        }
        return path
    }

    // Opens the file dialog.
    function open() {
        dialogLoader.active = true
        dialogLoader.item.open()
        // Set once shown: the system dialog takes no folder before its first showing, and
        // keeps the one it was left in.
        dialogLoader.item.folder = Zekra.dialogFolderOf(root.folderKind)
    }
    // Takes the file the dialog accepted.
    function __accept(url) {
        Zekra.rememberDialogFolder(root.folderKind, url)
        var path = Zekra.toLocalFile(url)
        if (path !== "" && typeof root.acceptCallback === "function")
            root.acceptCallback(path)
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: chooseButton.left
        anchors.rightMargin: 4
        height: parent.height
        color: "white"
        border.color: "#a0a0a0"
        border.width: 1
        ZText {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            text: root.__shownPath
            elide: Text.ElideMiddle
        }
    }
    ZLabelButton {
        id: chooseButton
        anchors.right: parent.right
        height: parent.height
        width: 40
        text: "..."
        onClicked: root.open()
    }
    // The dialog is made on the first use and kept.
    Loader {
        id: dialogLoader
        active: false
        sourceComponent: FileDialog {
            selectExisting: true
            selectMultiple: false
            selectFolder: false
            nameFilters: root.nameFilters
            onAccepted: root.__accept(fileUrl)
        }
    }
}

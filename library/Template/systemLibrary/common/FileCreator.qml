// Places a picture file (the image visual): a click on the page (or a dragged rectangle)
// gives the place, then the user picks the file in a file dialog. A template's creator.qml
// uses it as
//     import Zekra 1.0
//     import "../../../common"
//     FileCreator { }
// Settings, besides those of CreatorBase.qml (repeat, dragThreshold):
//   nameFilters  list of file dialog filters; by default the picture formats Qt can read.
//   title        the file dialog's title.
//
// Once a file is picked, stepCreate() and then completeCreate() are emitted with the same
// arguments (points in design page coordinates):
//   "url"          the picked file's URL
//   "openDocument" false
//   "canScale"     true (a picture larger than the stage may be scaled down to fit it)
//   "pos"          false
//   "rect"         the dragged rectangle, normalised; for a click, width and height 0 at the
//                  clicked point
//   "complete"     false in the step, true at completion
//   "repeatTool"   true at completion when repeat is set
// The dialog opens in the folder last chosen for pictures (the user's documents folder the
// first time) and keeps the folder of the picked file for the next picture choice.
// Cancelling the dialog draws nothing. place(url) does what picking url does (used when the
// file is known already).
import QtQuick 2.5
import QtQuick.Dialogs 1.2
import Zekra 1.0

CreatorBase {
    id: creator

    property var nameFilters: [qsTr("Pictures") + " (" + Zekra.supportedReadImage() + ")",
        qsTr("All files") + " (*)"]
    property string title: qsTr("Choose a picture")

    property bool _pressing: false
    property point _startView
    property rect _place

    function place(url) {
        if (!url || url.toString() === "")
            return
        var args = { url: url, openDocument: false, canScale: true, pos: false, rect: _place }
        step(args)
        var done = {}
        for (var key in args)
            done[key] = args[key]
        finish(done)
    }

    // The left button's release gives the place and opens the file dialog.
    function _released(mouse) {
        if (mouse.button !== Qt.LeftButton || !_pressing)
            return
        _pressing = false
        var a = pagePoint(_startView.x, _startView.y)
        var b = near(_startView, Qt.point(mouse.x, mouse.y)) ? a : pagePoint(mouse.x, mouse.y)
        _place = Qt.rect(Math.min(a.x, b.x), Math.min(a.y, b.y), Math.abs(b.x - a.x),
                         Math.abs(b.y - a.y))
        dialog.open()
        // Set once shown: the system dialog takes no folder before its first showing.
        dialog.folder = Zekra.dialogFolderOf("pictures")
    }

    onCleared: _pressing = false

    FileDialog {
        id: dialog
        title: creator.title
        nameFilters: creator.nameFilters
        selectExisting: true
        selectMultiple: false
        onAccepted: {
            Zekra.rememberDialogFolder("pictures", dialog.fileUrl)
            creator.place(dialog.fileUrl)
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: {
            if (mouse.button === Qt.RightButton) {
                creator.cancelAtRelease()
                return
            }
            creator._pressing = true
            creator._startView = Qt.point(mouse.x, mouse.y)
        }
        onReleased: {
            creator._released(mouse)
            creator.gestureEnded(pressedButtons)
        }
        onCanceled: creator.gestureEnded(Qt.NoButton)
    }
}

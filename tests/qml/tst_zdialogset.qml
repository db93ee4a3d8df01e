import QtQuick 2.5
import QtTest 1.1
import Zekra 1.0
import "qrc:/qml"

// The dialog openers of the main window: each loader holds one dialog at a time, a dialog is
// destroyed when it hides, and a dialog that replaces another stays.
Item {
    id: root
    width: 400
    height: 300

    ZDialogSet {
        id: dialogSet
    }

    TestCase {
        name: "ZDialogSet"
        when: windowShown

        function cleanup() {
            var dialog = dialogSet.messageLoader.item
            if (dialog)
                dialog.visible = false
            tryCompare(dialogSet.messageLoader, "item", null)
        }

        function test_hiddenDialogIsDestroyed() {
            dialogSet.openCommonTipDlg({ msg: "Saved" })
            var dialog = dialogSet.messageLoader.item
            verify(dialog)
            tryCompare(dialog, "visible", true)
            compare(dialog.title, "提示")
            dialog.visible = false
            tryCompare(dialogSet.messageLoader, "item", null)
            verify(!dialogSet.messageLoader.active)
            // The loader opens the next dialog as the first.
            dialogSet.openCommonWarningDlg()
            verify(dialogSet.messageLoader.item)
            tryCompare(dialogSet.messageLoader.item, "visible", true)
            compare(dialogSet.messageLoader.item.title, "警告")
        }

        function test_replacingDialogStays() {
            dialogSet.openCommonTipDlg({ msg: "first" })
            var first = dialogSet.messageLoader.item
            verify(first)
            tryCompare(first, "visible", true)
            dialogSet.openCommonWarningDlg({ msg: "second" })
            var second = dialogSet.messageLoader.item
            verify(second)
            verify(second !== first)
            compare(second.msg, "second")
            // The first one hid as it went and is destroyed on the event loop's next turns; had
            // either unloaded the second, it would have done so within this time.
            wait(100)
            verify(dialogSet.messageLoader.active)
            compare(dialogSet.messageLoader.item, second)
            verify(second.visible)
        }

        function test_loadersAreIndependent() {
            dialogSet.openCommonTipDlg({ msg: "message" })
            dialogSet.openVersionInfoDialog()
            verify(dialogSet.messageLoader.item)
            verify(dialogSet.accountLoader.item)
            tryCompare(dialogSet.accountLoader.item, "visible", true)
            dialogSet.accountLoader.item.visible = false
            tryCompare(dialogSet.accountLoader, "item", null)
            verify(dialogSet.messageLoader.item)
        }
    }
}

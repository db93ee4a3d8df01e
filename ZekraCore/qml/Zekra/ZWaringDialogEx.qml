// The message box of the dialog set's warnings and tips: one OK button, no help; the opener
// sets the title and message (and, for a question, shows the cancel button).
import QtQuick 2.5

ZWarningDialog {
    title: "提示"
    msg: ""
    yesButtonLabel: "确定"
    cancelButtonLabel: "取消"
    disableClose: true
    disableCancel: true
    disableHelp: true
}

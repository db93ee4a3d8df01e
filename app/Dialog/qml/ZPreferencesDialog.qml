import QtQuick 2.5
import QtQuick.Controls 1.4
import Zekra 1.0

// The program's preferences: "撤销步数", how many steps the undo history keeps (10 to 1000).
// OK hands the value to the history, which keeps it in the settings and applies it at once
// (the oldest steps beyond it are dropped); Cancel and Escape leave it as it was.
ZFramedDialog {
    id: dialog

    width: 400
    height: 220
    caption: "首选项"

    acceptStep: function () {
        dialog.close()
        if (History.undoLimit !== undefined && undoLimitBox.value !== History.undoLimit)
            History.undoLimit = undoLimitBox.value
        dialog.okButtonClicked()
    }

    Row {
        x: 30
        y: 30
        spacing: 10

        ZText {
            height: 24
            verticalAlignment: Text.AlignVCenter
            text: "撤销步数："
        }
        SpinBox {
            id: undoLimitBox
            objectName: "undoLimitBox"
            width: 90
            height: 24
            minimumValue: 10
            maximumValue: 1000
            value: History.undoLimit !== undefined ? History.undoLimit : 100
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
            focus: true
        }
        ZText {
            height: 24
            verticalAlignment: Text.AlignVCenter
            color: "#808080"
            text: "（10–1000）"
        }
    }

    ZDialogButtonRow {
        okLabel: "确定"
        cancelLabel: "取消"
        onOkClicked: dialog.acceptStep()
        onCancelClicked: dialog.cancelStep()
    }
}

import QtQuick 2.5
import Zekra 1.0

// Changes the size of the page being designed. It shows the current size; accepting without a
// change records nothing.
ZFramedDialog {
    id: dialog

    width: 560
    height: 450
    caption: qsTr("Page Size")

    Text {
        x: 50
        y: 40
        text: qsTr("current size:") + " "
              + (Designer.designPage ? Math.round(Designer.designPage.width) + " x "
                                       + Math.round(Designer.designPage.height) : "")
        font.pixelSize: 16
    }

    ZDialogButtonRow {
        onOkClicked: dialog.acceptStep()
        onCancelClicked: dialog.cancelStep()
    }
}

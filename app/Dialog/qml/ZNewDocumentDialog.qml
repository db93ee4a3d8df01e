import QtQuick 2.5
import Zekra 1.0

// Asks for the size and background of a new empty document and has the designer create it.
// The size is the one last accepted (1000 by 800 pixels at first); the background is a colour
// fill.
ZFramedDialog {
    id: dialog

    width: 560
    height: 400
    caption: qsTr("New Document")

    acceptStep: function () {
        dialog.close()
        var w = Number(Zekra.keyValue("page_default_width_key", 1000.0))
        var h = Number(Zekra.keyValue("page_default_height_key", 800.0))
        Zekra.setKeyValue("page_default_width_key", w)
        Zekra.setKeyValue("page_default_height_key", h)
        Designer.delayCreate("", { background: "EA843419-44BB-4DF5-8E4F-BE53AE99D1A4",
                                   width: w, height: h })
        dialog.okButtonClicked()
    }

    Text {
        x: 50
        y: 40
        text: qsTr("size:") + " " + Number(Zekra.keyValue("page_default_width_key", 1000.0))
              + " x " + Number(Zekra.keyValue("page_default_height_key", 800.0))
        font.pixelSize: 16
    }

    ZDialogButtonRow {
        onOkClicked: dialog.acceptStep()
        onCancelClicked: dialog.cancelStep()
    }
}

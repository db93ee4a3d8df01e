import QtQuick 2.5
import Zekra 1.0

// Sends the user's suggestion or feedback to the store server.
ZSimpleDialog {
    id: dialog

    width: 600
    height: 450
    caption: "意见反馈"
    showOkAndCancelBtn: false
    showCloseBtn: true

    Text {
        x: 20
        y: 20
        text: "建议或反馈："
        font.pixelSize: 16
    }
}

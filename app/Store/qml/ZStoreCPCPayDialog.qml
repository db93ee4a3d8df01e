import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The dialog that waits while the user pays a recharge order in the browser: the order's payment
// page address (to copy when the browser did not open), "已完成支付" for the overview and
// "支付遇到问题" for the recharge records. While it shows, the order's state is asked for every
// pollInterval ms; once the order is paid the dialog closes and the overview shows the new
// balance.
ZStoreDialog2 {
    id: dialog

    // The order's payment page and bill number.
    property string link: ""
    property string billNo: ""
    // How often the order's state is asked for, in ms; tests shorten it.
    property int pollInterval: 5000

    title: "温馨提示"

    // Shows the credits page entry and closes. The page is shown first: closing ends the dialog.
    function finish(entry) {
        creditsPanelManager.showPage(entry)
        close()
    }

    function takeReply(text) {
        var code = ""
        try {
            var reply = JSON.parse(text)
            if (reply !== null && typeof reply === "object" && reply.statusCode !== undefined)
                code = String(reply.statusCode)
        } catch (e) {
            code = ""
        }
        if (code === StatusCodeFunc.statusCode.paySuccess)
            finish("我的积分")
    }

    Connections {
        // Connected while the dialog shows.
        target: dialog.visible ? User : null
        function onReplyInfoChanged() { dialog.takeReply(User.replyInfo) }
    }

    Timer {
        id: pollTimer
        objectName: "storePayPollTimer"
        interval: dialog.pollInterval
        repeat: true
        running: dialog.visible && dialog.billNo !== ""
        onTriggered: User.requestPayStatus(dialog.billNo)
    }

    Column {
        x: 50
        y: 40
        width: parent.width - 100
        spacing: 16

        ZStoreCPText {
            objectName: "storePayHeading"
            text: "请您在新打开的网页中完成支付"
            color: "#a70000"
            font.pixelSize: 22
            font.bold: true
        }
        ZStoreCPText {
            width: parent.width
            wrapMode: Text.Wrap
            lineHeight: 1.3
            text: "支付完成前请不要关闭此窗口。支付完成后，积分会自动充入您的账户，"
                  + "请根据支付的情况点击下面的按钮。"
            color: "#333333"
            font.pixelSize: 15
        }
        Item {
            width: 1
            height: 10
        }
        ZStoreCPText {
            width: parent.width
            wrapMode: Text.Wrap
            text: "如果浏览器没有打开支付页面，请复制下面的链接，在浏览器中打开："
            color: "#68686A"
            font.pixelSize: 14
        }
        Row {
            spacing: 10
            ZStoreCPTextField {
                objectName: "storePayLink"
                width: 520
                height: 34
                border: true
                readOnly: true
                fontSize: 14
                text: dialog.link
            }
            ZStoreBlueButton {
                id: copyButton
                objectName: "storePayCopy"
                property string tooltip: "复制链接"
                width: 80
                height: 34
                text: "复制"
                onClicked: Clipboard.setText(dialog.link)

                MouseArea {
                    id: copyHover
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                }
                Timer {
                    id: tooltipDelay
                    interval: 600
                    running: copyHover.containsMouse
                }
                Rectangle {
                    objectName: "storePayCopyTooltip"
                    visible: copyHover.containsMouse && !tooltipDelay.running
                    anchors.top: parent.bottom
                    anchors.topMargin: 4
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: tooltipText.implicitWidth + 12
                    height: tooltipText.implicitHeight + 6
                    color: "#ffffe1"
                    border.color: "#767676"
                    Text {
                        id: tooltipText
                        anchors.centerIn: parent
                        text: copyButton.tooltip
                        font.pixelSize: 12
                    }
                }
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        spacing: 40

        ZStoreButton {
            objectName: "storePayDone"
            width: 130
            height: 34
            fontSize: 15
            text: "已完成支付"
            onClicked: dialog.finish("我的积分")
        }
        ZStoreBlueButton {
            objectName: "storePayProblem"
            width: 130
            height: 34
            fontSize: 15
            text: "支付遇到问题"
            onClicked: dialog.finish("充值记录")
        }
    }
}

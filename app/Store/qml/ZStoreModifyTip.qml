import QtQuick 2.5

// The result blinker of the change pages: start(status, text) shows the tip for blinkInterval
// ms and hides it for blinkInterval ms, three times, then emits stoped(). A running blink is
// stopped first. An empty text takes the status's own: "修改成功！" for "success",
// "修改失败！\n请检查网络。" for "failure" and "修改中，请稍后..." for "waiting".
Item {
    id: tip

    // "waiting", "success", "failure" or "common".
    property string status: "common"
    property string tipText: ""
    readonly property bool running: blinkTimer.running
    // Shown and hidden for this long in each of the three blinks; tests shorten it.
    property int blinkInterval: 200
    // Whether the tip shows now (a blink's shown half).
    readonly property bool shown: __shown

    property bool __shown: false
    property int __steps: 0

    signal stoped()

    function defaultText(s) {
        if (s === "success")
            return "修改成功！"
        if (s === "failure")
            return "修改失败！\n请检查网络。"
        if (s === "waiting")
            return "修改中，请稍后..."
        return ""
    }

    function start(s, text) {
        blinkTimer.stop()
        status = s
        tipText = text !== undefined && text !== "" ? text : defaultText(s)
        __steps = 0
        __shown = true
        blinkTimer.start()
    }

    // Ends a running blink at once, without stoped().
    function stop() {
        blinkTimer.stop()
        __shown = false
    }

    width: 240
    height: 90
    visible: __shown

    Timer {
        id: blinkTimer
        interval: tip.blinkInterval
        repeat: true
        onTriggered: {
            tip.__steps += 1
            if (tip.__steps >= 6) {
                stop()
                tip.__shown = false
                tip.stoped()
                return
            }
            tip.__shown = tip.__steps % 2 === 0
        }
    }

    Image {
        anchors.fill: parent
        source: "qrc:/StoreImg/images/Store/modifyTipBg.png"
    }

    Row {
        anchors.centerIn: parent
        spacing: 10

        Image {
            anchors.verticalCenter: parent.verticalCenter
            visible: tip.status === "success" || tip.status === "failure"
            source: tip.status === "success" ? "qrc:/StoreImg/images/Store/modifySuccess.png"
                                             : "qrc:/StoreImg/images/Store/modifyFailure.png"
        }
        Text {
            objectName: "storeModifyTipText"
            anchors.verticalCenter: parent.verticalCenter
            text: tip.tipText
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            font.family: typeof storeUIManager !== "undefined" && storeUIManager
                         ? storeUIManager.basicFontFamily : ""
            font.pixelSize: 16
        }
    }
}

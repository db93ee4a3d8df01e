import QtQuick 2.5

// The time filter of the credits histories: a drop-down menu of "最近一周", "最近一月",
// "最近一年" and "全部记录" (the default). The end time is now; the start time lies a week, a
// month or a year before it, and equals the end time for "全部记录", which the server reads as
// no time limit. Both times are texts "yyyy-MM-dd hh:mm:ss" in local time.
Item {
    id: condition

    readonly property var choices: ["最近一周", "最近一月", "最近一年", "全部记录"]
    readonly property string allRecords: "全部记录"
    property string currentText: allRecords
    property string startTime: ""
    property string endTime: ""
    // The menu's list is open.
    property bool opened: false

    // A choice was made in the menu; the times are already those of the choice.
    signal conditionChanged()

    implicitWidth: box.width
    implicitHeight: box.height

    // date moved by months (negative: back), its day kept inside the target month: one month
    // before 31 March is the last day of February.
    function addMonths(date, months) {
        var total = date.getFullYear() * 12 + date.getMonth() + months
        var year = Math.floor(total / 12)
        var month = total - year * 12
        var lastDay = new Date(year, month + 1, 0).getDate()
        return new Date(year, month, Math.min(date.getDate(), lastDay), date.getHours(),
                        date.getMinutes(), date.getSeconds())
    }

    // The start of the range of choice ending at now.
    function startOf(choice, now) {
        if (choice === "最近一周")
            return new Date(now.getFullYear(), now.getMonth(), now.getDate() - 7, now.getHours(),
                            now.getMinutes(), now.getSeconds())
        if (choice === "最近一月")
            return addMonths(now, -1)
        if (choice === "最近一年")
            return addMonths(now, -12)
        return now
    }

    // Sets the times for the current choice, ending now.
    function refresh() {
        var now = new Date()
        now.setMilliseconds(0)
        endTime = Qt.formatDateTime(now, "yyyy-MM-dd hh:mm:ss")
        startTime = Qt.formatDateTime(startOf(currentText, now), "yyyy-MM-dd hh:mm:ss")
    }

    function choose(choice) {
        opened = false
        if (choices.indexOf(choice) < 0)
            return
        currentText = choice
        refresh()
        conditionChanged()
    }

    onVisibleChanged: {
        if (!visible)
            opened = false
    }
    Component.onCompleted: refresh()

    Rectangle {
        id: box
        objectName: "storeQueryConditionBox"
        width: 130
        height: 30
        color: "white"
        border.color: boxArea.containsMouse || condition.opened ? "#2D74C4" : "#CCCCCC"

        Text {
            objectName: "storeQueryConditionText"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: condition.currentText
            color: "#333333"
            font.family: storeUIManager.basicFontFamily
            font.pixelSize: 14
        }
        // The menu's arrow.
        Canvas {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 6
            rotation: condition.opened ? 180 : 0
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = "#68686A"
                ctx.beginPath()
                ctx.moveTo(0, 0)
                ctx.lineTo(width, 0)
                ctx.lineTo(width / 2, height)
                ctx.closePath()
                ctx.fill()
            }
        }
        MouseArea {
            id: boxArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: condition.opened = !condition.opened
        }
    }

    Rectangle {
        id: list
        y: box.height - 1
        z: 10
        width: box.width
        height: entries.height + 2
        visible: condition.opened
        color: "white"
        border.color: "#CCCCCC"

        Column {
            id: entries
            x: 1
            y: 1
            Repeater {
                model: condition.choices
                delegate: Rectangle {
                    objectName: "storeQueryConditionEntry" + index
                    width: list.width - 2
                    height: 30
                    color: entryArea.containsMouse ? "#EEEEEE" : "white"

                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData
                        color: modelData === condition.currentText ? "#2D74C4" : "#333333"
                        font.family: storeUIManager.basicFontFamily
                        font.pixelSize: 14
                    }
                    MouseArea {
                        id: entryArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: condition.choose(modelData)
                    }
                }
            }
        }
    }
}

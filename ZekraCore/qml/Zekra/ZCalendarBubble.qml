// A date picker bubble, 300 by 300. showNew(x, y) opens it with its right edge at x; a click on
// a day closes it and then hands the date to callback.
import QtQuick 2.5
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

ZBubble {
    id: bubble

    // A function of one date, called with the clicked day.
    property var callback: null
    property alias currentDate: calendar.selectedDate

    width: 300
    height: 300

    function showNew(x, y) {
        show(x - width, y)
    }

    Calendar {
        id: calendar
        objectName: "calendar"
        anchors.fill: parent
        onClicked: {
            bubble.dismissPopup()
            if (typeof bubble.callback === "function")
                bubble.callback(date)
        }

        style: CalendarStyle {
            navigationBar: Rectangle {
                height: 34
                color: "#f9f9f9"

                Rectangle {
                    width: parent.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.6)
                }
                Rectangle {
                    y: parent.height - 1
                    width: parent.width
                    height: 1
                    color: "#dddddd"
                }
                ZHoverButton {
                    id: previousYear
                    objectName: "previousYear"
                    width: parent.height
                    height: parent.height
                    source: ":/images/leftanglearrow.png"
                    onClicked: control.showPreviousYear()
                }
                ZHoverButton {
                    id: previousMonth
                    objectName: "previousMonth"
                    x: parent.height
                    width: parent.height
                    height: parent.height
                    source: ":/images/leftanglearrow.png"
                    onClicked: control.showPreviousMonth()
                }
                Text {
                    anchors.left: previousMonth.right
                    anchors.right: nextMonth.left
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: styleData.title
                    font.family: uiStyle.basicFontFamily
                    font.pixelSize: uiStyle.basicFontSize
                }
                ZHoverButton {
                    id: nextMonth
                    objectName: "nextMonth"
                    x: parent.width - 2 * parent.height
                    width: parent.height
                    height: parent.height
                    source: ":/images/rightanglearrow.png"
                    onClicked: control.showNextMonth()
                }
                ZHoverButton {
                    objectName: "nextYear"
                    x: parent.width - parent.height
                    width: parent.height
                    height: parent.height
                    source: ":/images/rightanglearrow.png"
                    onClicked: control.showNextYear()
                }
            }
        }
    }
}

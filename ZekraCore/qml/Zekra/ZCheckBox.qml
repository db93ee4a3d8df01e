import QtQuick 2.5

// A check box with a label. checked shows what the owner binds; a click (or the space key)
// reports the wanted state through updateChecked(newValue) and changes nothing itself, so the
// box never drifts from the setting it shows.
FocusScope {
    id: root
    property string label: ""
    property bool checked: false
    signal updateChecked(bool newValue)

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(18, row.implicitHeight)
    opacity: enabled ? 1 : 0.4
    activeFocusOnTab: true

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Rectangle {
            id: box
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            radius: 2
            color: area.pressed ? "#dddddd" : "white"
            border.color: root.activeFocus || area.containsMouse ? "#a70000" : "#8a8a8a"
            border.width: 1
            Canvas {
                id: tick
                anchors.fill: parent
                visible: root.checked
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = "#a70000"
                    ctx.lineWidth = 2
                    ctx.beginPath()
                    ctx.moveTo(3, 7)
                    ctx.lineTo(6, 10)
                    ctx.lineTo(11, 4)
                    ctx.stroke()
                }
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            color: "#333333"
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
            visible: text !== ""
        }
    }
    ZButtonArea {
        id: area
        anchors.fill: parent
        onClicked: root.updateChecked(!root.checked)
    }
    Keys.onSpacePressed: root.updateChecked(!root.checked)
}

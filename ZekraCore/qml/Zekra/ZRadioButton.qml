import QtQuick 2.5
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// A radio button of an ExclusiveGroup, drawn in the interface's colours.
RadioButton {
    id: root

    style: RadioButtonStyle {
        spacing: 6
        indicator: Rectangle {
            implicitWidth: 14
            implicitHeight: 14
            radius: 7
            color: "white"
            border.color: control.hovered || control.activeFocus ? "#a70000" : "#8a8a8a"
            border.width: 1
            Rectangle {
                anchors.centerIn: parent
                width: 6
                height: 6
                radius: 3
                color: "#a70000"
                visible: control.checked
            }
        }
        label: Text {
            text: control.text
            color: "#333333"
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
        }
    }
}

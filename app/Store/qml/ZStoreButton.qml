import QtQuick 2.5

// A text button of the store pages; with grayDisable it is greyed and ignores clicks.
Rectangle {
    id: button

    property alias text: label.text
    property int fontSize: 14
    property color textColor: "white"
    property bool grayDisable: false

    signal clicked

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 30
    color: grayDisable ? "#aaaaac" : (area.pressed ? "#7d0000" : "#a70000")

    Text {
        id: label
        anchors.centerIn: parent
        color: button.textColor
        font.pixelSize: button.fontSize
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: !button.grayDisable
        onClicked: button.clicked()
    }
}

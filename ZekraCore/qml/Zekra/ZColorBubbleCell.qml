import QtQuick 2.5

// A colour cell of the colour bubble's palette and used colours; a click picks its colour.
Item {
    id: cell
    property color cellColor: "white"
    signal picked()

    ZChequerboard {
        anchors.fill: parent
        cellSize: 4
    }
    Rectangle {
        anchors.fill: parent
        color: cell.cellColor
        border.color: area.containsMouse ? "#a70000" : "#c0c0c0"
        border.width: area.containsMouse ? 2 : 1
    }
    ZButtonArea {
        id: area
        anchors.fill: parent
        onClicked: cell.picked()
    }
}

// A bubble of the shape attribute panel that offers a grid of choices: one cell per entry of
// choices, drawn by the cell component (which reads its entry as choice and whether it is
// the current one as current) and reported by chosen(choice) when clicked; the bubble then
// closes.
import QtQuick 2.5
import Zekra 1.0

ZBubble {
    id: bubble

    property var choices: []
    property var current: null
    property int columns: 4
    property real cellWidth: 60
    property real cellHeight: 26
    property Component cell: null

    signal chosen(var choice)

    width: grid.width + 16
    height: grid.height + 16

    // Opens the bubble under its anchor.
    function popup() {
        var anchor = parentItem ? parentItem : bubble.parent
        if (anchor)
            show(0, anchor.height + 2)
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
        border.color: "#969796"
    }

    Grid {
        id: grid
        x: 8
        y: 8
        columns: bubble.columns
        spacing: 4
        Repeater {
            model: bubble.choices
            delegate: Rectangle {
                objectName: "choice" + index
                width: bubble.cellWidth
                height: bubble.cellHeight
                color: area.containsMouse ? "#eeeeee" : "white"
                border.color: modelData === bubble.current ? "#a70000" : "transparent"
                Loader {
                    anchors.fill: parent
                    anchors.margins: 2
                    readonly property var choice: modelData
                    readonly property bool current: modelData === bubble.current
                    sourceComponent: bubble.cell
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        bubble.dismissPopup()
                        bubble.chosen(modelData)
                    }
                }
            }
        }
    }
}

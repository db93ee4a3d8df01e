import QtQuick 2.5

// The close button of the resource manager: its picture follows the mouse (normal, hover,
// pressed) and a click emits clicked().
Image {
    id: button

    signal clicked

    readonly property string __folder: "qrc:/ManagerDialog/images/ManagerDialog/"

    source: __folder + (area.pressed ? "closepress.png"
                                     : area.containsMouse ? "closehover.png" : "close.png")

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}

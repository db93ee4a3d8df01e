import QtQuick 2.5
import Zekra 1.0
import "../../qml"

// The floating layout toolbar of the page view: one button per align, layout, order, rotate,
// mirror and equal-size action. It keeps the mouse to itself so that no press reaches the
// page beneath. It shows only with a selection: its buttons are made once the window has
// drawn its first frame, or when it first shows.
Rectangle {
    id: toolbar

    // Action name in zActions and icon name, in the order of the row.
    readonly property var buttons: [
        ["alignLeftAction", "alignLeft"], ["alignHorizontalAction", "alignHorizontal"],
        ["alignRightAction", "alignRight"], ["alignTopAction", "alignTop"],
        ["alignVerticalAction", "alignVertical"], ["alignBottomAction", "alignBottom"],
        ["horizontalLayoutAction", "layoutHorizontal"],
        ["verticalLayoutAction", "layoutVertical"],
        ["horizontalCenterLayoutAction", "layoutCenterHorizontal"],
        ["verticalCenterLayoutAction", "layoutCenterVertical"],
        ["orderForwardAction", "orderForward"], ["orderBackAction", "orderBack"],
        ["orderTopAction", "orderTop"], ["orderBottomAction", "orderBottom"],
        ["rotate90Action", "rotate90"], ["invertRotate90Action", "invertRotate90"],
        ["rotate180Action", "rotate180"], ["leftRightMirrorAction", "leftRightMirror"],
        ["updownMirrorAction", "upDownMirror"], ["equalWidthAction", "eqWidth"],
        ["equalHeightAction", "eqHeight"], ["equalSizeAction", "eqSize"]
    ]
    readonly property bool hasSelection: Designer.symbolSelection.length > 0

    width: row.width + 20
    height: 33
    color: "#F4F4F4"
    border.color: "#8D8D8D"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }

    ZAfterFirstFrame {
        id: buttonsWatch
        needed: toolbar.visible
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        visible: toolbar.hasSelection

        Repeater {
            model: buttonsWatch.ready ? toolbar.buttons : []
            ZToolbarButton {
                objectName: "layoutButton_" + modelData[1]
                action: zActions[modelData[0]] !== undefined ? zActions[modelData[0]] : null
                iconSource: "qrc:/MainExplorer/images/MainToolBar/layout/" + modelData[1] + ".png"
            }
        }
    }
}

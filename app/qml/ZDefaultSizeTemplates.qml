import QtQuick 2.5
import Zekra 1.0

// A bubble listing the page-size presets by group. A click on a preset closes the bubble, makes
// the preset's unit the interface's unit and reports the preset's size in pixels at the
// preset's own resolution. Its rows are made once the window has drawn its first frame, or
// when the bubble first opens.
ZBubble {
    id: bubble

    signal itemSelected(size size)

    readonly property var groups: Resource.documentSizeTemplate()

    width: uiStyle.dockWidth - 50
    height: 500

    // The size of a preset in pixels at its own resolution.
    function presetPixelSize(preset) {
        var factor = [1, preset.ppi, preset.ppi / 2.54, preset.ppi / 25.4][preset.measure]
        if (factor === undefined)
            factor = 1
        return Qt.size(preset.width * factor, preset.height * factor)
    }

    function choose(preset) {
        bubble.dismissPopup()
        uiStyle.currentMeasurement = preset.measure
        bubble.itemSelected(presetPixelSize(preset))
    }

    ZAfterFirstFrame {
        id: rowsWatch
        needed: bubble.visible
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
        border.color: "#969796"
        border.width: 1

        ZFlickable {
            id: list
            anchors.fill: parent
            anchors.margins: 1
            contentHeight: column.height

            Column {
                id: column
                width: list.width
                Repeater {
                    model: rowsWatch.ready ? bubble.groups : []
                    Column {
                        width: column.width
                        property var group: modelData
                        // The group's title row: a grey line with the name on a white plate.
                        Item {
                            width: parent.width
                            height: 23
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                height: 1
                                color: "#9D9D9D"
                            }
                            Rectangle {
                                anchors.centerIn: parent
                                width: groupName.implicitWidth + 12
                                height: parent.height
                                color: "white"
                                visible: groupName.text !== ""
                                ZText {
                                    id: groupName
                                    anchors.centerIn: parent
                                    text: group.name
                                }
                            }
                        }
                        Repeater {
                            model: group.itemsName
                            Rectangle {
                                width: parent.width
                                height: 23
                                color: rowArea.containsMouse ? "#D2D2D2" : "white"
                                ZText {
                                    x: 17
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData
                                }
                                MouseArea {
                                    id: rowArea
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    onClicked: bubble.choose(group.itemsParams[modelData])
                                }
                            }
                        }
                    }
                }
            }
        }
        ZScrollBar {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: 1
            flickable: list
        }
    }
}

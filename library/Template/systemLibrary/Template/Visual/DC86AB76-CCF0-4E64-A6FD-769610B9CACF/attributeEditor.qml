// The map sheet's panel: the projection's name, the extent in projected units, the margin band
// and its colour. Every change goes through the undo history; a drag, wheel turn or held key
// on a field is one undo step.
import QtQuick 2.5
import Zekra 1.0

ZAttributeEditor {
    id: panel
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 86

    readonly property var map: target
    readonly property var extent: map ? map.spatialPosition : Qt.rect(0, 0, 0, 0)
    readonly property var swatches: ["#ffffff", "#f3efe2", "#dce8f2", "#c8c8c8", "#404040"]

    // The name of a WKT text: its first quoted string ("WGS 84", "WGS 84 / UTM zone 33N").
    function referenceName(wkt) {
        var found = /"([^"]*)"/.exec(wkt || "")
        return found ? found[1] : ""
    }

    // editStart is false for a typed value, else the start time of a continuous edit, which
    // merges its values into one undo step.
    function setValue(name, value, editStart) {
        if (!panel.map)
            return
        if (editStart === false || editStart === undefined)
            History.modifyItemAttribute(panel.map, name, value)
        else
            History.modifyItemAttributeMerge(panel.map, name, value, editStart)
    }

    function setExtent(key, value, editStart) {
        var e = panel.extent
        var next = { x: e.x, y: e.y, width: e.width, height: e.height }
        next[key] = value
        setValue("spatialPosition", Qt.rect(next.x, next.y, next.width, next.height), editStart)
    }

    Row {
        id: row
        x: 10
        y: 4
        spacing: 14

        // The sheet's name, its projection, the margin band and its colour.
        Column {
            spacing: 4

            Text {
                text: "地图"
                font.bold: true
                font.pixelSize: 12
            }
            Text {
                objectName: "referenceName"
                width: 140
                elide: Text.ElideRight
                font.pixelSize: 12
                text: {
                    var name = panel.map ? panel.referenceName(panel.map.spatialReference) : ""
                    return "投影：" + (name !== "" ? name : "无")
                }
            }
            Row {
                spacing: 4
                Text {
                    width: 28
                    anchors.verticalCenter: parent.verticalCenter
                    text: "边距"
                    font.pixelSize: 12
                }
                ZDoubleInput {
                    objectName: "mapMargin"
                    width: 56
                    height: 22
                    fixedCount: 1
                    minimumValue: 0
                    maximumValue: 1000
                    text: panel.map ? String(panel.map.mapMargin) : "0"
                    onUpdateValue: panel.setValue("mapMargin", newValue, editStartTime)
                }
            }
            Row {
                spacing: 4
                Text {
                    width: 28
                    anchors.verticalCenter: parent.verticalCenter
                    text: "颜色"
                    font.pixelSize: 12
                }
                Repeater {
                    model: panel.swatches
                    delegate: Rectangle {
                        readonly property bool chosen: !!panel.map
                                                       && Qt.colorEqual(panel.map.marginColor,
                                                                        modelData)

                        objectName: "marginColor_" + index
                        width: 16
                        height: 16
                        color: modelData
                        border.width: chosen ? 2 : 1
                        border.color: chosen ? "#2080d0" : "#808080"
                        MouseArea {
                            anchors.fill: parent
                            onClicked: panel.setValue("marginColor", modelData, false)
                        }
                    }
                }
            }
        }

        // The extent in projected units: its top-left corner and its size (a negative height
        // is north up).
        Column {
            spacing: 4

            Text {
                text: "范围"
                font.pixelSize: 12
            }
            Grid {
                columns: 2
                rowSpacing: 4
                columnSpacing: 8
                Repeater {
                    model: [{ key: "x", label: "左" }, { key: "y", label: "上" },
                        { key: "width", label: "宽" }, { key: "height", label: "高" }]
                    delegate: Row {
                        spacing: 4
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.label
                            font.pixelSize: 12
                        }
                        ZDoubleInput {
                            objectName: "extent_" + modelData.key
                            width: 76
                            height: 22
                            fixedCount: 3
                            text: String(panel.extent[modelData.key])
                            onUpdateValue: panel.setExtent(modelData.key, newValue,
                                                           editStartTime)
                        }
                    }
                }
            }
        }
    }
}

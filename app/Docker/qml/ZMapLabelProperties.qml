import QtQuick 2.5
import Zekra 1.0

// The label group or point layer of a map sheet in the property strip: the labels' size in
// points, their offset from their points in points (right and up), and the white halo. Each
// change is one undo step; a refused value gives way to the value kept and the reason shows
// beside the fields. Labels that would overlap an earlier label or leave the map area are
// hidden.
Item {
    id: panel
    objectName: "mapLabelProperties"

    // The label group's or point layer's symbol.
    property var group: null
    property var labelStyle: group ? GeoUtil.mapLabelStyle(group) : ({})
    property string message: ""

    implicitWidth: content.implicitWidth + 20
    implicitHeight: 86

    function refresh() {
        panel.labelStyle = panel.group ? GeoUtil.mapLabelStyle(panel.group) : ({})
    }

    function setStyle(key, value) {
        if (!panel.group)
            return
        var changes = {}
        changes[key] = value
        panel.message = GeoUtil.setMapLabelStyle(panel.group, changes)
        refresh()
    }

    onGroupChanged: message = ""
    // An undo or redo changes the style under the panel.
    Connections {
        target: History
        function onCurrentIndexChanged() {
            panel.refresh()
        }
    }

    Column {
        id: content
        x: 10
        y: 4
        spacing: 4

        Row {
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "注记字号"
                font.pixelSize: 12
                font.bold: true
            }
            ZDoubleInput {
                objectName: "labelSize"
                width: 44
                height: 18
                fixedCount: 1
                showsOwnerValue: true
                text: panel.labelStyle.size !== undefined ? String(panel.labelStyle.size) : ""
                onUpdateValue: panel.setStyle("size", newValue)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "磅"
                font.pixelSize: 12
            }
        }
        Row {
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "偏移 右"
                font.pixelSize: 12
            }
            ZDoubleInput {
                objectName: "labelOffsetX"
                width: 40
                height: 18
                fixedCount: 1
                showsOwnerValue: true
                text: panel.labelStyle.offsetX !== undefined ? String(panel.labelStyle.offsetX) : ""
                onUpdateValue: panel.setStyle("offsetX", newValue)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "上"
                font.pixelSize: 12
            }
            ZDoubleInput {
                objectName: "labelOffsetY"
                width: 40
                height: 18
                fixedCount: 1
                showsOwnerValue: true
                text: panel.labelStyle.offsetY !== undefined ? String(panel.labelStyle.offsetY) : ""
                onUpdateValue: panel.setStyle("offsetY", newValue)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "磅"
                font.pixelSize: 12
            }
        }
        ZCheckBox {
            objectName: "labelHalo"
            label: "白色光晕"
            checked: panel.labelStyle.halo === true
            onUpdateChecked: panel.setStyle("halo", newValue)
        }
        // Why a typed value was refused; otherwise how the labels are laid out.
        Text {
            objectName: "labelMessage"
            width: Math.max(160, panel.width - 20)
            elide: Text.ElideRight
            text: panel.message !== "" ? panel.message : "重叠或超出图廓的注记不显示"
            color: panel.message !== "" ? "#d02020" : "#808080"
            font.pixelSize: 11
        }
    }
}

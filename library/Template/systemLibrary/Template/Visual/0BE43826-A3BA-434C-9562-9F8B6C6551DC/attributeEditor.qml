// The scale bar's panel: the drawn types as pictures, the distance one centimetre (or one
// segment, for a bar taken from a map) of the bar stands for, its unit, whether the distances
// and the unit are drawn, and "取自地图", which links the bar to a map of the design page.
// Every change is one undo step. On a map the bar states the map's distances: a typed distance
// sets the segment's length, a typed unit converts the distance, and a value the map cannot
// show truly is refused with a message beside the fields.
import QtQuick 2.5
import Zekra 1.0

ZAttributeEditor {
    id: panel
    implicitWidth: row.implicitWidth + 20
    implicitHeight: Math.max(86, row.implicitHeight + 4)

    readonly property var values: currentValue
    // The drawn types, in the order of their pictures.
    readonly property var types: [0, 1, 2, 3, 4, 5, 6, 8, 10]

    // The map whose scale "取自地图" takes: { map, tip }, map being the first map symbol of
    // the design page whose spatial reference is projected in metres (null when there is none)
    // and tip the text shown over the entry.
    readonly property var mapSource: findMapSource()

    function findMapSource() {
        var page = Designer.designPage
        var children = page ? page.symbolChildren : []
        var sawMap = false
        for (var i = 0; i < children.length; ++i) {
            var visual = children[i] ? children[i].visual : null
            if (!visual || typeof visual.isProjectedInMetres !== "function")
                continue
            sawMap = true
            // Read so that a change of the reference finds the map again.
            var reference = visual.spatialReference
            if (reference !== "" && visual.isProjectedInMetres())
                return { map: visual, tip: "按地图的比例尺设定取整的距离（公里）并随地图变化" }
        }
        return {
            map: null,
            tip: sawMap ? "设计页上的地图不是以米为单位的投影坐标系，无法取得比例尺"
                        : "设计页上没有地图，无法取得比例尺"
        }
    }

    // Why the last typed distance or unit was refused; empty after an accepted one.
    property string message: ""
    onTargetChanged: message = ""

    // The scale bar of the target while it follows a map, else null.
    function barOnMap() {
        var bar = panel.target ? panel.target.scaleBar : null
        return bar && bar.linkedMap ? bar : null
    }

    function setValue(name, value) {
        if (panel.target)
            History.modifyItemAttribute(panel.target, name, value)
    }

    // The bar takes a round distance per segment (1, 2 or 5 times a power of ten kilometres)
    // and the segment length at which its ticks match the map, and stays linked to the map:
    // it follows the map's scale until a distance is typed. One undo step.
    function takeFromMap() {
        var map = panel.mapSource.map
        var bar = panel.target ? panel.target.scaleBar : null
        if (!bar || !map)
            return
        var kilometres = map.kilometresPerCentimetre()
        var distance = bar.roundDistance(kilometres)
        if (!isFinite(kilometres) || kilometres <= 0 || !(distance > 0))
            return
        History.beginMacro("take scale from map")
        History.modifyItemAttribute(panel.target, "spatialScale", distance)
        History.modifyItemAttribute(panel.target, "unitLength", distance / kilometres)
        History.modifyItemAttribute(panel.target, "unit", "km")
        History.modifyItemAttribute(panel.target, "typedDistance", false)
        History.modifyItemAttribute(panel.target, "linked", true)
        History.endMacro()
    }

    // On a map, a typed distance is kept per segment and the segment takes the length at
    // which it matches the map (a distance the map cannot show at a readable length is
    // refused); off a map, a typed distance stands for one centimetre of the bar and ends the
    // link, in the same undo step.
    function typeDistance(value, editStartTime) {
        if (!panel.target)
            return
        var values = panel.values
        var bar = barOnMap()
        if (bar) {
            var distance = bar.roundedToLabel(value)
            var why = bar.refusalOnMap(distance, values.unit)
            if (why !== "") {
                panel.message = why
                return
            }
            panel.message = ""
            History.beginMacro("type scale")
            History.modifyItemAttribute(panel.target, "spatialScale", distance)
            History.modifyItemAttribute(panel.target, "unitLength",
                                        bar.segmentLengthOnMap(distance, values.unit))
            History.modifyItemAttribute(panel.target, "typedDistance", true)
            History.endMacro()
            return
        }
        panel.message = ""
        if (values && (values.linked === true || values.unitLength !== 1)) {
            History.beginMacro("type scale")
            History.modifyItemAttribute(panel.target, "linked", false)
            History.modifyItemAttribute(panel.target, "typedDistance", false)
            History.modifyItemAttribute(panel.target, "unitLength", 1)
            History.modifyItemAttribute(panel.target, "spatialScale", value)
            History.endMacro()
        } else if (editStartTime === false || editStartTime === undefined) {
            History.modifyItemAttribute(panel.target, "spatialScale", value)
        } else {
            History.modifyItemAttributeMerge(panel.target, "spatialScale", value, editStartTime)
        }
    }

    // On a map, a typed unit converts the distance per segment (8 km become 8000 m, or the
    // round value nearest to it in the new unit, the segment's length following), in one undo
    // step; a text that is no unit of length is refused. Off a map the unit is a text.
    function typeUnit(value) {
        if (!panel.target)
            return
        var values = panel.values
        var bar = barOnMap()
        if (bar && value !== values.unit) {
            var distance = bar.convertedDistance(values.spatialScale, values.unit, value)
            if (!(distance > 0)) {
                var why = bar.refusalOnMap(values.spatialScale, value)
                panel.message = why !== "" ? why : "换算后的距离无法在此地图上标注"
                return
            }
            panel.message = ""
            History.beginMacro("type unit")
            History.modifyItemAttribute(panel.target, "unit", value)
            History.modifyItemAttribute(panel.target, "spatialScale", distance)
            History.modifyItemAttribute(panel.target, "unitLength",
                                        bar.segmentLengthOnMap(distance, value))
            History.endMacro()
            return
        }
        panel.message = ""
        History.modifyItemAttribute(panel.target, "unit", value)
    }

    Row {
        id: row
        x: 10
        y: 4
        spacing: 10

        Grid {
            columns: 3
            spacing: 2
            Repeater {
                model: panel.types
                delegate: Rectangle {
                    readonly property bool chosen: !!panel.values
                                                   && panel.values.type === modelData

                    objectName: "barType_" + modelData
                    width: 74
                    height: 24
                    color: "white"
                    border.width: chosen ? 2 : 1
                    border.color: chosen ? "#2080d0" : (typeArea.containsMouse ? "#a70000"
                                                                               : "#c0c0c0")
                    Image {
                        anchors.centerIn: parent
                        source: "type" + modelData + ".png"
                    }
                    MouseArea {
                        id: typeArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: panel.setValue("type", modelData)
                    }
                }
            }
        }

        Column {
            spacing: 3

            Row {
                spacing: 4
                // A bar taken from a map has segments of the map's length: its distance is
                // per segment.
                Text {
                    objectName: "spatialScaleLabel"
                    width: 36
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.values && panel.values.unitLength !== 1 ? "每段" : "每厘米"
                    font.pixelSize: 12
                }
                ZDoubleInput {
                    objectName: "spatialScale"
                    width: 64
                    height: 18
                    // The decimals of four significant digits, as the labels show: a distance
                    // in metres fits the field whole.
                    fixedCount: {
                        var v = panel.values ? Math.abs(panel.values.spatialScale) : 0
                        return v > 0 && isFinite(v)
                                ? Math.max(0, Math.min(6, 3 - Math.floor(Math.log(v) / Math.LN10)))
                                : 3
                    }
                    minimumValue: 0
                    maximumValue: 1e12
                    text: panel.values ? String(panel.values.spatialScale) : ""
                    onUpdateValue: panel.typeDistance(newValue, editStartTime)
                }
            }
            Row {
                spacing: 4
                Text {
                    width: 36
                    anchors.verticalCenter: parent.verticalCenter
                    text: "单位"
                    font.pixelSize: 12
                }
                ZTextInput {
                    objectName: "unit"
                    width: 64
                    height: 18
                    showBackground: true
                    text: panel.values ? panel.values.unit : ""
                    onUpdateValue: panel.typeUnit(newValue)
                }
            }
            Text {
                objectName: "scaleMessage"
                visible: text !== ""
                width: 140
                wrapMode: Text.Wrap
                text: panel.message
                color: "#c00000"
                font.pixelSize: 11
            }
            ZCheckBox {
                objectName: "drawWithScale"
                label: "注记"
                checked: !!panel.values && panel.values.drawWithScale === true
                onUpdateChecked: panel.setValue("drawWithScale", newValue)
            }
            Rectangle {
                id: take

                readonly property bool available: !!panel.mapSource.map
                readonly property bool linked: !!panel.values && panel.values.linked === true
                readonly property string tip: linked ? "比例尺随地图的比例变化，标注地图上的真实距离"
                                                     : panel.mapSource.tip

                objectName: "takeFromMap"
                width: 64
                height: 18
                opacity: available ? 1 : 0.4
                color: takeArea.pressed && available ? "#e6e6e6" : (linked ? "#dce8f2" : "white")
                border.width: linked ? 2 : 1
                border.color: takeArea.containsMouse && available
                              ? "#a70000" : (linked ? "#2080d0" : "#a0a0a0")
                Text {
                    anchors.centerIn: parent
                    text: "取自地图"
                    font.pixelSize: 12
                }
                // The area stays enabled while the entry is unavailable, so that the tip still
                // shows why.
                MouseArea {
                    id: takeArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onContainsMouseChanged: {
                        if (containsMouse)
                            ToolTip.showText(takeArea, Qt.point(mouseX, mouseY), take.tip)
                        else
                            ToolTip.hideText()
                    }
                    onClicked: {
                        if (take.available)
                            panel.takeFromMap()
                    }
                }
            }
        }
    }
}

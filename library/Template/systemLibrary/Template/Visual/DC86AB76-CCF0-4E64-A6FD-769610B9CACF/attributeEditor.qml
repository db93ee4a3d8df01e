// The map sheet's panel in two pages chosen by the tabs at its top left. "地图": the
// projection's name, the extent in projected units, the margin band and its colour. "网格":
// the sheet's grids as a list with buttons that add a graticule, a kilometre grid or an index
// grid and remove the chosen grid, the chosen grid's line and label style, and the border it
// draws around the whole sheet. Every change goes through the undo history; a drag, wheel turn
// or held key on a field is one undo step.
import QtQuick 2.5
import Zekra 1.0

ZAttributeEditor {
    id: panel
    implicitWidth: Math.max(row.implicitWidth, gridPage.implicitWidth) + 20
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

    // The page shown: 0 the sheet, 1 its grids.
    property int page: 0
    readonly property var gridSwatches: ["#000000", "#808080", "#d02020", "#2050d0", "#ffffff"]
    readonly property var gridKinds: [{ type: "Graticule", name: "经纬网", add: "+经纬" },
        { type: "Kilometer", name: "公里网", add: "+公里" },
        { type: "IndexGrid", name: "索引网格", add: "+索引" }]
    // A kilometre grid is offered only on a sheet projected in metres: on any other sheet its
    // lines would not be kilometres. The spatial reference is read so that a change of it
    // asks again.
    readonly property bool kilometerOffered: !!panel.map && panel.map.spatialReference !== ""
                                             && panel.map.isProjectedInMetres()
    readonly property string kilometerTip: "地图不是以米为单位的投影坐标系，不能添加公里网"
    // The sheet's grids in drawing order, and the index of the one whose style the grid page
    // edits: the first at the start, a new grid once added, a neighbour once the chosen one is
    // gone. No property holds a grid itself: QML would notify such a property while the grid is
    // being destroyed, which happens as the sheet itself goes.
    property var grids: []
    property int chosenIndex: -1
    property var knownGrids: []

    function gridName(grid) {
        for (var i = 0; i < gridKinds.length; ++i) {
            if (grid && grid.gridType === gridKinds[i].type)
                return gridKinds[i].name
        }
        return "网格"
    }

    function chosenGrid() {
        var list = panel.grids
        return panel.chosenIndex >= 0 && panel.chosenIndex < list.length
            ? list[panel.chosenIndex] : null
    }

    function followGrids() {
        var list = panel.grids
        var known = panel.knownGrids
        var was = panel.chosenIndex >= 0 && panel.chosenIndex < known.length
            ? known[panel.chosenIndex] : null
        var chosen = list.indexOf(was)
        for (var i = 0; i < list.length && known.length > 0; ++i) {
            if (known.indexOf(list[i]) < 0)
                chosen = i
        }
        if (chosen < 0 && list.length > 0)
            chosen = Math.min(Math.max(panel.chosenIndex, 0), list.length - 1)
        panel.knownGrids = list.slice()
        panel.chosenIndex = chosen
    }

    // The list is read when the sheet's grids change and, a moment after the panel turns to
    // another sheet, outside the destruction of the sheet it leaves.
    function refreshGrids() {
        var decoration = panel.map ? panel.map.mapDecoration : null
        panel.grids = decoration ? decoration.mapGridObjs : []
        followGrids()
    }

    onMapChanged: {
        intervalMessage = ""
        Qt.callLater(refreshGrids)
    }
    Component.onCompleted: refreshGrids()

    Connections {
        target: panel.map ? panel.map.mapDecoration : null
        function onMapGridChanged() {
            panel.refreshGrids()
        }
    }

    // One undo step per edit of the chosen grid, as setValue for the sheet.
    function setGrid(name, value, editStart) {
        var grid = chosenGrid()
        if (!grid)
            return
        if (editStart === false || editStart === undefined)
            History.modifyItemAttribute(grid, name, value)
        else
            History.modifyItemAttributeMerge(grid, name, value, editStart)
    }

    // Why the last typed interval was refused; empty after an accepted one.
    property string intervalMessage: ""

    // A typed interval of the chosen grid is kept as typed, or refused with a message that
    // says why, leaving the grid as it was: a graticule or kilometre grid labels at most a
    // hundred lines in each direction, so the message names the smallest interval this sheet
    // allows; an index grid has 2 to 50 columns and rows.
    function setInterval(name, value, editStart) {
        var grid = chosenGrid()
        if (!grid || !panel.map)
            return
        if (typeof value !== "number" || !isFinite(value)) {
            panel.intervalMessage = "请输入有效的数值"
            return
        }
        if (grid.gridType === "IndexGrid") {
            if (value < 2 || value > 50) {
                panel.intervalMessage = "列数和行数可设为 2 到 50"
                return
            }
        } else if (!(value > 0)) {
            panel.intervalMessage = "间隔必须大于0"
            return
        } else {
            var smallest = grid.smallestInterval(panel.map, name)
            if (smallest > 0 && value < smallest - 1e-9) {
                panel.intervalMessage = grid.gridType === "Graticule"
                        ? "间隔太小，此图幅最小可设为 " + smallest.toFixed(2) + "°"
                        : "间隔太小，此图幅最小可设为 " + smallest.toFixed(0) + " 米"
                return
            }
        }
        panel.intervalMessage = ""
        setGrid(name, value, editStart)
    }
    onChosenIndexChanged: intervalMessage = ""

    // Why the last typed extent value was refused; empty after an accepted one.
    property string extentMessage: ""

    // A margin that leaves the map no area is refused with a message (the field shows the
    // margin kept).
    function setMargin(value, editStart) {
        if (!panel.map)
            return
        if (!panel.map.acceptsMapMargin(value)) {
            panel.extentMessage = "边距太大，地图没有显示区域"
            return
        }
        panel.extentMessage = ""
        setValue("mapMargin", value, editStart)
    }

    // The extent with one value typed: left and top move the map; a width or height (shown
    // positive, whatever the sign the extent keeps for north up) sets the scale, the other side
    // following from the map area, about the top-left corner. A size that is not positive or
    // a value that is not finite is refused with a message; the sheet fits the rest (one
    // scale, inside the world for degrees). A left or top the fitting moves is applied as
    // fitted, and the message says what it became.
    function setExtent(key, value, editStart) {
        var map = panel.map
        if (!map)
            return
        if (typeof value !== "number" || !isFinite(value)) {
            panel.extentMessage = "请输入有效的数值"
            return
        }
        if ((key === "width" || key === "height") && !(value > 0)) {
            panel.extentMessage = "宽和高必须大于0"
            return
        }
        var e = panel.extent
        var contentWidth = map.width - 2 * map.mapMargin
        var contentHeight = map.height - 2 * map.mapMargin
        var next = { x: e.x, y: e.y, width: e.width, height: e.height }
        var sx = e.width < 0 ? -1 : 1
        var sy = e.height < 0 ? -1 : 1
        if (key === "x" || key === "y") {
            next[key] = value
        } else if (!(contentWidth > 0 && contentHeight > 0)) {
            next[key] = (key === "width" ? sx : sy) * value
        } else if (key === "width") {
            next.width = sx * value
            next.height = sy * value * contentHeight / contentWidth
        } else {
            next.height = sy * value
            next.width = sx * value * contentWidth / contentHeight
        }
        var fitted = map.fittedExtent(Qt.rect(next.x, next.y, next.width, next.height))
        if (fitted.width === 0 || fitted.height === 0) {
            panel.extentMessage = "地图无法显示这个范围"
            return
        }
        var kept = fitted[key === "x" || key === "y" ? key : "x"]
        if ((key === "x" || key === "y")
                && Math.abs(kept - value) > 1e-9 * Math.max(1, Math.abs(value))) {
            var decimals = map.isGeographic() ? 4 : 2
            panel.extentMessage = (key === "x" ? "左 " : "上 ") + value
                    + " 超出可显示的范围，已改为 " + kept.toFixed(decimals)
        } else {
            panel.extentMessage = ""
        }
        if (fitted.x === e.x && fitted.y === e.y && fitted.width === e.width
                && fitted.height === e.height)
            return
        setValue("spatialPosition", fitted, editStart)
    }

    Row {
        id: row
        x: 10
        y: 4
        spacing: 14
        visible: panel.page === 0

        // The sheet's name, its projection, the margin band and its colour.
        Column {
            spacing: 4

            // The page tabs stand here.
            Item {
                width: tabs.width
                height: tabs.height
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
                    showsOwnerValue: true
                    width: 56
                    height: 22
                    fixedCount: 1
                    minimumValue: 0
                    maximumValue: 1000
                    text: panel.map ? String(panel.map.mapMargin) : "0"
                    onUpdateValue: panel.setMargin(newValue, editStartTime)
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

        // The extent in projected units (degrees on a geographic sheet): the top-left corner
        // of the map area and the size, both sides shown positive, one value a row so the
        // fields are wide enough for projected metres (eight digits and a sign) at the shown
        // decimals within the strip. Why a typed value was refused shows beside them.
        Row {
            spacing: 6

            Text {
                text: "范围"
                font.pixelSize: 12
            }
            Column {
                spacing: 2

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
                            readonly property bool inDegrees: !!panel.map
                                                              && panel.map.spatialReference
                                                              !== undefined
                                                              && panel.map.isGeographic()
                            readonly property real value: panel.extent[modelData.key]

                            objectName: "extent_" + modelData.key
                            showsOwnerValue: true
                            width: 104
                            height: 18
                            fixedCount: inDegrees ? 4 : 2
                            text: String(modelData.key === "width" || modelData.key === "height"
                                         ? Math.abs(value) : value)
                            onUpdateValue: panel.setExtent(modelData.key, newValue,
                                                           editStartTime)
                        }
                    }
                }
            }
            // Another sheet starts without the last one's refusal.
            Connections {
                target: panel
                function onMapChanged() {
                    panel.extentMessage = ""
                }
            }
            Text {
                objectName: "extentMessage"
                width: 84
                visible: text !== ""
                wrapMode: Text.Wrap
                text: panel.extentMessage
                color: "#d02020"
                font.pixelSize: 12
            }
        }
    }
    // The page tabs, above the first column of either page.
    Row {
        id: tabs
        x: 10
        y: 4
        spacing: 2
        Repeater {
            model: ["地图", "网格"]
            delegate: Rectangle {
                readonly property bool chosen: panel.page === index

                objectName: "pageTab_" + index
                width: 36
                height: 16
                color: chosen ? "#2080d0" : "white"
                border.width: 1
                border.color: chosen ? "#2080d0" : "#a0a0a0"
                Text {
                    anchors.centerIn: parent
                    text: modelData
                    font.bold: parent.chosen
                    font.pixelSize: 12
                    color: parent.chosen ? "white" : "black"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: panel.page = index
                }
            }
        }
    }

    Row {
        id: gridPage
        objectName: "gridPage"
        x: 10
        y: 4
        spacing: 12
        visible: panel.page === 1

        // The buttons that add a grid, the list, and the chosen grid's removal and switches;
        // the chosen grid's stroke style beside the tabs.
        Column {
            spacing: 3

            Row {
                spacing: 3
                Item {
                    width: tabs.width + 1
                    height: tabs.height
                }
                Row {
                    spacing: 3
                    enabled: !!panel.chosenGrid()
                    opacity: enabled ? 1 : 0.4
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "线型"
                        font.pixelSize: 12
                    }
                    ZIntInput {
                        objectName: "gridStrokeStyle"
                        width: 28
                        height: 18
                        minimumValue: 0
                        maximumValue: 10
                        text: panel.chosenGrid() ? String(panel.chosenGrid().strokeStyle) : ""
                        onUpdateValue: panel.setGrid("strokeStyle", newValue, editStartTime)
                    }
                }
            }
            Row {
                spacing: 2
                Repeater {
                    model: panel.gridKinds
                    delegate: Rectangle {
                        id: addButton

                        readonly property bool available: !!panel.map
                                                          && (modelData.type !== "Kilometer"
                                                              || panel.kilometerOffered)
                        // Why the button does nothing; empty while it adds its grid.
                        readonly property string tip: !!panel.map && !available
                                                      ? panel.kilometerTip : ""

                        objectName: "addGrid_" + modelData.type
                        width: 40
                        height: 18
                        opacity: available ? 1 : 0.4
                        color: addArea.pressed && available ? "#e6e6e6" : "white"
                        border.color: addArea.containsMouse && available ? "#a70000" : "#a0a0a0"
                        Text {
                            anchors.centerIn: parent
                            text: modelData.add
                            font.pixelSize: 12
                        }
                        // The area stays enabled while the button is unavailable, so that the
                        // tip still shows why.
                        MouseArea {
                            id: addArea
                            anchors.fill: parent
                            hoverEnabled: true
                            enabled: !!panel.map
                            onContainsMouseChanged: {
                                if (containsMouse && addButton.tip !== "")
                                    ToolTip.showText(addArea, Qt.point(mouseX, mouseY),
                                                     addButton.tip)
                                else
                                    ToolTip.hideText()
                            }
                            onClicked: {
                                if (addButton.available)
                                    History.addMapGrid(panel.map, modelData.type)
                            }
                        }
                    }
                }
            }
            ListView {
                objectName: "gridList"
                width: 124
                height: 18
                orientation: ListView.Horizontal
                spacing: 2
                clip: true
                // A count, not the grids: a model would keep plain pointers to grids that go
                // with their sheet.
                model: panel.grids.length
                delegate: Rectangle {
                    readonly property bool chosen: index === panel.chosenIndex

                    width: 40
                    height: 18
                    color: chosen ? "#dce8f2" : "white"
                    border.width: chosen ? 2 : 1
                    border.color: chosen ? "#2080d0" : "#c0c0c0"
                    Text {
                        anchors.centerIn: parent
                        width: parent.width - 4
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: panel.gridName(panel.grids[index])
                        font.pixelSize: 11
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: panel.chosenIndex = index
                    }
                }
                Text {
                    visible: panel.grids.length === 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: "无网格"
                    color: "#808080"
                    font.pixelSize: 12
                }
            }
            Row {
                spacing: 6
                enabled: !!panel.chosenGrid()
                opacity: enabled ? 1 : 0.4
                Rectangle {
                    objectName: "removeGrid"
                    width: 36
                    height: 18
                    color: removeArea.pressed ? "#e6e6e6" : "white"
                    border.color: removeArea.containsMouse ? "#a70000" : "#a0a0a0"
                    Text {
                        anchors.centerIn: parent
                        text: "删除"
                        font.pixelSize: 12
                    }
                    MouseArea {
                        id: removeArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: History.removeMapGrid(panel.map, panel.chosenGrid())
                    }
                }
                ZCheckBox {
                    objectName: "gridShowLine"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "线"
                    checked: !!panel.chosenGrid() && panel.chosenGrid().showLine === true
                    onUpdateChecked: panel.setGrid("showLine", newValue, false)
                }
                ZCheckBox {
                    objectName: "gridShowLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "注记"
                    checked: !!panel.chosenGrid() && panel.chosenGrid().showLabel === true
                    onUpdateChecked: panel.setGrid("showLabel", newValue, false)
                }
            }
        }

        // The chosen grid's style: line colour and width, intervals (degrees for a graticule,
        // projected units for a kilometre grid, columns and rows for an index grid), label
        // colour, size and font family. Its stroke style (0 none, 1 solid, 2 to 5 dashes and
        // dots, 7 to 10 finer dashes) stands beside the tabs.
        Column {
            spacing: 3
            enabled: !!panel.chosenGrid()
            opacity: enabled ? 1 : 0.4

            Row {
                spacing: 3
                Text {
                    width: 26
                    anchors.verticalCenter: parent.verticalCenter
                    text: "线色"
                    font.pixelSize: 12
                }
                Repeater {
                    model: panel.gridSwatches
                    delegate: Rectangle {
                        readonly property bool chosen: !!panel.chosenGrid()
                                                       && Qt.colorEqual(panel.chosenGrid().lineColor,
                                                                       modelData)

                        objectName: "gridLineColor_" + index
                        width: 16
                        height: 16
                        color: modelData
                        border.width: chosen ? 2 : 1
                        border.color: chosen ? "#2080d0" : "#808080"
                        MouseArea {
                            anchors.fill: parent
                            onClicked: panel.setGrid("lineColor", modelData, false)
                        }
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "宽"
                    font.pixelSize: 12
                }
                ZDoubleInput {
                    objectName: "gridLineWidth"
                    showsOwnerValue: true
                    width: 40
                    height: 18
                    fixedCount: 1
                    minimumValue: 0
                    maximumValue: 1000
                    text: panel.chosenGrid() ? String(panel.chosenGrid().lineWidth) : ""
                    onUpdateValue: panel.setGrid("lineWidth", newValue, editStartTime)
                }
            }
            // The intervals: degrees to a hundredth for a graticule, whole metres for a
            // kilometre grid, whole columns and rows for an index grid. The fields are wide
            // enough for seven digits, a kilometre grid's interval in metres. A refused value
            // gives way to the interval kept, with the reason beside the fields.
            Row {
                spacing: 3
                Text {
                    width: 26
                    anchors.verticalCenter: parent.verticalCenter
                    text: "间隔"
                    font.pixelSize: 12
                }
                TextMetrics {
                    id: intervalMetrics
                    font.family: uiStyle.basicFontFamily
                    font.pixelSize: uiStyle.basicFontSize
                    text: "0000000"
                }
                Repeater {
                    model: ["xInterval", "yInterval"]
                    delegate: ZDoubleInput {
                        objectName: "grid_" + modelData
                        showsOwnerValue: true
                        width: Math.ceil(intervalMetrics.advanceWidth) + 10
                        height: 18
                        fixedCount: !!panel.chosenGrid()
                                    && panel.chosenGrid().gridType === "Graticule" ? 2 : 0
                        minimumValue: 0
                        text: panel.chosenGrid() ? String(panel.chosenGrid()[modelData]) : ""
                        onUpdateValue: panel.setInterval(modelData, newValue, editStartTime)
                    }
                }
                Text {
                    objectName: "intervalMessage"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== ""
                    text: panel.intervalMessage
                    color: "#d02020"
                    font.pixelSize: 12
                }
            }
            Row {
                spacing: 3
                Text {
                    width: 26
                    anchors.verticalCenter: parent.verticalCenter
                    text: "注记"
                    font.pixelSize: 12
                }
                Repeater {
                    model: panel.gridSwatches
                    delegate: Rectangle {
                        readonly property bool chosen: !!panel.chosenGrid()
                                                       && Qt.colorEqual(panel.chosenGrid().labelColor,
                                                                       modelData)

                        objectName: "gridLabelColor_" + index
                        width: 16
                        height: 16
                        color: modelData
                        border.width: chosen ? 2 : 1
                        border.color: chosen ? "#2080d0" : "#808080"
                        MouseArea {
                            anchors.fill: parent
                            onClicked: panel.setGrid("labelColor", modelData, false)
                        }
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "字号"
                    font.pixelSize: 12
                }
                ZDoubleInput {
                    objectName: "gridLabelFontSize"
                    showsOwnerValue: true
                    width: 40
                    height: 18
                    fixedCount: 1
                    minimumValue: 1
                    maximumValue: 1000
                    text: panel.chosenGrid() ? String(panel.chosenGrid().labelFontSize) : ""
                    onUpdateValue: panel.setGrid("labelFontSize", newValue, editStartTime)
                }
            }
            Row {
                spacing: 3
                Text {
                    width: 26
                    anchors.verticalCenter: parent.verticalCenter
                    text: "字体"
                    font.pixelSize: 12
                }
                ZTextInput {
                    objectName: "gridLabelFontFamily"
                    width: 72
                    height: 18
                    showBackground: true
                    text: panel.chosenGrid() ? panel.chosenGrid().labelFontFamily : ""
                    onUpdateValue: {
                        if (newValue !== "")
                            panel.setGrid("labelFontFamily", newValue, false)
                    }
                }
                // The border the grid draws around the whole sheet: none (type 0) or a
                // double line along the sheet's edge (type 1).
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "边框"
                    font.pixelSize: 12
                }
                Repeater {
                    model: [{ type: 0, name: "无", width: 22 }, { type: 1, name: "双线", width: 30 }]
                    delegate: Rectangle {
                        readonly property bool chosen: !!panel.chosenGrid()
                                                       && panel.chosenGrid().mapBorderType
                                                       === modelData.type

                        objectName: "gridBorder_" + modelData.type
                        width: modelData.width
                        height: 18
                        color: chosen ? "#dce8f2" : "white"
                        border.width: chosen ? 2 : 1
                        border.color: chosen ? "#2080d0" : "#c0c0c0"
                        Text {
                            anchors.centerIn: parent
                            text: modelData.name
                            font.pixelSize: 12
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: panel.setGrid("mapBorderType", modelData.type, false)
                        }
                    }
                }
            }
        }
    }
}

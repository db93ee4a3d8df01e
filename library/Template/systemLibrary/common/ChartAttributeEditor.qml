// The panel of the chart templates (ChartVisual.qml), in pages chosen by the tabs at its top
// left:
//   "表格": "编辑表格" opens a grid of the table's row and column names and values with buttons
//   that add and remove rows and columns; "导入表格" reads a ".csv" file into the table (for a
//   map chart also GIS data, through the map section, which takes its regions too); the
//   table's size; the swap of rows and columns;
//   "外观": the palette, the legend (none, keys side by side, keys one under the other), the
//   text colour and size;
//   "饼图", with pieChart: flat, three-dimensional or over a shadow, the labels, the radius,
//   ring width and start angle, the data control (share of the circle or count of sectors and
//   its fraction) and the distance of pulled-out sectors;
//   "地图", with mapChart: the map chart's own section, MapChartSection.qml beside this file,
//   which gets this panel as its property "panel" and edits through setValue.
// Every change is one undo step; a drag, wheel turn or held key on a number field is one step.
import QtQuick 2.5
import QtQuick.Dialogs 1.2
import Zekra 1.0

ZAttributeEditor {
    id: panel

    property bool pieChart: false
    property bool mapChart: false

    readonly property var values: currentValue
    readonly property color chosenColor: "#2080d0"
    // The palettes offered: the chart's fixed colours, then three of our own.
    readonly property var palettes: [[],
        ["#d84a3a", "#f0b428", "#e07b39", "#b03060", "#f4d35e", "#8c2d19"],
        ["#3d8fd6", "#5aae4a", "#2bb3a8", "#6a5acd", "#89c4f4", "#1f5f8b"],
        ["#8dd3c7", "#fdb462", "#bebada", "#fb8072", "#80b1d3", "#b3de69"]]
    readonly property var fixedColors: ["red", "darkred", "green", "darkgreen", "blue",
        "darkblue"]
    readonly property var textSwatches: ["#202020", "#ffffff", "#808080", "#a00000"]
    readonly property var labelNames: ["内部百分比", "环绕百分比", "两侧百分比", "环绕名称百分比",
        "两侧名称百分比", "环绕名称数值", "两侧名称数值"]

    implicitWidth: Math.max(tabs.width, tablePage.width, lookPage.width, piePage.width,
                            mapSection.width) + 20
    implicitHeight: Math.max(86, page === "map" ? mapSection.y + mapSection.height + 4 : 0)

    // A plain array of the elements of a list property (a JavaScript array or a list read
    // from a document).
    function listOf(value) {
        var out = []
        if (value === undefined || value === null || typeof value.length !== "number")
            return out
        for (var i = 0; i < value.length; ++i)
            out.push(value[i])
        return out
    }

    function sameList(a, b) {
        if (a.length !== b.length)
            return false
        for (var i = 0; i < a.length; ++i) {
            if (String(a[i]) !== String(b[i]))
                return false
        }
        return true
    }

    // The table as plain arrays, its values filled up with 0 to rows x columns.
    function table() {
        var rows = listOf(values ? values.rows : [])
        var cols = listOf(values ? values.cols : [])
        var data = listOf(values ? values.data : [])
        var size = rows.length * cols.length
        for (var i = 0; i < size; ++i) {
            var n = Number(data[i])
            data[i] = isFinite(n) ? n : 0
        }
        data.length = size
        return { rows: rows, cols: cols, data: data }
    }

    // editStart is false (or missing) for a single change, else the start time of a
    // continuous edit, whose values merge into one undo step.
    function setValue(name, value, editStart) {
        if (!panel.target)
            return
        if (editStart === false || editStart === undefined)
            History.modifyItemAttribute(panel.target, name, value)
        else
            History.modifyItemAttributeMerge(panel.target, name, value, editStart)
    }

    // Replaces the table as one undo step; the lists that stay as they are push nothing.
    function setTable(rows, cols, data) {
        if (!panel.target || !values)
            return
        var changes = []
        if (!sameList(listOf(values.rows), rows))
            changes.push(["rows", rows])
        if (!sameList(listOf(values.cols), cols))
            changes.push(["cols", cols])
        if (!sameList(listOf(values.data), data))
            changes.push(["data", data])
        if (changes.length === 0)
            return
        if (changes.length > 1)
            History.beginMacro("修改表格")
        for (var i = 0; i < changes.length; ++i)
            History.modifyItemAttribute(panel.target, changes[i][0], changes[i][1])
        if (changes.length > 1)
            History.endMacro()
    }

    // A typed cell: row -1 holds the column names, column -1 the row names, the others the
    // values. A value that is no number changes nothing; an empty name neither.
    function setCell(row, col, text) {
        var t = table()
        var value = String(text).trim()
        if (row < 0 && col < 0)
            return
        if (row < 0 || col < 0) {
            if (value === "")
                return
            if (row < 0 && col < t.cols.length)
                t.cols[col] = value
            else if (col < 0 && row < t.rows.length)
                t.rows[row] = value
            else
                return
        } else {
            var n = Number(value)
            if (value === "" || !isFinite(n) || row >= t.rows.length || col >= t.cols.length)
                return
            t.data[row * t.cols.length + col] = n
        }
        setTable(t.rows, t.cols, t.data)
    }

    // A free name "<prefix><n>" for a new row or column.
    function freeName(prefix, names) {
        for (var n = names.length + 1; ; ++n) {
            if (names.indexOf(prefix + n) < 0)
                return prefix + n
        }
    }

    function addRow() {
        var t = table()
        t.rows.push(freeName("行", t.rows))
        for (var c = 0; c < t.cols.length; ++c)
            t.data.push(0)
        setTable(t.rows, t.cols, t.data)
    }

    // The last row goes; the table keeps one.
    function removeRow() {
        var t = table()
        if (t.rows.length <= 1)
            return
        t.rows.pop()
        t.data.length = t.rows.length * t.cols.length
        setTable(t.rows, t.cols, t.data)
    }

    function addColumn() {
        var t = table()
        var data = []
        for (var r = 0; r < t.rows.length; ++r)
            data = data.concat(t.data.slice(r * t.cols.length, (r + 1) * t.cols.length), [0])
        t.cols.push(freeName("列", t.cols))
        setTable(t.rows, t.cols, data)
    }

    // The last column goes; the table keeps one.
    function removeColumn() {
        var t = table()
        var count = t.cols.length
        if (count <= 1)
            return
        var data = []
        for (var r = 0; r < t.rows.length; ++r)
            data = data.concat(t.data.slice(r * count, (r + 1) * count - 1))
        t.cols.pop()
        setTable(t.rows, t.cols, data)
    }

    // Reads a ".csv" file into the table; false when the file gives no table.
    function importTable(url) {
        var t = Resource.importTableFile(url)
        var rows = listOf(t ? t.rows : [])
        var cols = listOf(t ? t.cols : [])
        if (rows.length === 0 || cols.length === 0) {
            Logger.showInfo("无法读取表格文件")
            return false
        }
        var data = listOf(t.data)
        data.length = rows.length * cols.length
        for (var i = 0; i < data.length; ++i) {
            var n = Number(data[i])
            data[i] = isFinite(n) ? n : 0
        }
        setTable(rows, cols, data)
        return true
    }

    function chosenList(name) {
        return values ? listOf(values[name]) : []
    }

    FileDialog {
        id: importDialog
        title: "导入表格"
        // A map chart also takes GIS data: its regions and a numeric field's values.
        nameFilters: panel.mapChart
                     ? ["表格或地理数据 (*.csv *.shp *.geojson *.json)", "表格文件 (*.csv)",
                        "地理数据 (*.shp *.geojson *.json)", "所有文件 (*)"]
                     : ["表格文件 (*.csv)", "所有文件 (*)"]
        selectExisting: true
        selectMultiple: false
        onAccepted: {
            Zekra.rememberDialogFolder("geodata", importDialog.fileUrl)
            if (panel.mapChart && mapSection.item
                    && mapSection.item.isGisFile(importDialog.fileUrl))
                mapSection.item.chooseGisFile(importDialog.fileUrl)
            else
                panel.importTable(importDialog.fileUrl)
        }
    }

    // A small framed button.
    component ChartButton: Rectangle {
        property string text: ""
        property bool primary: false
        signal clicked()

        width: 64
        height: 18
        color: primary ? (buttonArea.pressed ? "#1a6aae" : panel.chosenColor)
                       : (buttonArea.pressed ? "#e6e6e6" : "white")
        border.color: primary ? panel.chosenColor
                              : (buttonArea.containsMouse ? "#a70000" : "#a0a0a0")
        Text {
            anchors.centerIn: parent
            text: parent.text
            color: parent.primary ? "white" : "black"
            font.pixelSize: 12
        }
        MouseArea {
            id: buttonArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: parent.clicked()
        }
    }

    // A row of choices, the chosen one filled: model holds { label, value } maps.
    component Choices: Row {
        property var model: []
        property var current
        property string namePrefix: ""
        property int itemWidth: 36
        signal chosen(var value)

        spacing: 2
        Repeater {
            model: parent.model
            delegate: Rectangle {
                readonly property bool isChosen: parent.current === modelData.value

                objectName: parent.namePrefix + index
                width: parent.itemWidth
                height: 16
                color: isChosen ? panel.chosenColor : "white"
                border.width: 1
                border.color: isChosen ? panel.chosenColor : "#a0a0a0"
                Text {
                    anchors.centerIn: parent
                    text: modelData.label
                    font.pixelSize: 12
                    color: parent.isChosen ? "white" : "black"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: parent.parent.chosen(modelData.value)
                }
            }
        }
    }

    component Label: Text {
        width: 28
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        font.pixelSize: 12
    }

    // The table grid: names in the first row and column, values in the others.
    ZTopArrowBubble {
        id: tableBubble
        objectName: "tableBubble"
        parentItem: editTableButton
        popupByItem: editTableButton
        width: Math.min(tableGrid.width, 520) + 20
        height: Math.min(tableGrid.height, 300) + tableButtons.height + 36
        arrowOffset: 30

        Row {
            id: tableButtons
            x: 10
            y: 8
            spacing: 4
            ChartButton {
                objectName: "addRow"
                width: 44
                text: "+行"
                onClicked: panel.addRow()
            }
            ChartButton {
                objectName: "removeRow"
                width: 44
                text: "-行"
                onClicked: panel.removeRow()
            }
            ChartButton {
                objectName: "addColumn"
                width: 44
                text: "+列"
                onClicked: panel.addColumn()
            }
            ChartButton {
                objectName: "removeColumn"
                width: 44
                text: "-列"
                onClicked: panel.removeColumn()
            }
        }
        Flickable {
            x: 10
            y: tableButtons.y + tableButtons.height + 6
            width: Math.min(tableGrid.width, 520)
            height: Math.min(tableGrid.height, 300)
            contentWidth: tableGrid.width
            contentHeight: tableGrid.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Grid {
                id: tableGrid

                readonly property var shown: tableBubble.isPopup ? panel.table()
                                                                  : { rows: [], cols: [], data: [] }
                columns: shown.cols.length + 1
                spacing: -1

                Repeater {
                    model: (tableGrid.shown.rows.length + 1) * (tableGrid.shown.cols.length + 1)
                    delegate: Rectangle {
                        readonly property int row: Math.floor(index / tableGrid.columns) - 1
                        readonly property int col: index % tableGrid.columns - 1
                        readonly property var shown: tableGrid.shown

                        width: 64
                        height: 20
                        color: row < 0 || col < 0 ? "#eef2f6" : "white"
                        border.color: "#c0c0c0"
                        ZTextInput {
                            objectName: "cell_" + parent.row + "_" + parent.col
                            anchors.fill: parent
                            anchors.margins: 1
                            readOnly: parent.row < 0 && parent.col < 0
                            text: parent.row < 0 && parent.col < 0 ? ""
                                : parent.row < 0 ? String(parent.shown.cols[parent.col])
                                : parent.col < 0 ? String(parent.shown.rows[parent.row])
                                : String(parent.shown.data[parent.row * parent.shown.cols.length
                                                           + parent.col])
                            onUpdateValue: panel.setCell(parent.row, parent.col, newValue)
                        }
                    }
                }
            }
        }
    }

    // The pages of the panel, chosen by the tabs at its top left.
    readonly property var pages: {
        var list = [{ key: "table", label: "表格" }, { key: "look", label: "外观" }]
        if (pieChart)
            list.push({ key: "pie", label: "饼图" })
        if (mapChart)
            list.push({ key: "map", label: "地图" })
        return list
    }
    property string page: "table"

    Choices {
        id: tabs
        x: 10
        y: 4
        namePrefix: "pageTab_"
        model: panel.pages.map(function (p) { return { label: p.label, value: p.key } })
        current: panel.page
        onChosen: panel.page = value
    }

    // The table.
    Column {
        id: tablePage
        objectName: "tablePage"
        x: 10
        y: tabs.y + tabs.height + 4
        spacing: 4
        visible: panel.page === "table"

        Row {
            spacing: 4
            ChartButton {
                id: editTableButton
                objectName: "editTable"
                text: "编辑表格"
                onClicked: tableBubble.show(0, height + 2)
            }
            ChartButton {
                objectName: "importTable"
                text: "导入表格"
                onClicked: {
                    importDialog.open()
                    // The folder last chosen for data files (the documents folder the first
                    // time), set once the system dialog is shown, which takes none before.
                    importDialog.folder = Zekra.dialogFolderOf("geodata")
                }
            }
            Text {
                objectName: "tableSize"
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 12
                text: {
                    var t = panel.values ? panel.table() : { rows: [], cols: [] }
                    return t.rows.length + " 行 × " + t.cols.length + " 列"
                }
            }
        }
        ZCheckBox {
            objectName: "swapRowCol"
            label: "行列互换"
            checked: !!panel.values && panel.values.swapRowCol === true
            onUpdateChecked: panel.setValue("swapRowCol", newValue)
        }
    }

    // The look: palette, legend, text.
    Column {
        id: lookPage
        objectName: "lookPage"
        x: 10
        y: tabs.y + tabs.height + 4
        spacing: 3
        visible: panel.page === "look"

        Row {
            spacing: 4
            Label {
                text: "配色"
            }
            Repeater {
                model: panel.palettes
                delegate: Rectangle {
                    readonly property var colors: modelData.length > 0 ? modelData
                                                                        : panel.fixedColors
                    readonly property bool isChosen: panel.sameList(
                                                         panel.chosenList("dataPalette"),
                                                         modelData)

                    objectName: "palette_" + index
                    width: 6 * 6 + 4
                    height: 16
                    color: "white"
                    border.width: isChosen ? 2 : 1
                    border.color: isChosen ? panel.chosenColor : "#a0a0a0"
                    Row {
                        x: 2
                        y: 2
                        Repeater {
                            model: parent.parent.colors
                            delegate: Rectangle {
                                width: 6
                                height: 12
                                color: modelData
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: panel.setValue("dataPalette", modelData.slice())
                    }
                }
            }
        }
        Row {
            spacing: 4
            Label {
                text: "图例"
            }
            Choices {
                namePrefix: "legend_"
                model: [{ label: "无", value: -1 }, { label: "横排", value: 0 },
                    { label: "竖排", value: 1 }]
                current: panel.values ? panel.values.legendStyle : 1
                onChosen: panel.setValue("legendStyle", value)
            }
        }
        Row {
            spacing: 4
            Label {
                text: "文字"
            }
            Repeater {
                model: panel.textSwatches
                delegate: Rectangle {
                    readonly property bool isChosen: !!panel.values
                                                     && Qt.colorEqual(panel.values.textColor,
                                                                      modelData)

                    objectName: "textColor_" + index
                    width: 16
                    height: 16
                    color: modelData
                    border.width: isChosen ? 2 : 1
                    border.color: isChosen ? panel.chosenColor : "#808080"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: panel.setValue("textColor", modelData)
                    }
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "字号"
                font.pixelSize: 12
            }
            ZDoubleInput {
                objectName: "fontScaleFactor"
                width: 40
                height: 18
                fixedCount: 1
                minimumValue: 0.2
                maximumValue: 5
                text: panel.values ? String(panel.values.fontScaleFactor) : "1"
                onUpdateValue: panel.setValue("fontScaleFactor", newValue, editStartTime)
            }
        }
    }

    // The pie: its kind and labels, its size, start and ring, and how much of its table it
    // shows (the share of the circle its values fill, or the count of sectors shown) with the
    // distance of the sectors pulled out (columns whose names end in "*").
    Column {
        id: piePage
        objectName: "piePage"
        x: 10
        y: tabs.y + tabs.height + 4
        spacing: 3
        visible: panel.pieChart && panel.page === "pie"

        Row {
            spacing: 6
            Choices {
                namePrefix: "pieStyle_"
                model: [{ label: "二维", value: 0 }, { label: "三维", value: 1 },
                    { label: "阴影", value: 2 }]
                current: panel.values && panel.values.pieStyle !== undefined
                         ? panel.values.pieStyle : 0
                onChosen: panel.setValue("pieStyle", value)
            }
            ZComboBox {
                objectName: "labelStyle"
                width: 120
                height: 18
                model: panel.labelNames
                currentIndex: panel.values && panel.values.labelStyle !== undefined
                              ? panel.values.labelStyle : 0
                onActivated: panel.setValue("labelStyle", index)
            }
        }
        Row {
            spacing: 4
            Repeater {
                model: [{ name: "radius", label: "半径", min: 0.05, max: 1, fixed: 2 },
                    { name: "donutWidth", label: "环宽", min: 0.05, max: 1, fixed: 2 },
                    { name: "startAngle", label: "起角", min: -360, max: 360, fixed: 0 }]
                delegate: Row {
                    spacing: 2
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.label
                        font.pixelSize: 12
                    }
                    ZDoubleInput {
                        objectName: modelData.name
                        width: 44
                        height: 18
                        fixedCount: modelData.fixed
                        minimumValue: modelData.min
                        maximumValue: modelData.max
                        text: panel.values && panel.values[modelData.name] !== undefined
                              ? String(panel.values[modelData.name]) : ""
                        onUpdateValue: panel.setValue(modelData.name, newValue, editStartTime)
                    }
                }
            }
        }
        Row {
            spacing: 4
            Choices {
                namePrefix: "dataControl_"
                itemWidth: 46
                model: [{ label: "按数值", value: 0 }, { label: "按个数", value: 1 }]
                current: panel.values ? panel.values.dataControlMode : 1
                onChosen: panel.setValue("dataControlMode", value)
            }
            ZDoubleInput {
                objectName: "dataControlFactor"
                width: 44
                height: 18
                fixedCount: 2
                minimumValue: 0.01
                maximumValue: 1
                text: panel.values ? String(panel.values.dataControlFactor) : "1"
                onUpdateValue: panel.setValue("dataControlFactor", newValue, editStartTime)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "分离"
                font.pixelSize: 12
            }
            ZDoubleInput {
                objectName: "explodeDistance"
                width: 40
                height: 18
                fixedCount: 0
                minimumValue: 0
                maximumValue: 200
                text: panel.values ? String(panel.values.explodeDistance) : "0"
                onUpdateValue: panel.setValue("explodeDistance", newValue, editStartTime)
            }
        }
    }

    // The map chart's own settings.
    Loader {
        id: mapSection
        objectName: "mapChartSection"
        x: 10
        y: tabs.y + tabs.height + 4
        visible: panel.page === "map"
        Component.onCompleted: {
            if (panel.mapChart)
                setSource(Qt.resolvedUrl("MapChartSection.qml"), { panel: panel })
        }
    }
}

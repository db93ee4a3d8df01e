// The map chart's section of the chart attribute panel: the region map, shown as a small
// preview that opens the picker (the region maps of the library, the outlines the user
// collected, or a file of the user's own: a region map, or GIS data, a polygon shapefile or
// GeoJSON file whose regions come with the values of a numeric field chosen here); the kind each measure is shown in (region colour,
// dot, bars, pie, or not at all); the outline colour and width; and whether the region names
// are written. Every change is one undo step through the history.
//
// panel is the chart panel that shows the section (ChartAttributeEditor.qml), whose setValue
// makes the undo steps; target, the map chart element, is the panel's unless set. Its attribute
// object holds "mapSource" (a "MAP" argument), "mapStyle", "cols", "palette", "strokeColor",
// "strokeWidth" and "showName".
import QtQuick 2.5
import QtQuick.Dialogs 1.2
import Zekra 1.0

Item {
    id: section

    property var panel: null
    property var target: panel ? panel.target : null
    readonly property var attributes: target ? target.attributeObject : null
    readonly property string mapUrl: attributes && attributes.mapSource
                                     ? String(attributes.mapSource.value) : ""
    readonly property var columns: attributes && attributes.cols ? attributes.cols : []
    // Region colour, dot, bars, pie.
    readonly property var kinds: [{ kind: 0, label: "色" }, { kind: 1, label: "点" },
        { kind: 2, label: "柱" }, { kind: 3, label: "饼" }]
    readonly property var strokeSwatches: ["#5a5a5a", "#000000", "#ffffff", "#2050d0", "#d02020"]
    readonly property color chosenKindColor: "#3070b8"
    // Measures shown at once; more scroll.
    readonly property int shownMeasures: 3

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    function setValue(name, value) {
        if (section.panel)
            section.panel.setValue(name, value, false)
        else if (section.target)
            History.modifyItemAttribute(section.target, name, value)
    }

    // The kind a measure is shown in: its entry in the style map, else region colour for the
    // first measure and nothing for the others; -1 is not shown.
    function kindOf(index) {
        var styles = section.attributes ? section.attributes.mapStyle : null
        var name = section.columns[index]
        if (styles && styles[name] !== undefined && styles[name] !== null)
            return Number(styles[name])
        return index === 0 ? 0 : -1
    }

    // A click on the kind shown turns the measure off; on another kind shows it so.
    function chooseKind(index, kind) {
        var styles = section.attributes ? section.attributes.mapStyle : null
        var next = {}
        if (styles) {
            for (var key in styles)
                next[key] = styles[key]
        }
        next[section.columns[index]] = kindOf(index) === kind ? -1 : kind
        setValue("mapStyle", next)
    }

    // The region maps the picker offers: the library's own maps by name, then the outlines
    // collected into the user's packages (each a "<GUID>.zmap" beside its "<GUID>.png") under
    // their items' names, as {"name", "url"}. The library finds collected outlines too; they
    // are listed once, as collected.
    function regionMaps() {
        var collected = []
        var taken = {}
        var categories = Resource.mapChartCategorize
        for (var c = 0; c < categories.length; ++c) {
            var subs = categories[c] ? categories[c].subCategorize : []
            for (var s = 0; s < subs.length; ++s) {
                var items = subs[s] ? subs[s].items : []
                for (var n = 0; n < items.length; ++n) {
                    var item = items[n]
                    var icon = item ? String(item.icon) : ""
                    var cut = icon.lastIndexOf("/")
                    if (!item || cut < 0)
                        continue
                    var url = icon.substring(0, cut + 1) + item.guid + ".zmap"
                    collected.push({ name: item.name !== "" ? item.name : "收藏的轮廓", url: url })
                    taken[url] = true
                }
            }
        }
        var maps = []
        var found = Resource.findMapResource("")
        for (var i = 0; i < found.length; ++i) {
            var shipped = String(found[i].url)
            if (!taken[shipped])
                maps.push({ name: found[i].name, url: shipped })
        }
        maps.sort(function(a, b) { return a.name < b.name ? -1 : (a.name > b.name ? 1 : 0) })
        return maps.concat(collected)
    }

    // The name of the region map at url: a collected outline's item name, else the file's
    // name without its suffix.
    function mapName(url) {
        if (url === "")
            return "无"
        var maps = section.regionMaps()
        for (var i = 0; i < maps.length; ++i) {
            if (maps[i].url === url)
                return maps[i].name
        }
        var name = decodeURIComponent(url.substring(url.lastIndexOf("/") + 1))
        var dot = name.lastIndexOf(".")
        return dot > 0 ? name.substring(0, dot) : name
    }

    // Makes url the chart's region map; a file that gives no regions to draw (missing, of
    // another kind, damaged) leaves the chart as it was, and the status bar says why. False
    // when the chart keeps its map.
    function chooseMap(url) {
        url = String(url)
        if (url === "" || url === section.mapUrl)
            return false
        var problem = currentPreview.regionMapProblem(url)
        if (problem !== "") {
            Logger.showInfo(problem)
            return false
        }
        setValue("mapSource", url)
        return true
    }

    // GIS data: a polygon layer becomes the chart's region map (in the map sheet's system when
    // the chart lies on one) and its table, the regions' names with the values of one numeric
    // field. A layer with several numeric fields asks which. False when the file gives nothing.
    function chooseGisFile(url) {
        url = String(url)
        var fields = gis.layerFields(url)
        if (fields.error !== "") {
            Logger.showInfo(fields.error)
            return false
        }
        var numeric = fields.numeric
        if (numeric.length === 1)
            return importGis(url, numeric[0])
        // The picker opens under the region map's preview, on this page.
        if (section.panel && section.panel.page !== undefined)
            section.panel.page = "map"
        fieldPicker.open(url, numeric)
        return true
    }

    // The region map, the names and the field's values in one undo step.
    function importGis(url, field) {
        var result = gis.importLayer(url, field)
        if (result.error !== "") {
            Logger.showInfo(result.error)
            return false
        }
        if (!section.target)
            return false
        History.beginMacro("导入地理数据")
        History.modifyItemAttribute(section.target, "mapSource", result.mapUrl)
        History.modifyItemAttribute(section.target, "rows", result.rows)
        History.modifyItemAttribute(section.target, "cols", result.cols)
        History.modifyItemAttribute(section.target, "data", result.data)
        History.endMacro()
        return true
    }

    function isGisFile(url) {
        return gis.isGisFile(String(url))
    }

    // A file of the user's own: GIS data or a region map.
    function chooseFile(url) {
        return isGisFile(url) ? chooseGisFile(url) : chooseMap(url)
    }

    ZGisRegionSource {
        id: gis
    }

    Row {
        id: row
        spacing: 12

        // The region map: its preview opens the picker.
        Column {
            spacing: 2
            Rectangle {
                id: current
                objectName: "regionMapButton"
                width: 72
                height: 42
                color: "white"
                border.color: currentArea.containsMouse ? "#a70000" : "#a0a0a0"
                // Painted at twice the size and shown at half: the preview keeps a margin of
                // 20 pixels, which would leave a small tile almost no map.
                ZMapChartPreview {
                    id: currentPreview
                    x: 1
                    y: 1
                    width: (parent.width - 2) * 2
                    height: (parent.height - 2) * 2
                    scale: 0.5
                    transformOrigin: Item.TopLeft
                    source: section.mapUrl
                    palette: section.attributes ? section.attributes.palette : []
                    strokeColor: section.attributes ? section.attributes.strokeColor : "black"
                }
                MouseArea {
                    id: currentArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: picker.open()
                }
            }
            Text {
                objectName: "regionMapName"
                width: 72
                elide: Text.ElideRight
                font.pixelSize: 11
                text: section.mapName(section.mapUrl)
            }
        }

        // One row per measure: its name and the four kinds.
        Column {
            spacing: 2
            Flickable {
                objectName: "measures"
                width: measureList.width
                height: Math.min(section.columns.length, section.shownMeasures) * 18
                contentHeight: measureList.height
                clip: true
                interactive: section.columns.length > section.shownMeasures
                Column {
                    id: measureList
                    spacing: 2
                    Repeater {
                        model: section.columns.length
                        delegate: Row {
                            id: measure
                            readonly property int column: index
                            spacing: 2
                            Text {
                                width: 44
                                anchors.verticalCenter: parent.verticalCenter
                                elide: Text.ElideRight
                                font.pixelSize: 11
                                text: section.columns[measure.column]
                            }
                            Repeater {
                                model: section.kinds
                                delegate: Rectangle {
                                    readonly property bool chosen: section.kindOf(measure.column)
                                                               === modelData.kind

                                    objectName: "kind_" + measure.column + "_" + modelData.kind
                                    width: 18
                                    height: 16
                                    color: chosen ? section.chosenKindColor : "white"
                                    border.color: chosen ? section.chosenKindColor : "#a0a0a0"
                                    Text {
                                        anchors.centerIn: parent
                                        text: modelData.label
                                        font.pixelSize: 11
                                        color: parent.chosen ? "white" : "black"
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: section.chooseKind(measure.column, modelData.kind)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // Outlines and names.
        Column {
            spacing: 3
            Row {
                spacing: 2
                Text {
                    width: 28
                    anchors.verticalCenter: parent.verticalCenter
                    text: "轮廓"
                    font.pixelSize: 12
                }
                Repeater {
                    model: section.strokeSwatches
                    delegate: Rectangle {
                        readonly property bool chosen: !!section.attributes
                                                       && Qt.colorEqual(section.attributes.strokeColor,
                                                                        modelData)

                        objectName: "strokeColor_" + index
                        width: 16
                        height: 16
                        color: modelData
                        border.width: chosen ? 2 : 1
                        border.color: chosen ? "#2080d0" : "#808080"
                        MouseArea {
                            anchors.fill: parent
                            onClicked: section.setValue("strokeColor", modelData)
                        }
                    }
                }
            }
            Row {
                spacing: 4
                Text {
                    width: 28
                    anchors.verticalCenter: parent.verticalCenter
                    text: "线宽"
                    font.pixelSize: 12
                }
                ZIntInput {
                    objectName: "strokeWidth"
                    width: 36
                    height: 18
                    minimumValue: 0
                    maximumValue: 20
                    text: section.attributes ? String(section.attributes.strokeWidth) : ""
                    onUpdateValue: section.setValue("strokeWidth", Math.round(newValue))
                }
            }
            ZCheckBox {
                objectName: "showName"
                label: "区域名称"
                checked: !!section.attributes && section.attributes.showName === true
                onUpdateChecked: section.setValue("showName", newValue)
            }
        }
    }

    // The picker: a tile per region map and one for a file of the user's own.
    ZBubble {
        id: picker
        objectName: "regionMapPicker"

        property var maps: []

        parentItem: current
        popupByItem: current
        width: tiles.width + 16
        height: tiles.height + 16

        function open() {
            maps = section.regionMaps()
            show(0, current.height + 2)
        }

        Rectangle {
            anchors.fill: parent
            color: "white"
            border.color: "#969796"
        }

        Grid {
            id: tiles
            x: 8
            y: 8
            columns: 4
            spacing: 6
            Repeater {
                model: picker.maps
                delegate: Column {
                    spacing: 2
                    Rectangle {
                        objectName: "regionMap_" + index
                        width: 96
                        height: 72
                        color: "white"
                        border.width: modelData.url === section.mapUrl ? 2 : 1
                        border.color: modelData.url === section.mapUrl
                                      ? "#a70000" : (tileArea.containsMouse ? "#2080d0" : "#c0c0c0")
                        ZMapChartPreview {
                            x: 2
                            y: 2
                            width: (parent.width - 4) * 2
                            height: (parent.height - 4) * 2
                            scale: 0.5
                            transformOrigin: Item.TopLeft
                            source: modelData.url
                            palette: section.attributes ? section.attributes.palette : []
                            strokeColor: section.attributes ? section.attributes.strokeColor
                                                            : "black"
                        }
                        MouseArea {
                            id: tileArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: {
                                picker.dismissPopup()
                                section.chooseMap(modelData.url)
                            }
                        }
                    }
                    Text {
                        width: 96
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        text: modelData.name
                    }
                }
            }
            Rectangle {
                objectName: "regionMapFile"
                width: 96
                height: 72
                color: fileArea.containsMouse ? "#eeeeee" : "white"
                border.color: "#c0c0c0"
                Text {
                    anchors.centerIn: parent
                    text: "其他文件…"
                    font.pixelSize: 12
                }
                MouseArea {
                    id: fileArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        picker.dismissPopup()
                        fileLoader.active = true
                        fileLoader.item.open()
                        // The folder last chosen for geodata (the documents folder the first
                        // time), set once the system dialog is shown, which takes none before.
                        fileLoader.item.folder = Zekra.dialogFolderOf("geodata")
                    }
                }
            }
        }
    }

    // The numeric fields of a GIS file, one button each: the chosen one gives the values.
    ZBubble {
        id: fieldPicker
        objectName: "gisFieldPicker"

        property string url: ""
        property var fields: []

        parentItem: current
        popupByItem: current
        width: 156
        height: fieldList.height + 16

        function open(fileUrl, numeric) {
            url = fileUrl
            fields = numeric
            show(0, current.height + 2)
        }

        Rectangle {
            anchors.fill: parent
            color: "white"
            border.color: "#969796"
        }

        Column {
            id: fieldList
            x: 8
            y: 8
            spacing: 2
            Text {
                height: 18
                text: "选择数值字段"
                font.pixelSize: 12
            }
            Repeater {
                model: fieldPicker.fields
                delegate: Rectangle {
                    objectName: "gisField_" + index
                    width: 140
                    height: 20
                    color: fieldArea.containsMouse ? "#e6f0fa" : "white"
                    border.color: fieldArea.containsMouse ? "#2080d0" : "#c0c0c0"
                    Text {
                        x: 6
                        width: parent.width - 12
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        text: modelData
                    }
                    MouseArea {
                        id: fieldArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            fieldPicker.dismissPopup()
                            section.importGis(fieldPicker.url, modelData)
                        }
                    }
                }
            }
        }
    }

    // A file of the user's own: an SVG file of titled paths, a ".zmap" file, or GIS data.
    Loader {
        id: fileLoader
        active: false
        sourceComponent: FileDialog {
            title: "选择区域图"
            selectExisting: true
            nameFilters: ["区域图或地理数据 (*.svg *.zmap *.shp *.geojson *.json)",
                "区域图 (*.svg *.zmap)", "地理数据 (*.shp *.geojson *.json)"]
            onAccepted: {
                Zekra.rememberDialogFolder("geodata", fileUrl)
                section.chooseFile(String(fileUrl))
            }
        }
    }
}

import QtQuick 2.5
import Zekra 1.0
import "../../qml/KnownTemplates.js" as KnownTemplates

// Asks for the size, resolution and background of a new empty document and has the designer
// create it. The size starts as the one last accepted (1000 by 800 pixels at first) and is
// remembered as soon as it is edited. A preset sets size, resolution and unit at once; an edit
// by hand returns the presets to "User Defined" and keeps the rest.
// The resolution is the document's own and changes while the dialog is open, so that the size
// fields show the chosen unit at it; cancelling puts back the resolution found on opening. The
// unit is a display preference and stays as chosen.
ZFramedDialog {
    id: dialog

    readonly property string widthKey: "page_default_width_key"
    readonly property string heightKey: "page_default_height_key"
    // Background templates by index of the background list (only the first two are offered).
    readonly property var backgroundGuids: ["", KnownTemplates.colorBackground,
        KnownTemplates.gradientBackground, KnownTemplates.pictureBackground]

    // Size of the new page in pixels.
    property real pageWidth: Number(Zekra.keyValue(widthKey, 1000.0))
    property real pageHeight: Number(Zekra.keyValue(heightKey, 800.0))
    // Resolution shown, in pixels per inch (unit 0) or pixels per centimetre (unit 1).
    property real resolution: Document.dpi()
    property int resolutionUnit: 0
    property int backgroundIndex: 1
    // The preset groups and the parameters of the group chosen (index 0 of the presets list
    // is "User Defined").
    readonly property var presetGroups: Resource.documentSizeTemplate()
    property int presetIndex: 0
    property var presetNames: []
    property var presetParams: ({})
    property int presetItemIndex: 0
    // The resolution found on opening, put back on cancel.
    property real __openedDpi: Document.dpi()

    width: 560
    height: 400
    caption: qsTr("New Document")

    function presetModel() {
        var names = [qsTr("User Defined")]
        for (var i = 0; i < presetGroups.length; ++i)
            names.push(presetGroups[i].name)
        return names
    }

    // Chooses group i of the presets list (0: "User Defined") and applies its first preset.
    function selectPresetGroup(i) {
        presetIndex = i
        if (i <= 0 || i > presetGroups.length) {
            presetNames = []
            presetParams = ({})
            return
        }
        var group = presetGroups[i - 1]
        presetParams = group.itemsParams
        presetNames = group.itemsName
        selectPreset(0)
    }

    // Applies preset i of the chosen group: its resolution, unit and size.
    function selectPreset(i) {
        presetItemIndex = i
        if (presetIndex <= 0 || i < 0 || i >= presetNames.length)
            return
        var preset = presetParams[presetNames[i]]
        if (!preset)
            return
        resolutionUnit = 0
        resolution = preset.ppi
        Document.setDPI(preset.ppi)
        uiStyle.currentMeasurement = preset.measure
        pageWidth = zMath.getPixelSizeByMeasurement(preset.measure, preset.width)
        pageHeight = zMath.getPixelSizeByMeasurement(preset.measure, preset.height)
    }

    function setPageWidth(v) {
        selectPresetGroup(0)
        pageWidth = v
        Zekra.setKeyValue(widthKey, v)
    }

    function setPageHeight(v) {
        selectPresetGroup(0)
        pageHeight = v
        Zekra.setKeyValue(heightKey, v)
    }

    function setResolution(v) {
        selectPresetGroup(0)
        resolution = v
        Document.setDPI(resolutionUnit === 1 ? v * 2.54 : v)
    }

    function setResolutionUnit(unit) {
        if (unit === resolutionUnit)
            return
        resolution = unit === 1 ? resolution / 2.54 : resolution * 2.54
        resolutionUnit = unit
    }

    acceptStep: function () {
        dialog.close()
        widthInput.finishEdit()
        heightInput.finishEdit()
        resolutionInput.finishEdit()
        Zekra.setKeyValue(widthKey, pageWidth)
        Zekra.setKeyValue(heightKey, pageHeight)
        var guid = backgroundIndex >= 0 && backgroundIndex < backgroundGuids.length
                ? backgroundGuids[backgroundIndex] : ""
        Designer.delayCreate("", { background: guid,
                                   width: Number(Zekra.keyValue(widthKey, pageWidth)),
                                   height: Number(Zekra.keyValue(heightKey, pageHeight)) })
        dialog.okButtonClicked()
    }

    cancelStep: function () {
        dialog.close()
        Document.setDPI(__openedDpi)
        dialog.cancelButtonClicked()
    }

    Grid {
        x: 40
        y: 20
        columns: 2
        columnSpacing: 16
        rowSpacing: 14
        verticalItemAlignment: Grid.AlignVCenter

        ZText { text: qsTr("Presets:") }
        ZComboBox {
            objectName: "presetCombo"
            width: 250
            model: dialog.presetModel()
            currentIndex: dialog.presetIndex
            onActivated: dialog.selectPresetGroup(index)
        }

        ZText { text: qsTr("size:") }
        ZComboBox {
            objectName: "sizeCombo"
            width: 250
            enabled: dialog.presetIndex > 0
            opacity: enabled ? 1 : 0.3
            model: dialog.presetNames
            currentIndex: dialog.presetItemIndex
            onActivated: dialog.selectPreset(index)
        }

        ZText { text: qsTr("width:") }
        ZIntInput {
            id: widthInput
            objectName: "widthInput"
            width: 122 + 59
            text: String(dialog.pageWidth)
            minimumValue: 0
            maximumValue: Document.maxPixelWidth
            canSetMeasurement: true
            showMeasurementCombobox: true
            enableWheel: true
            onUpdateValue: dialog.setPageWidth(newValue)
        }

        ZText { text: qsTr("height:") }
        ZIntInput {
            id: heightInput
            objectName: "heightInput"
            width: 122 + 59
            text: String(dialog.pageHeight)
            minimumValue: 0
            maximumValue: Document.maxPixelHeight
            canSetMeasurement: true
            showMeasurementCombobox: true
            enableWheel: true
            onUpdateValue: dialog.setPageHeight(newValue)
        }

        ZText { text: qsTr("resolution ratio:") }
        Row {
            spacing: 3
            ZDoubleInput {
                id: resolutionInput
                objectName: "resolutionInput"
                width: 122
                text: String(dialog.resolution)
                minimumValue: 1
                maximumValue: 5000
                onUpdateValue: dialog.setResolution(newValue)
            }
            ZComboBox {
                objectName: "resolutionUnitCombo"
                width: 100
                model: [qsTr("pixel/inch"), qsTr("pixel/cm")]
                currentIndex: dialog.resolutionUnit
                onActivated: dialog.setResolutionUnit(index)
            }
        }

        ZText { text: qsTr("background:") }
        ZComboBox {
            objectName: "backgroundCombo"
            width: 122
            model: ["透明", "颜色填充"]
            currentIndex: dialog.backgroundIndex
            onActivated: dialog.backgroundIndex = index
        }
    }

    ZDialogButtonRow {
        onOkClicked: dialog.acceptStep()
        onCancelClicked: dialog.cancelStep()
    }
}

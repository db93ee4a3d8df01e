import QtQuick 2.5
import Zekra 1.0

// Changes the size of the page being designed, in absolute or relative terms, with an anchor
// that says which side of the old page stays in place. Width and height share one unit:
// pixels, inches, centimetres, millimetres, or percent of the page side on the same axis.
// The new size is kept at full precision and only the fields round it, so accepting without an
// edit gives back the page's own size and records nothing.
ZFramedDialog {
    id: dialog

    // The page size when the dialog opened, in pixels.
    property real pageWidth: 0
    property real pageHeight: 0
    // The new size in its unit (a change of the page side while "relative" is on).
    property real newWidth: 1000.0
    property real newHeight: 800.0
    property int widthUnit: 0
    property int heightUnit: 0
    property bool locked: true
    property bool relative: false
    // The side of the old page that stays in place: -1 left/top, 0 centre, 1 right/bottom.
    property int anchorH: 0
    property int anchorV: 0

    readonly property var unitTexts: ["像素", "英寸", "厘米", "毫米"]
    readonly property var unitDecimals: [0, 2, 2, 1]
    readonly property var unitModel: [qsTr("pixel"), qsTr("inch"), qsTr("cm"), qsTr("mm"),
        qsTr("precent")]

    width: 560
    height: 450
    caption: qsTr("Page Size")
    centreOnMainWindow: false

    // Pixels in one unit u, percent taken of side.
    function pixelsPerUnit(u, side) {
        if (u === 4)
            return side / 100
        return u >= 1 && u <= 3 ? zMath.getPixelSizeByMeasurement(u, 1) : 1
    }
    function toPixels(v, u, side) {
        return v * pixelsPerUnit(u, side)
    }
    function fromPixels(p, u, side) {
        var factor = pixelsPerUnit(u, side)
        return factor > 0 ? p / factor : 0
    }
    function maximumIn(u, maxPixels, side) {
        return fromPixels(maxPixels, u, side)
    }

    function open() {
        var page = Designer.designPage
        pageWidth = page ? page.width : 0
        pageHeight = page ? page.height : 0
        newWidth = pageWidth
        newHeight = pageHeight
        widthUnit = 0
        heightUnit = 0
        var unit = uiStyle.currentMeasurement
        if (unit >= 0 && unit <= 3)
            setUnit(unit)
        relative = false
        anchorH = 0
        anchorV = 0
        openFramed()
    }

    // Shows both sides in unit u; units 0 to 3 become the interface's unit too.
    function setUnit(u) {
        newWidth = fromPixels(toPixels(newWidth, widthUnit, pageWidth), u, pageWidth)
        newHeight = fromPixels(toPixels(newHeight, heightUnit, pageHeight), u, pageHeight)
        widthUnit = u
        heightUnit = u
        if (u >= 0 && u <= 3)
            uiStyle.currentMeasurement = u
    }

    function setNewWidth(v) {
        if (locked && newWidth !== 0)
            newHeight = newHeight * v / newWidth
        newWidth = v
    }

    function setNewHeight(v) {
        if (locked && newHeight !== 0)
            newWidth = newWidth * v / newHeight
        newHeight = v
    }

    // Relative values are changes of the page side: switching converts the values between the
    // two readings.
    function setRelative(on) {
        if (on === relative)
            return
        var sign = on ? -1 : 1
        newWidth = fromPixels(toPixels(newWidth, widthUnit, pageWidth) + sign * pageWidth,
                              widthUnit, pageWidth)
        newHeight = fromPixels(toPixels(newHeight, heightUnit, pageHeight) + sign * pageHeight,
                               heightUnit, pageHeight)
        relative = on
    }

    // The cell of the 3 x 3 grid under (x, y) of a grid of the given size.
    function chooseAnchor(x, y, size) {
        anchorH = x < size / 3 ? -1 : (x > size * 2 / 3 ? 1 : 0)
        anchorV = y < size / 3 ? -1 : (y > size * 2 / 3 ? 1 : 0)
    }

    acceptStep: function () {
        dialog.close()
        widthInput.finishEdit()
        heightInput.finishEdit()
        var page = Designer.designPage
        if (page) {
            var w = toPixels(newWidth, widthUnit, pageWidth) + (relative ? pageWidth : 0)
            var h = toPixels(newHeight, heightUnit, pageHeight) + (relative ? pageHeight : 0)
            // Conversions to a unit and back may leave a trace of rounding.
            if (Math.abs(w - page.width) > 1e-6 || Math.abs(h - page.height) > 1e-6)
                History.modifyDesignerPageSize(w, h, anchorH, anchorV)
        }
        dialog.okButtonClicked()
    }

    ZMeasurementTransform {
        id: currentWidth
        pixelSize: Designer.designPage ? Math.round(Designer.designPage.width) : 0
        measurement: uiStyle.currentMeasurement
    }
    ZMeasurementTransform {
        id: currentHeight
        pixelSize: Designer.designPage ? Math.round(Designer.designPage.height) : 0
        measurement: uiStyle.currentMeasurement
    }

    Column {
        x: 30
        y: 16
        spacing: 14

        ZText { text: qsTr("current size:"); font.bold: true }
        Row {
            x: 20
            spacing: 8
            property int unit: Math.max(0, Math.min(3, uiStyle.currentMeasurement))
            ZText { text: qsTr("width:") }
            ZText {
                objectName: "currentWidthText"
                text: currentWidth.value.toFixed(dialog.unitDecimals[parent.unit])
            }
            ZText { text: dialog.unitTexts[parent.unit] }
            Item { width: 20; height: 1 }
            ZText { text: qsTr("height:") }
            ZText {
                objectName: "currentHeightText"
                text: currentHeight.value.toFixed(dialog.unitDecimals[parent.unit])
            }
            ZText { text: dialog.unitTexts[parent.unit] }
        }

        ZText { text: qsTr("new size:"); font.bold: true }
        Row {
            x: 20
            spacing: 10
            Column {
                spacing: 12
                ZText { width: 50; height: 24; text: qsTr("width:") }
                ZText { width: 50; height: 24; text: qsTr("height:") }
            }
            Column {
                spacing: 12
                ZDoubleInput {
                    id: widthInput
                    objectName: "widthInput"
                    width: 100
                    text: String(dialog.newWidth)
                    fixedCount: dialog.widthUnit === 0 || dialog.widthUnit === 4 ? 0 : 2
                    maximumValue: dialog.maximumIn(dialog.widthUnit, Document.maxPixelWidth,
                                                   dialog.pageWidth)
                    minimumValue: dialog.relative ? -maximumValue : 0
                    onUpdateValue: dialog.setNewWidth(newValue)
                }
                ZDoubleInput {
                    id: heightInput
                    objectName: "heightInput"
                    width: 100
                    text: String(dialog.newHeight)
                    fixedCount: dialog.heightUnit === 0 || dialog.heightUnit === 4 ? 0 : 2
                    maximumValue: dialog.maximumIn(dialog.heightUnit, Document.maxPixelHeight,
                                                   dialog.pageHeight)
                    minimumValue: dialog.relative ? -maximumValue : 0
                    onUpdateValue: dialog.setNewHeight(newValue)
                }
            }
            Column {
                spacing: 12
                ZComboBox {
                    objectName: "widthUnitCombo"
                    width: 80
                    model: dialog.unitModel
                    currentIndex: dialog.widthUnit
                    onActivated: dialog.setUnit(index)
                }
                ZComboBox {
                    objectName: "heightUnitCombo"
                    width: 80
                    model: dialog.unitModel
                    currentIndex: dialog.heightUnit
                    onActivated: dialog.setUnit(index)
                }
            }
            ZLockButton {
                objectName: "lockButton"
                anchors.verticalCenter: parent.verticalCenter
                isLocked: dialog.locked
                onUpdateLocked: dialog.locked = newValue
            }
        }

        ZCheckBox {
            objectName: "relativeCheck"
            x: 20
            label: qsTr("relative")
            checked: dialog.relative
            onUpdateChecked: dialog.setRelative(newValue)
        }

        Row {
            x: 20
            spacing: 12
            ZText { text: qsTr("location:") }
            // The anchor grid: the marker sits in the cell of the side that stays in place.
            Rectangle {
                id: anchorGrid
                objectName: "anchorGrid"
                width: 70
                height: 70
                color: "transparent"
                Grid {
                    columns: 3
                    spacing: 2
                    Repeater {
                        model: 9
                        Rectangle {
                            width: 22
                            height: 22
                            color: "white"
                            border.color: "#a0a0a0"
                            Rectangle {
                                anchors.centerIn: parent
                                width: 10
                                height: 10
                                radius: 5
                                color: "#a70000"
                                visible: index % 3 - 1 === dialog.anchorH
                                         && Math.floor(index / 3) - 1 === dialog.anchorV
                            }
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: dialog.chooseAnchor(mouse.x, mouse.y, anchorGrid.width)
                }
            }
        }
    }

    Column {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 12
        ZDialogButton {
            objectName: "okButton"
            text: qsTr("Ok")
            onClicked: dialog.acceptStep()
        }
        ZSampleDialogButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            onClicked: dialog.cancelStep()
        }
    }
}

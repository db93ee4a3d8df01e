import QtQuick 2.5

// A label, a slider and a number field for one value. With labelIsInRow the three share one
// row; otherwise the label stands above the slider and the field. value is the owner's value;
// the slider and the field report through updateValue(newValue, editStartTime).
Item {
    id: root
    property string label: ""
    property var value: 0
    property real minimumValue: 0
    property real maximumValue: 100
    property bool showPercentLabel: false
    property bool canSetMeasurement: false
    property bool labelIsInRow: false
    signal updateValue(var newValue, var editStartTime)

    function finishEdit() {
        numberInput.finishEdit()
    }

    readonly property real __number: {
        var v = parseFloat(value)
        return isNaN(v) ? minimumValue : v
    }

    implicitWidth: 240
    implicitHeight: labelIsInRow ? 24 : labelText.implicitHeight + 4 + 24
    opacity: enabled ? 1 : 0.4

    Text {
        id: labelText
        anchors.left: parent.left
        y: root.labelIsInRow ? (24 - height) / 2 : 0
        width: root.labelIsInRow ? Math.max(implicitWidth, 20) : implicitWidth
        text: root.label
        color: "#333333"
        font.family: uiStyle.basicFontFamily
        font.pixelSize: uiStyle.basicFontSize
    }
    Item {
        id: controlRow
        anchors.left: parent.left
        anchors.leftMargin: root.labelIsInRow ? labelText.width + 6 : 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 24

        ZSlider {
            anchors.left: parent.left
            anchors.right: numberInput.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            minimumValue: root.minimumValue
            maximumValue: root.maximumValue
            stepSize: 1
            bindingValue: root.__number
            onUpdateValue: root.updateValue(newValue, editStartTime)
        }
        ZIntInput {
            id: numberInput
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 60
            height: 24
            text: root.value === undefined || root.value === null ? "" : String(root.value)
            minimumValue: root.minimumValue
            maximumValue: root.maximumValue
            showPercentLabel: root.showPercentLabel
            canSetMeasurement: root.canSetMeasurement
            onUpdateValue: root.updateValue(newValue, editStartTime)
        }
    }
}

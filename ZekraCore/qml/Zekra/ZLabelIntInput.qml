import QtQuick 2.5

// A label followed by a number field (ZIntInput). value is the owner's value; updateValue
// passes on what the field reports.
Item {
    id: root
    property string label: ""
    property var value: 0
    property real minimumValue: -2147483648
    property real maximumValue: 2147483647
    property bool showPercentLabel: false
    property bool canSetMeasurement: false
    property alias enableWheel: numberInput.enableWheel
    signal updateValue(var newValue, var editStartTime)

    function finishEdit() {
        numberInput.finishEdit()
    }

    implicitWidth: labelText.implicitWidth + 6 + 70
    implicitHeight: 24
    opacity: enabled ? 1 : 0.4

    Text {
        id: labelText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        color: "#333333"
        font.family: uiStyle.basicFontFamily
        font.pixelSize: uiStyle.basicFontSize
    }
    ZIntInput {
        id: numberInput
        anchors.left: labelText.right
        anchors.leftMargin: root.label === "" ? 0 : 6
        anchors.right: parent.right
        height: Math.min(parent.height, 24)
        anchors.verticalCenter: parent.verticalCenter
        text: root.value === undefined || root.value === null ? "" : String(root.value)
        minimumValue: root.minimumValue
        maximumValue: root.maximumValue
        showPercentLabel: root.showPercentLabel
        canSetMeasurement: root.canSetMeasurement
        onUpdateValue: root.updateValue(newValue, editStartTime)
    }
}

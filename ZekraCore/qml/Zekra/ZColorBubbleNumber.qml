import QtQuick 2.5
import Zekra 1.0

// A labelled number of the colour bubble. send(newValue, mergeId) passes on what the field
// reports, with -1 for a typed value; finished(mergeId) follows when a continuous edit of the
// field (a drag, a wheel turn, a held key) has ended.
Item {
    id: number
    property string label: ""
    property real value: 0
    property real minimumValue: 0
    property real maximumValue: 100
    signal send(real newValue, var mergeId)
    signal finished(var mergeId)

    // The start time of the field's edit in progress (false when none), and the last one.
    readonly property var runningEdit: input.__editStart
    property var __last: false

    width: 110
    height: 24

    onRunningEditChanged: {
        var last = __last
        __last = runningEdit
        if (runningEdit === false && last !== false)
            finished(last)
    }

    Text {
        id: caption
        width: 30
        anchors.verticalCenter: parent.verticalCenter
        text: number.label
        color: "#333333"
        font.family: uiStyle.basicFontFamily
        font.pixelSize: uiStyle.basicFontSize
    }
    ZIntInput {
        id: input
        anchors.left: caption.right
        anchors.right: parent.right
        height: parent.height
        text: String(Math.round(number.value))
        minimumValue: number.minimumValue
        maximumValue: number.maximumValue
        onUpdateValue: number.send(newValue, editStartTime === false ? -1 : editStartTime)
    }
}

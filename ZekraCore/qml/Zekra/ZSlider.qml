import QtQuick 2.5
import "ZEditTime.js" as ZEditTime

// A horizontal slider. bindingValue is the value its owner shows (bound by the owner, never
// written here); moving the handle reports values through updateValue(newValue, editStartTime),
// clamped to minimumValue..maximumValue and put on the stepSize grid. A press with its drag,
// a wheel turn (ended by a short pause) and a held arrow key are each one continuous edit: one
// start time (ZEditTime) for all the values it sends.
FocusScope {
    id: root
    property real minimumValue: 0
    property real maximumValue: 1
    property real stepSize: 0
    property real bindingValue: 0
    signal updateValue(var newValue, var editStartTime)

    implicitWidth: 120
    implicitHeight: 18
    opacity: enabled ? 1 : 0.4
    activeFocusOnTab: true

    // The value the handle shows: the owner's, or the last one sent while an edit runs.
    property real __value: bindingValue
    property var __editStart: false
    property bool __keyEdit: false

    function __fit(v) {
        var lo = Math.min(minimumValue, maximumValue)
        var hi = Math.max(minimumValue, maximumValue)
        if (stepSize > 0)
            v = minimumValue + Math.round((v - minimumValue) / stepSize) * stepSize
        v = Math.min(Math.max(v, lo), hi)
        // Rounding away the binary noise of the step arithmetic (0.1 * 3).
        return parseFloat(v.toPrecision(12))
    }
    function __beginEdit() {
        __editStart = ZEditTime.next()
    }
    function __endEdit() {
        __editStart = false
        __keyEdit = false
        __value = Qt.binding(function() { return root.bindingValue })
    }
    function __editTo(v) {
        v = __fit(v)
        var changed = v !== __value
        __value = v
        if (changed)
            root.updateValue(v, __editStart)
    }
    function __valueAt(x) {
        var span = groove.width
        if (span <= 0)
            return minimumValue
        var t = Math.min(Math.max((x - groove.x) / span, 0), 1)
        return minimumValue + t * (maximumValue - minimumValue)
    }
    function __step() {
        return stepSize > 0 ? stepSize : (maximumValue - minimumValue) / 100
    }

    Rectangle {
        id: groove
        x: handle.width / 2
        width: root.width - handle.width
        anchors.verticalCenter: parent.verticalCenter
        height: 3
        radius: 1.5
        color: "#c8c8c8"
        Rectangle {
            width: handle.x + handle.width / 2 - groove.x
            height: parent.height
            radius: parent.radius
            color: "#a70000"
        }
    }
    Rectangle {
        id: handle
        width: 10
        height: Math.min(root.height, 16)
        anchors.verticalCenter: parent.verticalCenter
        radius: 2
        x: {
            var range = root.maximumValue - root.minimumValue
            var t = range === 0 ? 0 : (root.__value - root.minimumValue) / range
            return Math.min(Math.max(t, 0), 1) * (root.width - width)
        }
        color: area.pressed ? "#d8d8d8" : "white"
        border.color: area.containsMouse || root.activeFocus ? "#a70000" : "#8a8a8a"
        border.width: 1
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        onPressed: {
            root.forceActiveFocus()
            root.__beginEdit()
            root.__editTo(root.__valueAt(mouse.x))
        }
        onPositionChanged: {
            if (pressed)
                root.__editTo(root.__valueAt(mouse.x))
        }
        onReleased: root.__endEdit()
        onCanceled: root.__endEdit()
        onWheel: {
            var notches = wheel.angleDelta.y / 120
            if (!root.enabled || notches === 0 || pressed) {
                wheel.accepted = notches !== 0 && pressed
                return
            }
            if (!wheelPause.running)
                root.__beginEdit()
            wheelPause.restart()
            root.__editTo(root.__value + (notches > 0 ? 1 : -1) * root.__step())
        }
    }
    Timer {
        id: wheelPause
        interval: 500
        onTriggered: {
            if (!area.pressed && !root.__keyEdit)
                root.__endEdit()
        }
    }
    Keys.onPressed: {
        var up = event.key === Qt.Key_Right || event.key === Qt.Key_Up
        var down = event.key === Qt.Key_Left || event.key === Qt.Key_Down
        if (!up && !down)
            return
        event.accepted = true
        if (area.pressed)
            return
        if (!event.isAutoRepeat || !root.__keyEdit) {
            wheelPause.stop()
            root.__beginEdit()
            root.__keyEdit = true
        }
        root.__editTo(root.__value + (up ? 1 : -1) * root.__step())
    }
    Keys.onReleased: {
        var arrow = event.key === Qt.Key_Right || event.key === Qt.Key_Up
                || event.key === Qt.Key_Left || event.key === Qt.Key_Down
        if (arrow && !event.isAutoRepeat && root.__keyEdit) {
            event.accepted = true
            root.__endEdit()
        }
    }
}

import QtQuick 2.9
import QtQuick.Window 2.2
import Zekra 1.0
import "ZEditTime.js" as ZEditTime

// A number field. text is the value its owner shows (bound by the owner, never written here);
// a new value is reported through updateValue(newValue, editStartTime), clamped to
// minimumValue..maximumValue and rounded to whole numbers (ZDoubleInput: to fixedCount
// decimals).
//
// How a value changes, and the edit start time it is sent with:
// - a horizontal drag on the field while it is not being typed in (a click without a drag
//   starts typing), a wheel turn over it (enableWheel) and a held up or down arrow key are
//   continuous edits: each takes one start time when it begins (ZEditTime) and sends every
//   value it passes with that time, so the receiver merges the edit into one undo step; the
//   next edit gets a new time;
// - a typed value is sent when typing ends (Enter, or the focus leaving) with false; Escape
//   restores the shown value.
// Undo and redo keys act on the document, never on the field's text alone: undo first puts
// back a typed value the owner does not hold; otherwise both step the undo history (not from
// a modal dialog), after which the field shows its owner's value.
// With canSetMeasurement the value is in pixels and is shown, dragged and typed in the unit
// uiStyle.currentMeasurement names (showMeasurementCombobox adds the unit chooser).
FocusScope {
    id: root
    property string text: ""
    property real minimumValue: -2147483648
    property real maximumValue: 2147483647
    property bool showPercentLabel: false
    property bool showBorder: true
    property bool showUnderLine: false
    property bool canSetMeasurement: false
    property bool showMeasurementCombobox: false
    property bool enableWheel: true
    // Decimals of the values sent (0: whole numbers).
    property int decimals: 0
    // After a typed value is sent, the field shows the owner's text again: a value the owner
    // refused (its text unchanged) gives way to the value kept. Off, the field keeps the
    // typed value (fields whose text is not the value, such as a percentage of the size).
    property bool showsOwnerValue: false
    signal updateValue(var newValue, var editStartTime)

    // Ends typing: sends a typed value and gives up the keyboard focus.
    function finishEdit() {
        __commitTyped()
        if (field.activeFocus)
            field.focus = false
    }

    implicitWidth: 60
    implicitHeight: 24
    opacity: enabled ? 1 : 0.4

    // The unit shown (0 pixels unless measurement units are allowed) and how many of its units
    // make one pixel at the document's resolution.
    readonly property int __unit: canSetMeasurement && uiStyle.currentMeasurement >= 0
                                  && uiStyle.currentMeasurement <= 3
                                  ? uiStyle.currentMeasurement : 0
    readonly property real __unitsPerPixel: __unit === 0 || !(unitTransform.value > 0)
                                            ? 1 : unitTransform.value
    readonly property int __shownDecimals: __unit === 0 ? decimals : [0, 2, 2, 1][__unit]
    // Change of the shown value per arrow key, wheel notch or pixel of a drag.
    readonly property real __step: Math.pow(10, -__shownDecimals)
    property bool __typed: false
    property bool __dragging: false
    property real __pressX: 0
    property real __dragStartValue: 0
    // The continuous edit in progress: its start time (false when none) and last value sent.
    property var __editStart: false
    property real __editValue: 0
    property bool __keyEdit: false

    function __round(v) {
        var scale = Math.pow(10, Math.max(0, decimals))
        return Math.round(v * scale) / scale
    }
    function __clamp(v) {
        return __round(Math.min(Math.max(v, minimumValue), maximumValue))
    }
    function __shown(v) {
        return (v * __unitsPerPixel).toFixed(__shownDecimals)
    }
    // The value the field shows now, in the value's own unit (pixels when measured).
    function __shownValue() {
        var v = parseFloat(field.text)
        if (isNaN(v))
            v = parseFloat(root.text)
        else
            v = v / __unitsPerPixel
        return isNaN(v) ? __clamp(0) : __clamp(v)
    }
    function __showOwnerValue() {
        var v = parseFloat(root.text)
        field.text = isNaN(v) ? root.text : __shown(v)
    }
    function __beginEdit() {
        __commitTyped()
        __editStart = ZEditTime.next()
        __editValue = __shownValue()
    }
    function __endEdit() {
        __editStart = false
        __keyEdit = false
    }
    // Moves the edit in progress to v (in the value's unit) and sends it when it changed.
    function __editTo(v) {
        v = __clamp(v)
        field.text = __shown(v)
        if (v === __editValue)
            return
        __editValue = v
        root.updateValue(v, __editStart)
    }
    function __stepBy(steps) {
        if (__editStart === false)
            __beginEdit()
        __editTo(__editValue + steps * __step / __unitsPerPixel)
    }
    function __commitTyped() {
        if (!__typed)
            return
        __typed = false
        var v = parseFloat(field.text)
        if (isNaN(v)) {
            __showOwnerValue()
            return
        }
        v = __clamp(v / __unitsPerPixel)
        field.text = __shown(v)
        root.updateValue(v, false)
        // The owner's value: the one typed once taken, the one kept when the owner refused it.
        if (showsOwnerValue)
            __showOwnerValue()
    }

    // Undo and redo keys never change the field's text alone, which would leave it showing
    // what the document does not hold: a typed value the owner lacks is put back (undo) or kept
    // (redo); otherwise the document's history steps and the field shows the owner's value
    // after it. In a modal window (a dialog, whose fields are no part of the document until
    // it is accepted) the history is left alone. True when event was such a key (it is then
    // accepted).
    // Redo is also Ctrl+Y, the program's redo key, which not every platform counts as redo.
    function __isRedoKey(event) {
        return event.matches(StandardKey.Redo)
                || (event.key === Qt.Key_Z
                    && event.modifiers === (Qt.ControlModifier | Qt.ShiftModifier))
                || (event.key === Qt.Key_Y && event.modifiers === Qt.ControlModifier)
    }
    function __undoKey(event) {
        var undo = event.matches(StandardKey.Undo)
        var redo = __isRedoKey(event)
        if (!undo && !redo)
            return false
        event.accepted = true
        if (__typed) {
            if (undo) {
                __typed = false
                __showOwnerValue()
                field.selectAll()
            }
            return true
        }
        if (__editStart !== false)
            __endEdit()
        var window = root.Window.window
        if (window && window.modality !== Qt.NonModal)
            return true
        if (undo && History.canUndo)
            History.undo()
        else if (redo && History.canRedo)
            History.redo()
        __showOwnerValue()
        return true
    }

    onTextChanged: if (!__typed) __showOwnerValue()
    // A change of the unit or of the document's resolution shows the value anew.
    QtObject {
        property real unitsPerPixel: root.__unitsPerPixel
        property int shownDecimals: root.__shownDecimals
        onUnitsPerPixelChanged: if (!root.__typed) root.__showOwnerValue()
        onShownDecimalsChanged: if (!root.__typed) root.__showOwnerValue()
    }
    Component.onCompleted: __showOwnerValue()

    ZMeasurementTransform {
        id: unitTransform
        pixelSize: 1
        measurement: root.__unit
    }
    ZInputFocusTracker {
        input: root
        active: field.activeFocus
    }

    Rectangle {
        id: frame
        anchors.left: parent.left
        anchors.right: unitChooser.visible ? unitChooser.left : parent.right
        anchors.rightMargin: unitChooser.visible ? 3 : 0
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        color: root.showBorder ? "white" : "transparent"
        border.color: field.activeFocus ? "#a70000" : "#a0a0a0"
        border.width: root.showBorder ? 1 : 0

        TextInput {
            id: field
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.right: percentLabel.visible ? percentLabel.left : parent.right
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            selectByMouse: true
            color: "#333333"
            selectionColor: "#a70000"
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
            validator: RegExpValidator {
                regExp: root.__shownDecimals > 0 ? /-?[0-9]*\.?[0-9]*/ : /-?[0-9]*/
            }
            onTextEdited: root.__typed = true
            onEditingFinished: root.__commitTyped()
            onActiveFocusChanged: {
                if (activeFocus)
                    selectAll()
                else
                    root.__commitTyped()
            }
            // The field takes the undo and redo keys before the window's shortcuts do.
            Keys.onShortcutOverride: {
                if (event.matches(StandardKey.Undo) || root.__isRedoKey(event))
                    event.accepted = true
            }
            Keys.onPressed: {
                if (root.__undoKey(event))
                    return
                if (event.key !== Qt.Key_Up && event.key !== Qt.Key_Down) {
                    if (event.key === Qt.Key_Escape && root.__typed) {
                        root.__typed = false
                        root.__showOwnerValue()
                        event.accepted = true
                    }
                    return
                }
                event.accepted = true
                // A new press starts a new edit; the presses a held key repeats continue it.
                if (!event.isAutoRepeat || !root.__keyEdit) {
                    root.__beginEdit()
                    root.__keyEdit = true
                }
                root.__stepBy(event.key === Qt.Key_Up ? 1 : -1)
            }
            Keys.onReleased: {
                if ((event.key === Qt.Key_Up || event.key === Qt.Key_Down) && !event.isAutoRepeat) {
                    event.accepted = true
                    if (root.__keyEdit)
                        root.__endEdit()
                }
            }
        }
        Text {
            id: percentLabel
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showPercentLabel
            text: "%"
            color: "#606060"
            font: field.font
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: "#909090"
            visible: root.showUnderLine
        }

        // Drags change the value while the field is not being typed in; a click starts typing.
        MouseArea {
            id: dragArea
            anchors.fill: parent
            enabled: !field.activeFocus
            preventStealing: true
            cursorShape: root.__dragging ? Qt.SizeHorCursor : Qt.IBeamCursor
            onPressed: {
                root.__pressX = mouse.x
                root.__dragging = false
            }
            onPositionChanged: {
                if (!root.__dragging) {
                    if (Math.abs(mouse.x - root.__pressX) < 3)
                        return
                    root.__dragging = true
                    root.__pressX = mouse.x
                    root.__beginEdit()
                    root.__dragStartValue = root.__editValue
                }
                root.__editTo(root.__dragStartValue
                              + (mouse.x - root.__pressX) * root.__step / root.__unitsPerPixel)
            }
            onReleased: {
                if (root.__dragging) {
                    root.__dragging = false
                    root.__endEdit()
                    return
                }
                field.forceActiveFocus()
                field.deselect()
                field.cursorPosition = field.positionAt(mouse.x - field.x)
            }
            onCanceled: {
                if (root.__dragging) {
                    root.__dragging = false
                    root.__endEdit()
                }
            }
        }
    }

    ZComboBox {
        id: unitChooser
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 56
        visible: root.canSetMeasurement && root.showMeasurementCombobox
        model: [qsTr("pixel"), qsTr("inch"), qsTr("cm"), qsTr("mm")]
        currentIndex: root.__unit
        onActivated: uiStyle.currentMeasurement = index
    }

    // Wheel turns over the field; one turn is one edit, ended by a short pause.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: {
            var notches = wheel.angleDelta.y / 120
            if (!root.enableWheel || !root.enabled || notches === 0) {
                wheel.accepted = false
                return
            }
            if (root.__keyEdit || root.__dragging)
                return
            if (!wheelPause.running)
                root.__beginEdit()
            wheelPause.restart()
            root.__stepBy(notches > 0 ? Math.max(1, Math.round(notches))
                                      : Math.min(-1, Math.round(notches)))
        }
    }
    Timer {
        id: wheelPause
        interval: 500
        onTriggered: {
            if (!root.__keyEdit && !root.__dragging)
                root.__endEdit()
        }
    }
}

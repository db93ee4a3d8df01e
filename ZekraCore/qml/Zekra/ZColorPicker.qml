import QtQuick 2.5
import Zekra 1.0

// A colour swatch that opens a colour bubble (ZColorBubble) under itself. color shows what the
// owner binds; a colour chosen in the bubble is reported through updateColor and changes
// nothing itself. The colours of a continuous edit (a drag in the colour field or on a bar)
// are sent with merge set and one merge id, followed by editFinished(mergeId) when the drag
// ends; a single choice (a palette click, a typed value, the eyedropper) is sent without merge
// and with the merge id -1.
Item {
    id: picker

    property color color: "white"
    // Whether the bubble offers the alpha channel.
    property bool showAlpha: false
    // Whether the swatch has a border.
    property bool showBorder: true
    // Distance of the bubble's arrow tip from the bubble's left edge; below 0: under the
    // middle of the swatch.
    property real arrowOffset: -1
    // Horizontal offset of the bubble from the swatch's left edge.
    property real showOffset: 0
    // The colour bubble, made on the first popup (a list of pickers makes no bubbles).
    readonly property Item bubble: __bubble
    property Item __bubble: null

    signal updateColor(color newColor, bool merge, var mergeId)
    signal editFinished(var mergeId)

    implicitWidth: 80
    implicitHeight: 25

    function popup() {
        if (!__bubble)
            __bubble = bubbleComponent.createObject(picker)
        if (!__bubble)
            return
        __bubble.popup()
    }

    ZChequerboard {
        anchors.fill: parent
        visible: picker.color.a < 1
    }
    Rectangle {
        objectName: "swatch"
        anchors.fill: parent
        color: picker.color
        border.width: picker.showBorder ? 1 : 0
        border.color: area.containsMouse ? "black" : "#898989"
    }

    ZButtonArea {
        id: area
        anchors.fill: parent
        onClicked: picker.popup()
    }

    Component {
        id: bubbleComponent
        ZColorBubble {
            parentItem: picker
            popupByItem: picker
            showType: 1
            currentColor: picker.color
            showAlpha: picker.showAlpha
            offsetX: picker.showOffset
            arrowOffset: picker.arrowOffset
            onColorChanged: picker.updateColor(newColor, merge, mergeId)
            onEditFinished: picker.editFinished(mergeId)
        }
    }
}

// A small button with a down arrow that opens a bubble: the ZBubble file dropDownMenuURL, created
// on the first click and kept, shown at (dropDownMenuStartX, dropDownMenuStartY) of the button
// and bubbleWidth wide (its own width when 0). A click while the bubble is open closes it.
import QtQuick 2.5

Item {
    id: button

    property url dropDownMenuURL
    property real dropDownMenuStartX: 0
    property real dropDownMenuStartY: height
    property real bubbleWidth: 0
    readonly property Item bubble: __bubble

    signal clicked()

    property Item __bubble: null

    implicitWidth: 20
    implicitHeight: 20
    opacity: enabled ? 1 : 0.4

    onDropDownMenuURLChanged: {
        if (__bubble) {
            __bubble.dismissPopup()
            __bubble.destroy()
            __bubble = null
        }
    }

    function popup() {
        if (!__bubble) {
            var component = Qt.createComponent(dropDownMenuURL)
            if (component.status !== Component.Ready) {
                console.warn("Cannot load the drop-down " + dropDownMenuURL + ": "
                             + component.errorString())
                return
            }
            __bubble = component.createObject(button)
            if (!__bubble) {
                console.warn("Cannot create the drop-down " + dropDownMenuURL + ": "
                             + component.errorString())
                return
            }
        }
        if (bubbleWidth > 0)
            __bubble.width = bubbleWidth
        __bubble.parentItem = button
        __bubble.popupByItem = area
        __bubble.show(dropDownMenuStartX, dropDownMenuStartY)
    }

    Rectangle {
        anchors.fill: parent
        color: area.pressed ? "#cccccc" : "#e8e8e8"
        visible: area.pressed || area.containsMouse
    }
    // A down arrow: the lower half of a square turned by 45 degrees.
    Item {
        anchors.centerIn: parent
        width: 10
        height: 5
        clip: true

        Rectangle {
            x: (parent.width - width) / 2
            y: -height / 2
            width: parent.width / Math.SQRT2
            height: width
            rotation: 45
            antialiasing: true
            color: "#555555"
        }
    }
    ZButtonArea {
        id: area
        anchors.fill: parent
        onClicked: {
            button.clicked()
            button.popup()
        }
    }
}

import QtQuick 2.5
import Zekra 1.0

// The effect picker bubble: the effect packages of the resource library.
ZTopArrowBubble {
    id: bubble

    width: 270
    height: 630 + arrowHeight

    ZCategorizePicker {
        objectName: "effectPicker"
        anchors.fill: parent
        anchors.margins: 1
        listviewModel: Resource.effectCategorize
        categorizeType: "Effect"
        bubble: bubble
    }
}

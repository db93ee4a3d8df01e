import QtQuick 2.5
import Zekra 1.0

// The frame picker bubble: the photo frame packages of the resource library.
ZTopArrowBubble {
    id: bubble

    width: 270
    height: 630 + arrowHeight

    ZCategorizePicker {
        objectName: "framePicker"
        anchors.fill: parent
        anchors.margins: 1
        listviewModel: Resource.photoFrameCategorize
        categorizeType: "Frame"
        bubble: bubble
    }
}

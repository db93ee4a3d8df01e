import QtQuick 2.5
import Zekra 1.0

// The effect options bubble: the edit symbol's effect list.
ZTopArrowBubble {
    id: bubble

    width: 270
    height: 630 + arrowHeight

    ZEffectEditor {
        objectName: "effectEditor"
        anchors.fill: parent
        anchors.margins: 1
    }
}

// The plain colour background, the one every new stage gets. The stage sizes it to itself.
import QtQuick 2.5
import Zekra 1.0

ZBackground {
    id: background

    Rectangle {
        anchors.fill: parent
        color: attr.color
    }

    ZAttribute {
        id: attr
        property color color: "#ffffff"
    }
}

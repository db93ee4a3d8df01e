import QtQuick 2.5

// A picture button. icon is the base of three pictures: base + ".png" normally, base +
// "Hover.png" under the mouse and base + "Press.png" while pressed; a missing hover or press
// picture leaves the normal one showing. A base given as a resource path (":/...") is read
// from the resources.
Item {
    id: root
    property string icon: ""
    property real size: 24
    property string tooltip: ""
    signal clicked()

    width: size
    height: size
    opacity: enabled ? 1 : 0.4

    function __pictureUrl(suffix) {
        if (icon === "")
            return ""
        var base = icon.indexOf(":/") === 0 ? "qrc" + icon : icon
        return base + suffix
    }

    Image {
        id: normalPicture
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        source: root.__pictureUrl(".png")
        visible: !statePicture.visible
    }
    Image {
        id: statePicture
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        source: area.pressed ? root.__pictureUrl("Press.png")
                             : area.containsMouse ? root.__pictureUrl("Hover.png") : ""
        visible: source != "" && status === Image.Ready
    }
    ZButtonArea {
        id: area
        anchors.fill: parent
        tooltip: root.tooltip
        onClicked: root.clicked()
    }
}

import QtQuick 2.5
import Zekra 1.0
import "../../qml/KnownTemplates.js" as KnownTemplates

// The page background's thumbnail: the chequerboard under a scaled live view of the
// background (nothing over the chequerboard for the transparent background). A click asks for
// the background picker.
Rectangle {
    id: thumbnail

    property var background: null

    signal clicked()

    width: 60
    height: 60
    color: "white"
    border.width: 1
    border.color: thumbnailArea.containsMouse ? "black" : "#898989"

    Image {
        anchors.fill: parent
        anchors.margins: 1
        source: "qrc:/images/transparent.png"
        fillMode: Image.Tile
    }

    ShaderEffectSource {
        objectName: "backgroundView"
        readonly property real fit: thumbnail.background && thumbnail.background.width > 0
                                    && thumbnail.background.height > 0
                                    ? Math.min(60 / thumbnail.background.width,
                                               60 / thumbnail.background.height) : 0
        visible: fit > 0
                 && thumbnail.background.templateGuid !== KnownTemplates.transparentBackground
        sourceItem: visible ? thumbnail.background : null
        width: visible ? thumbnail.background.width * fit : 0
        height: visible ? thumbnail.background.height * fit : 0
        // The view is drawn at its shown size, not at the page's.
        textureSize: Qt.size(Math.max(1, Math.ceil(width)), Math.max(1, Math.ceil(height)))
        anchors.centerIn: parent
    }

    MouseArea {
        id: thumbnailArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: thumbnail.clicked()
    }
}

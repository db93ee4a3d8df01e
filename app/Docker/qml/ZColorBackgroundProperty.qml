import QtQuick 2.5
import Zekra 1.0

// The colour properties of the page background: the title and a swatch with the plain colour,
// the chequerboard without a background object, or nothing for other kinds.
Column {
    id: colorProperty

    readonly property var background: Designer.designPage && Designer.designPage.background
                                      ? Designer.designPage.background : null
    readonly property bool isPlainColor: !!background
                                         && background.templateGuid === "EA843419-44BB-4DF5-8E4F-BE53AE99D1A4"

    spacing: 8

    ZText {
        text: "颜色"
        font.bold: true
    }

    Rectangle {
        objectName: "colorSwatch"
        width: 120
        height: 26
        border.width: 1
        border.color: swatchArea.containsMouse ? "black" : "#898989"
        color: colorProperty.isPlainColor && colorProperty.background.attributeObject
               ? colorProperty.background.attributeObject.color : "transparent"

        Image {
            anchors.fill: parent
            anchors.margins: 1
            visible: !colorProperty.background
            source: "qrc:/images/transparent.png"
            fillMode: Image.Tile
        }
        MouseArea {
            id: swatchArea
            anchors.fill: parent
            hoverEnabled: true
        }
    }
}

import QtQuick 2.5
import Zekra 1.0

// The picture properties of the page background: the picture it shows.
Flickable {
    id: imageProperty

    readonly property var background: Designer.designPage && Designer.designPage.background
                                      ? Designer.designPage.background : null
    readonly property var attributes: background ? background.attributeObject : null

    contentWidth: pictureColumn.width
    flickableDirection: Flickable.HorizontalFlick
    clip: true

    Column {
        id: pictureColumn
        objectName: "pictureColumn"
        spacing: 8

        ZText {
            text: "图片"
            font.bold: true
        }
        ZText {
            objectName: "pictureSource"
            width: 240
            text: imageProperty.attributes && imageProperty.attributes.pagePictureSource
                  ? imageProperty.attributes.pagePictureSource.toString() : ""
        }
    }
}

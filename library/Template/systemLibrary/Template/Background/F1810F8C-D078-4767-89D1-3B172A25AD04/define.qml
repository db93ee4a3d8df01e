// The picture background. Its attributes:
//   pagePictureSource   the picture
//   fillStyle           "Fill" (cover the page, cropping), "Suit" (fit inside the page),
//                       "Stretch", "Tile" or "Center" (natural size, centred)
//   enableColorOverlay, overlayColor   a colour laid over the picture (its alpha counts)
//   enableBlur, blurLength             blur of the picture, x and y lengths in pixels
//   enableBlurLock                     x and y blur move together; set through
//                                      changeLockState(locked)
import QtQuick 2.5
import QtGraphicalEffects 1.0
import Zekra 1.0

ZBackground {
    id: background

    Item {
        id: content
        anchors.fill: parent
        clip: true

        Image {
            id: picture
            anchors.fill: parent
            source: attr.pagePictureSource
            asynchronous: false
            cache: false
            visible: !attr.enableBlur
            smooth: true
            fillMode: {
                switch (attr.fillStyle) {
                case "Suit":
                    return Image.PreserveAspectFit
                case "Stretch":
                    return Image.Stretch
                case "Tile":
                    return Image.Tile
                case "Center":
                    return Image.Pad
                default:
                    return Image.PreserveAspectCrop
                }
            }
        }

        // The blur runs in two passes: along x, then along y.
        DirectionalBlur {
            id: blurX
            anchors.fill: parent
            visible: false
            source: picture
            angle: 0
            length: Math.max(0, attr.blurLength.x)
            samples: 24
        }
        DirectionalBlur {
            anchors.fill: parent
            visible: attr.enableBlur
            source: blurX
            angle: 90
            length: Math.max(0, attr.blurLength.y)
            samples: 24
        }

        Rectangle {
            anchors.fill: parent
            visible: attr.enableColorOverlay
            color: attr.overlayColor
        }
    }

    ZAttribute {
        id: attr
        property url pagePictureSource
        property string fillStyle: "Fill"
        property bool enableColorOverlay: false
        property color overlayColor: "#80ffffff"
        property bool enableBlur: false
        property point blurLength: Qt.point(10, 10)
        property bool enableBlurLock: true

        // Locking makes the y blur follow the x blur.
        function changeLockState(locked) {
            enableBlurLock = locked
            if (locked)
                blurLength = Qt.point(blurLength.x, blurLength.x)
        }
    }
}

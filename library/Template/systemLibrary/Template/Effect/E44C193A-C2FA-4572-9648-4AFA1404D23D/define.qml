// Outer glow: a soft halo around the element beneath. Its attributes:
//   color     the glow's colour
//   opacity   the glow's opacity, 0 to 1
//   size      how far the glow reaches out, in pixels
//   spread    how far the glow's solid part reaches into its soft edge, 0 to 1
// The effect's box takes the glow in.
import QtQuick 2.5
import QtGraphicalEffects 1.0
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect

    readonly property real size: Math.max(0, attr.size)

    // The element together with its glow.
    Item {
        x: effect.area.x - effect.size
        y: effect.area.y - effect.size
        width: effect.area.width + 2 * effect.size
        height: effect.area.height + 2 * effect.size
    }

    // The source's picture as an item of the source's size, which the filters below take as
    // their source (they read an item's size, and the texture item has none).
    ShaderEffect {
        id: sourcePicture
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        visible: false
        property variant source: effect.sourceTexture
    }

    Glow {
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        source: sourcePicture
        transparentBorder: true
        radius: effect.size
        samples: Math.min(65, 2 * Math.ceil(effect.size) + 1)
        spread: Math.max(0, Math.min(1, attr.spread))
        color: Qt.rgba(attr.color.r, attr.color.g, attr.color.b,
                       Math.max(0, Math.min(1, attr.opacity)))
    }

    ZAttribute {
        id: attr
        property color color: "#ffa800"
        property real opacity: 1
        property real size: 18
        property real spread: 0.5
    }
}

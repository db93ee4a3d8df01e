// Drop shadow: a soft shadow of the element beneath, offset behind it. Its attributes:
//   color              the shadow's colour
//   opacity            the shadow's opacity, 0 to 1
//   offsetX, offsetY   where the shadow lies, in pixels from the element
//   blur               the softness of the shadow's edge, in pixels
//   spread             how far the shadow's solid part reaches into the soft edge, 0 to 1
// The effect's box takes the shadow in, so the symbol is selected and grabbed with it.
import QtQuick 2.5
import QtGraphicalEffects 1.0
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect

    readonly property real blur: Math.max(0, attr.blur)

    // The element together with its shadow.
    Item {
        x: effect.area.x + Math.min(0, attr.offsetX) - effect.blur
        y: effect.area.y + Math.min(0, attr.offsetY) - effect.blur
        width: effect.area.width + Math.abs(attr.offsetX) + 2 * effect.blur
        height: effect.area.height + Math.abs(attr.offsetY) + 2 * effect.blur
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

    DropShadow {
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        source: sourcePicture
        transparentBorder: true
        horizontalOffset: attr.offsetX
        verticalOffset: attr.offsetY
        radius: effect.blur
        samples: Math.min(65, 2 * Math.ceil(effect.blur) + 1)
        spread: Math.max(0, Math.min(1, attr.spread))
        color: Qt.rgba(attr.color.r, attr.color.g, attr.color.b,
                       Math.max(0, Math.min(1, attr.opacity)))
    }

    ZAttribute {
        id: attr
        property color color: "#000000"
        property real opacity: 0.5
        property real offsetX: 8
        property real offsetY: 8
        property real blur: 8
        property real spread: 0
    }
}

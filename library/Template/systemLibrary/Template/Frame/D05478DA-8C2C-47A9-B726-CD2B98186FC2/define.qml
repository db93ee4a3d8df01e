// The photo frame: a border picture drawn around the framed visual, and an optional clipping
// mask over the visual. Its attributes:
//   frame                 the border picture
//   borderLeft, borderRight, borderTop, borderBottom
//                         widths in pixels of the picture's border parts; the middle part is
//                         not drawn
//   borderScale           the border is drawn at its widths divided by this (1: as is)
//   tileMode              how the edges fill their length: 0 stretched, 1 repeated, 2 as
//                         stamps (repeated whole), -1 the whole picture centred on the visual
//   hue, saturation, lightness   colour adjustment of the picture, each -1 to 1
//   colour                true: the picture is coloured in the adjustment's hue; false: its
//                         colours are shifted
//   opacity               opacity of the picture
//   sourceOrderUp         true: the visual lies over the picture; false: under it
//   maskFrame             a picture whose brightness (and alpha) clips the visual
import QtQuick 2.5
import QtGraphicalEffects 1.0
import Zekra 1.0

ZSymbolFrame {
    id: frame
    frameType: ZSymbolFrame.FT_PhotoFrame
    isValidFrame: true

    // The border scale a new frame starts with.
    function getDefaultBorderScale() {
        return 1
    }

    readonly property real drawScale: attr.borderScale > 0 ? attr.borderScale : 1
    // The framed visual's box in the frame's coordinates.
    readonly property rect inner: source ? source.bbx : Qt.rect(0, 0, 0, 0)
    readonly property bool centred: attr.tileMode === -1
    readonly property real leftWidth: centred ? 0 : attr.borderLeft / drawScale
    readonly property real rightWidth: centred ? 0 : attr.borderRight / drawScale
    readonly property real topWidth: centred ? 0 : attr.borderTop / drawScale
    readonly property real bottomWidth: centred ? 0 : attr.borderBottom / drawScale
    readonly property real pictureWidth: picture.status === Image.Ready
                                         ? picture.sourceSize.width / drawScale : 0
    readonly property real pictureHeight: picture.status === Image.Ready
                                          ? picture.sourceSize.height / drawScale : 0

    // The frame's box: the visual with the border around it (a centred picture may stand
    // out further). The symbol's box is taken from this item.
    Item {
        id: outline
        x: centred ? Math.min(inner.x, inner.x + (inner.width - pictureWidth) / 2)
                   : inner.x - leftWidth
        y: centred ? Math.min(inner.y, inner.y + (inner.height - pictureHeight) / 2)
                   : inner.y - topWidth
        width: centred ? Math.max(inner.width, pictureWidth)
                       : inner.width + leftWidth + rightWidth
        height: centred ? Math.max(inner.height, pictureHeight)
                        : inner.height + topWidth + bottomWidth
        z: attr.sourceOrderUp ? -1 : 1
        opacity: attr.opacity

        Item {
            id: adjusted
            anchors.fill: parent
            layer.enabled: attr.hue !== 0 || attr.saturation !== 0 || attr.lightness !== 0
            layer.effect: attr.colour ? colorizeEffect : shiftEffect

            // Drawn at borderScale times the size and scaled back, so the border parts
            // come out at their widths divided by borderScale.
            BorderImage {
                visible: !centred
                transformOrigin: Item.TopLeft
                width: parent.width * drawScale
                height: parent.height * drawScale
                scale: 1 / drawScale
                source: centred ? "" : attr.frame
                border.left: attr.borderLeft
                border.right: attr.borderRight
                border.top: attr.borderTop
                border.bottom: attr.borderBottom
                horizontalTileMode: attr.tileMode === 2 ? BorderImage.Round
                                    : attr.tileMode === 1 ? BorderImage.Repeat
                                                          : BorderImage.Stretch
                verticalTileMode: horizontalTileMode
                smooth: true
            }

            Image {
                id: picture
                visible: centred
                x: inner.x - outline.x + (inner.width - width) / 2
                y: inner.y - outline.y + (inner.height - height) / 2
                width: pictureWidth
                height: pictureHeight
                source: attr.frame
                smooth: true
            }
        }
    }

    Component {
        id: shiftEffect
        HueSaturation {
            hue: attr.hue
            saturation: attr.saturation
            lightness: attr.lightness
        }
    }
    Component {
        id: colorizeEffect
        Colorize {
            hue: (attr.hue + 1) / 2
            saturation: (attr.saturation + 1) / 2
            lightness: attr.lightness
        }
    }

    // The visual clipped by the mask picture, drawn in place of the visual itself. Until the
    // picture has loaded (or when it cannot be read) the visual shows unmasked.
    Image {
        id: maskPicture
        visible: false
        source: attr.maskFrame
    }
    Loader {
        active: frame.source !== null && maskPicture.status === Image.Ready
        x: inner.x
        y: inner.y
        width: inner.width
        height: inner.height
        sourceComponent: Item {
            ShaderEffectSource {
                id: visualTexture
                sourceItem: frame.source
                sourceRect: frame.source ? frame.source.bbxOnSelf : Qt.rect(0, 0, 0, 0)
                hideSource: true
                visible: false
            }
            ShaderEffect {
                anchors.fill: parent
                property variant picture: visualTexture
                property variant mask: maskPicture
                fragmentShader: "
                    varying highp vec2 qt_TexCoord0;
                    uniform sampler2D picture;
                    uniform sampler2D mask;
                    uniform lowp float qt_Opacity;
                    void main() {
                        lowp vec4 m = texture2D(mask, qt_TexCoord0);
                        lowp float value = dot(m.rgb, vec3(0.299, 0.587, 0.114));
                        gl_FragColor = texture2D(picture, qt_TexCoord0) * value * qt_Opacity;
                    }"
            }
        }
    }

    ZAttribute {
        id: attr
        property url frame: Qt.resolvedUrl("border.png")
        property url maskFrame
        property int borderLeft: 16
        property int borderRight: 16
        property int borderTop: 16
        property int borderBottom: 16
        property real borderScale: 1
        property int tileMode: 0
        property real hue: 0
        property real saturation: 0
        property real lightness: 0
        property real opacity: 1
        property bool colour: false
        property bool sourceOrderUp: false
    }
}

// The mask frame: the framed visual shows only where the mask picture is bright (white and
// opaque parts show it, black or transparent parts hide it). Its attributes:
//   image     the mask picture
//   mode      how the picture covers the visual: 0 stretched, 1 fitted inside (the rest is
//             hidden), 2 filling it (the picture is cropped)
//   reverse   true: the dark parts show the visual and the bright parts hide it
//   opacity   strength of the mask, 0 (no effect) to 1
// Until the picture has loaded (or when it cannot be read) the visual shows unmasked.
import QtQuick 2.5
import Zekra 1.0

ZSymbolFrame {
    id: frame
    frameType: ZSymbolFrame.FT_MaskFrame
    isValidFrame: true

    // The framed visual's box in the frame's coordinates.
    readonly property rect inner: source ? source.bbx : Qt.rect(0, 0, 0, 0)
    readonly property bool masking: source !== null && maskImage.status === Image.Ready

    // The frame's box is the visual's; the symbol's box is taken from this item.
    Item {
        id: outline
        x: inner.x
        y: inner.y
        width: inner.width
        height: inner.height

        ShaderEffectSource {
            id: visualTexture
            sourceItem: frame.source
            sourceRect: frame.source ? frame.source.bbxOnSelf : Qt.rect(0, 0, 0, 0)
            hideSource: frame.masking
            visible: false
        }

        // The picture placed by the mode; outside a fitted picture nothing shows.
        Item {
            id: maskArea
            anchors.fill: parent

            Image {
                id: maskImage
                anchors.fill: parent
                source: attr.image
                smooth: true
                fillMode: attr.mode === 1 ? Image.PreserveAspectFit
                          : attr.mode === 2 ? Image.PreserveAspectCrop : Image.Stretch
            }
        }

        ShaderEffectSource {
            id: maskTexture
            sourceItem: maskArea
            hideSource: true
            visible: false
        }

        ShaderEffect {
            anchors.fill: parent
            visible: frame.masking
            property variant picture: visualTexture
            property variant mask: maskTexture
            property real reverse: attr.reverse ? 1 : 0
            property real strength: Math.max(0, Math.min(1, attr.opacity))
            fragmentShader: "
                varying highp vec2 qt_TexCoord0;
                uniform sampler2D picture;
                uniform sampler2D mask;
                uniform lowp float reverse;
                uniform lowp float strength;
                uniform lowp float qt_Opacity;
                void main() {
                    lowp vec4 m = texture2D(mask, qt_TexCoord0);
                    lowp float value = dot(m.rgb, vec3(0.299, 0.587, 0.114));
                    value = mix(value, 1.0 - value, reverse);
                    value = mix(1.0, value, strength);
                    gl_FragColor = texture2D(picture, qt_TexCoord0) * value * qt_Opacity;
                }"
        }
    }

    ZAttribute {
        id: attr
        property url image: Qt.resolvedUrl("mask.png")
        property int mode: 0
        property bool reverse: false
        property real opacity: 1
    }
}

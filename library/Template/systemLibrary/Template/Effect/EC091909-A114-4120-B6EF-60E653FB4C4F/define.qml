// Texture: a picture laid over the element beneath, inside its shape (the picture takes the
// element's alpha); dropping a picture onto a symbol in the texture mode of the merge tool sets
// it. Its attributes:
//   image      the picture; empty: the element shows unchanged
//   tile       the picture repeats at its own size; otherwise it is stretched over the element
//   strength   how much of the picture shows, 0 (none) to 1 (only the picture)
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect

    Image {
        id: picture
        width: 0
        height: 0
        source: attr.image
        asynchronous: false
        cache: false
    }

    ShaderEffect {
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        property variant source: effect.sourceTexture
        property variant picture: picture
        property real strength: picture.status === Image.Ready
                                ? Math.max(0, Math.min(1, attr.strength)) : 0
        property size repeats: attr.tile && picture.implicitWidth > 0 && picture.implicitHeight > 0
                               ? Qt.size(width / picture.implicitWidth,
                                         height / picture.implicitHeight)
                               : Qt.size(1, 1)
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform sampler2D picture;
            uniform lowp float strength;
            uniform highp vec2 repeats;
            uniform lowp float qt_Opacity;
            void main() {
                lowp vec4 colour = texture2D(source, qt_TexCoord0);
                lowp vec4 texel = texture2D(picture, fract(qt_TexCoord0 * repeats));
                lowp vec3 over = texel.rgb * colour.a;
                gl_FragColor = vec4(mix(colour.rgb, over, strength * texel.a), colour.a)
                               * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property url image: ""
        property bool tile: false
        property real strength: 1
    }
}

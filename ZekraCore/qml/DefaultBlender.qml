// The example page blender: draws the lower symbols of the page (source1) only where the
// topmost symbol (source2) covers them, so the top symbol acts as a mask. It covers the
// intersection of the two sources and multiplies source1's colour by source2's alpha.
import QtQuick 2.5
import Zekra.Effect 1.0

ZBlender {
    id: blender
    blenderRegion: ZBlender.SOURCE1_AND_SOURCE2

    // The sources lie at (0, 0) of the page, so the blender's source rectangle, in page
    // coordinates, is also the part of each source to take.
    ShaderEffectSource {
        id: lowerSource
        visible: false
        sourceItem: blender.source1
        sourceRect: blender.sourceRect
        width: blender.width
        height: blender.height
    }

    ShaderEffectSource {
        id: upperSource
        visible: false
        sourceItem: blender.source2
        sourceRect: blender.sourceRect
        width: blender.width
        height: blender.height
    }

    ShaderEffect {
        anchors.fill: parent
        property variant lower: lowerSource
        property variant upper: upperSource
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D lower;
            uniform sampler2D upper;
            uniform lowp float qt_Opacity;
            void main() {
                gl_FragColor = texture2D(lower, qt_TexCoord0)
                    * texture2D(upper, qt_TexCoord0).a * qt_Opacity;
            }"
    }
}

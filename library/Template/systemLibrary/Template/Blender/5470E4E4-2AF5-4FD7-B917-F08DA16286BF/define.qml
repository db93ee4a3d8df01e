// The topmost symbol without the lower ones: they cut their shapes out of it.
// The blender covers the region SOURCE2_NOT_SOURCE1; its sources lie at (0, 0) of the page, so
// the blender's source rectangle, in page coordinates, is also the part of each source to take.
import QtQuick 2.5
import Zekra.Effect 1.0

ZBlender {
    id: blender
    blenderRegion: ZBlender.SOURCE2_NOT_SOURCE1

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
                lowp vec4 a = texture2D(lower, qt_TexCoord0);
                lowp vec4 b = texture2D(upper, qt_TexCoord0);
                gl_FragColor = (b * (1.0 - a.a)) * qt_Opacity;
            }"
    }
}

// Gradient: a colour gradient laid over the element beneath, only where that element is
// drawn. Its attributes:
//   startColor, endColor   the gradient's colours
//   angle                  its direction in degrees: 0 left to right, 90 top to bottom
//   strength               how much the gradient covers the element, 0 (not at all) to 1
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect

    ShaderEffect {
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        property variant source: effect.sourceTexture
        property color startColor: attr.startColor
        property color endColor: attr.endColor
        property point direction: Qt.point(Math.cos(attr.angle * Math.PI / 180),
                                           Math.sin(attr.angle * Math.PI / 180))
        property real strength: Math.max(0, Math.min(1, attr.strength))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp vec4 startColor;
            uniform lowp vec4 endColor;
            uniform highp vec2 direction;
            uniform lowp float strength;
            uniform lowp float qt_Opacity;
            void main() {
                lowp vec4 pixel = texture2D(source, qt_TexCoord0);
                highp float reach = 0.5 * (abs(direction.x) + abs(direction.y));
                highp float t = clamp(dot(qt_TexCoord0 - 0.5, direction) / max(reach, 0.0001)
                                      * 0.5 + 0.5, 0.0, 1.0);
                lowp vec3 colour = mix(startColor.rgb, endColor.rgb, t) * pixel.a;
                gl_FragColor = vec4(mix(pixel.rgb, colour, strength), pixel.a) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property color startColor: "#ff8a00"
        property color endColor: "#6a00ff"
        property real angle: 90
        property real strength: 0.5
    }
}

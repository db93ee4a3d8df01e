// The swirl: the picture is twisted around its centre, most at the centre and not at all at the
// edge of the swirl. Attributes:
//   angle   the turn at the centre in degrees, -720 to 720 (positive turns clockwise)
//   radius  the swirl's radius in percent of half the shorter side, 1 to 100
import QtQuick 2.5
import Zekra 1.0
import "../../../common"

SourceFilterEffect {
    id: effect
    // The content moves: a hit on the visual's own shape no longer tells where it shows.
    tranformational: true

    ShaderEffect {
        x: effect.area.x
        y: effect.area.y
        width: effect.area.width
        height: effect.area.height
        property variant source: effect.sourceTexture
        property real turn: attr.angle * Math.PI / 180
        property real reach: Math.max(0.01, Math.min(1, attr.radius / 100)) * Math.min(width, height) / 2
        property size pixels: Qt.size(Math.max(1, width), Math.max(1, height))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform highp float turn;
            uniform highp float reach;
            uniform highp vec2 pixels;
            void main() {
                highp vec2 p = (qt_TexCoord0 - 0.5) * pixels;
                highp float r = length(p);
                if (r < reach) {
                    highp float f = 1.0 - r / reach;
                    highp float a = -turn * f * f;
                    p = vec2(p.x * cos(a) - p.y * sin(a), p.x * sin(a) + p.y * cos(a));
                }
                gl_FragColor = texture2D(source, clamp(p / pixels + 0.5, 0.0, 1.0)) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int angle: 120
        property int radius: 100
    }
}

// The basic styles: the colours are toned as a whole. Attributes:
//   style     0 black and white, 1 old photograph (sepia), 2 cool, 3 warm
//   strength  how far, 0 (unchanged) to 100, in percent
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
        property real style: attr.style
        property real strength: Math.max(0, Math.min(100, attr.strength)) / 100
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform lowp float style;
            uniform lowp float strength;
            void main() {
                lowp vec4 c = texture2D(source, qt_TexCoord0);
                highp vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
                highp float gray = dot(rgb, vec3(0.299, 0.587, 0.114));
                highp vec3 toned = vec3(gray);
                if (style > 0.5 && style < 1.5)
                    toned = vec3(dot(rgb, vec3(0.393, 0.769, 0.189)), dot(rgb, vec3(0.349, 0.686, 0.168)),
                                 dot(rgb, vec3(0.272, 0.534, 0.131)));
                else if (style > 1.5 && style < 2.5)
                    toned = rgb * vec3(0.8, 0.95, 1.15) + vec3(0.0, 0.02, 0.06);
                else if (style > 2.5)
                    toned = rgb * vec3(1.15, 1.02, 0.8) + vec3(0.04, 0.01, 0.0);
                rgb = clamp(mix(rgb, toned, strength), 0.0, 1.0);
                gl_FragColor = vec4(rgb * c.a, c.a) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property int style: 1
        property int strength: 80
    }
}

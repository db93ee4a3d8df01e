// Basic adjustment: brightness, contrast, hue and saturation of the element beneath. Every
// attribute starts neutral, so a new adjustment changes nothing until one is set:
//   brightness   -100 (black) to 100 (white)
//   contrast     -100 (flat grey) to 100 (doubled)
//   hue          turns the colours round the colour wheel, -180 to 180 degrees
//   saturation   -100 (grey) to 100 (doubled)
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
        property real brightness: Math.max(-1, Math.min(1, attr.brightness / 100))
        property real contrast: Math.max(-1, Math.min(1, attr.contrast / 100))
        property real hue: attr.hue * Math.PI / 180
        property real saturation: Math.max(-1, Math.min(1, attr.saturation / 100))
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float brightness;
            uniform lowp float contrast;
            uniform highp float hue;
            uniform lowp float saturation;
            uniform lowp float qt_Opacity;
            void main() {
                lowp vec4 pixel = texture2D(source, qt_TexCoord0);
                if (pixel.a <= 0.0) {
                    gl_FragColor = vec4(0.0);
                    return;
                }
                highp vec3 c = pixel.rgb / pixel.a;
                c = brightness >= 0.0 ? mix(c, vec3(1.0), brightness)
                                      : mix(c, vec3(0.0), -brightness);
                c = (c - 0.5) * (1.0 + contrast) + 0.5;
                // The hue turns round the grey axis; a turn of 0 leaves every colour exact.
                highp vec3 axis = vec3(0.57735);
                c = c * cos(hue) + cross(axis, c) * sin(hue)
                    + axis * dot(axis, c) * (1.0 - cos(hue));
                highp float y = dot(c, vec3(0.299, 0.587, 0.114));
                c = mix(vec3(y), c, 1.0 + saturation);
                gl_FragColor = vec4(clamp(c, 0.0, 1.0) * pixel.a, pixel.a) * qt_Opacity;
            }"
    }

    ZAttribute {
        id: attr
        property real brightness: 0
        property real contrast: 0
        property real hue: 0
        property real saturation: 0
    }
}

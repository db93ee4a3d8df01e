import QtQuick 2.5

// The attribute panel of the curve and arc tile effects.
EffectAttributeEditor {
    parameters: [
        { name: "tileCount", label: "数量", min: 1, max: 50 },
        { name: "pathPostionPrecent", label: "路径位置", min: 0, max: 100, scale: 100,
          percent: true },
        { name: "usePathAngle", label: "随路径旋转", kind: "bool" },
        { name: "addAngle", label: "角度", min: -180, max: 180 },
        { name: "deltaAngle", label: "旋转递增", min: -720, max: 720 },
        { name: "deltaScale", label: "缩放递增", min: -100, max: 200, percent: true },
        { name: "deltaLum", label: "亮度递增", min: -100, max: 100, percent: true },
        { name: "deltaAlpha", label: "不透明度", min: 0, max: 100, percent: true }
    ]
}

import QtQuick 2.0
import QtCanvas3D 1.0

// The content of a ZCanvas3D (its parent): loads three.js, then makes the canvas, and shows a
// waiting indicator until the canvas exists. The canvas draws into a texture shown through a
// ShaderEffectSource, which appears with the first painted frame.
Item {
    id: root
    anchors.fill: parent

    property var three: null
    property var canvas: null

    Loader {
        id: threeLoader
        asynchronous: true
        source: "./ZThreeJS.qml"
        // The visual can be deleted while three.js still loads: then nothing is set up.
        onLoaded: {
            if (!root.parent)
                return;
            var lib = item.three;
            lib.TextureImageFactory = TextureImageFactory;
            root.three = lib;
            canvasLoader.active = true;
        }
    }

    Loader {
        id: canvasLoader
        anchors.fill: parent
        active: false
        sourceComponent: Item {
            function getCanvas() {
                return canvas3d;
            }

            Canvas3D {
                id: canvas3d
                anchors.fill: parent
                onInitializeGL: if (root.parent) root.parent.initializeGL()
                onPaintGL: {
                    if (!root.parent)
                        return;
                    root.parent.paintGL();
                    effectSource.visible = true;
                }
                onResizeGL: if (root.parent) root.parent.resizeGL()
            }

            ShaderEffectSource {
                id: effectSource
                anchors.fill: parent
                sourceItem: canvas3d
                sourceRect: Qt.rect(0, 0, width, height)
                hideSource: true
                visible: false
            }
        }
        onLoaded: {
            root.canvas = item.getCanvas();
            if (root.parent)
                root.parent.setup();
        }
    }

    Loader {
        active: !canvasLoader.active
        anchors.centerIn: parent
        sourceComponent: Image {
            source: "qrc:/images/wait.png"
            RotationAnimation on rotation {
                from: 0
                to: 360
                duration: 3000
                loops: Animation.Infinite
            }
        }
    }
}

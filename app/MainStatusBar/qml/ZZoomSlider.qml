import QtQuick 2.5
import Zekra 1.0

// The zoom control of the status bar: the zoom in percent, which opens the zoom menu, and a
// slider from 0 to 6 on a logarithmic scale, base 2 above 100 % and base 10 up to it, so that
// 1 % stands at 0, 10 % at 1, 100 % at 2 and 1600 % at 6.
Item {
    id: zoom

    readonly property real ratio: Explorer.pageZoomRatio
    // The base of the scale in force for the current ratio.
    readonly property real base: ratio > 1 ? 2 : 10
    property var ratioMenu: null

    width: 220
    height: 36

    function valueOfRatio(r) {
        var b = r > 1 ? 2 : 10
        return Math.log(r) / Math.log(b) + 2
    }

    // Sets the slider to the mouse's x and the zoom to the ratio that value stands for on the
    // scale in force before the change.
    function zoomToSliderPoint(x) {
        var value = x / slider.width * 6
        var b = base
        slider.value = value
        Explorer.pageZoomRatio = Math.pow(b, value - 2)
        slider.value = valueOfRatio(Explorer.pageZoomRatio)
    }

    function openRatioMenu() {
        if (!ratioMenu) {
            var component = Qt.createComponent("qrc:/Docker/qml/ZZoomRatioMenuBubble.qml")
            ratioMenu = component.createObject(zoom, {
                parentItem: percentText,
                popupByItem: percentText
            })
            if (!ratioMenu) {
                console.warn(component.errorString())
                return
            }
        }
        ratioMenu.show(0, -255)
    }

    Connections {
        target: Explorer
        function onViewPositionChanged() {
            slider.value = zoom.valueOfRatio(Explorer.pageZoomRatio)
        }
    }

    Text {
        id: percentText
        objectName: "zoomPercent"
        x: 15
        anchors.verticalCenter: parent.verticalCenter
        text: parseInt(zoom.ratio * 100) + "%"
        font.pixelSize: 14
        font.underline: true
        font.bold: percentArea.pressed

        MouseArea {
            id: percentArea
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: zoom.openRatioMenu()
        }
    }

    Item {
        id: slider
        objectName: "zoomSlider"

        property real minimumValue: 0
        property real maximumValue: 6
        property real value: zoom.valueOfRatio(Explorer.pageZoomRatio)

        x: 65
        width: 140
        height: 15
        anchors.verticalCenter: parent.verticalCenter

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 2
            source: "qrc:/images/progress-background.png"
        }

        ZIconButton {
            id: handle
            width: 13
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            x: Math.max(0, Math.min(1, (slider.value - slider.minimumValue)
                                    / (slider.maximumValue - slider.minimumValue)))
               * (slider.width - width)
            icon: ":/images/slider-handle"
        }

        MouseArea {
            id: sliderArea
            objectName: "zoomSliderArea"
            anchors.fill: parent
            z: 1
            acceptedButtons: Qt.LeftButton
            onWheel: {
                if (wheel.angleDelta.y > 0)
                    Explorer.pageZoomRatio = Explorer.pageZoomRatio * 1.25
                else if (wheel.angleDelta.y < 0)
                    Explorer.pageZoomRatio = Explorer.pageZoomRatio * 0.8
                slider.value = zoom.valueOfRatio(Explorer.pageZoomRatio)
            }
            onPressed: zoom.zoomToSliderPoint(mouse.x)
            onPositionChanged: {
                if (pressed && mouse.x >= 0 && mouse.x <= width)
                    zoom.zoomToSliderPoint(mouse.x)
            }
        }
    }
}

import QtQuick 2.5
import Zekra 1.0

// One decoration of the edit symbol in the property strip: its label and a picture box that
// shows the frame's picture or the symbol with its effects. A click on the box asks to choose
// one, the "参数" strip to edit it, the corner to delete it.
Row {
    id: selector

    property bool isFrame: false
    property bool isEffect: false
    property string label: ""
    property bool empty: true
    property string emptyOptionString: "添加"
    // The picture box, which the bubbles point at.
    readonly property Item imageBox: box

    signal clicked()
    signal optionClicked()
    signal deleteClicked()

    function getImageRect() {
        return box
    }

    readonly property var __symbol: Designer.editSymbol
    readonly property var __frameAttributes: __symbol && __symbol.frame
                                             ? __symbol.frame.attributeObject : null
    readonly property url __framePicture: {
        if (!__frameAttributes)
            return ""
        var picture = __frameAttributes.frame
        if (picture === undefined || picture.toString() === "")
            picture = __frameAttributes.image
        return picture === undefined ? "" : picture
    }

    spacing: 7

    ZText {
        anchors.verticalCenter: parent.verticalCenter
        text: selector.label
    }

    Rectangle {
        id: box
        objectName: "imageBox"
        width: 85
        height: 85
        color: "white"
        border.color: "#7a7a7a"
        border.width: 1
        clip: true

        MouseArea {
            id: boxArea
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: selector.clicked()
        }

        Image {
            anchors.fill: parent
            anchors.margins: 2
            visible: selector.isFrame && !selector.empty
            source: visible ? selector.__framePicture : ""
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }

        ShaderEffectSource {
            id: symbolView
            objectName: "symbolView"
            // The symbol's own box; its item's size when its top element gives none (an
            // effect drawing nothing of its own).
            readonly property rect area: {
                var symbol = selector.__symbol
                if (!symbol)
                    return Qt.rect(0, 0, 0, 0)
                var box = symbol.bbxOnSelf
                return box.width > 0 && box.height > 0 ? box : Qt.rect(0, 0, symbol.width, symbol.height)
            }
            readonly property real fit: area.width > 0 && area.height > 0
                                        ? Math.min((box.width - 4) / area.width,
                                                   (box.height - 4) / area.height) : 0
            visible: selector.isEffect && !selector.empty && fit > 0
            sourceItem: visible ? selector.__symbol : null
            sourceRect: area
            width: area.width * fit
            height: area.height * fit
            anchors.centerIn: parent
            live: true
        }

        Text {
            anchors.centerIn: parent
            visible: selector.empty
            opacity: 0.5
            text: selector.emptyOptionString
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
        }

        Rectangle {
            objectName: "deleteCorner"
            anchors.top: parent.top
            anchors.right: parent.right
            width: 20
            height: 20
            visible: !selector.empty
            color: "transparent"
            border.color: deleteArea.containsMouse ? "#898989" : "transparent"
            border.width: 1

            Image {
                anchors.centerIn: parent
                source: "qrc:/images/delete.png"
            }
            MouseArea {
                id: deleteArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: selector.deleteClicked()
            }
        }

        Rectangle {
            objectName: "optionStrip"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: parent.width / 2
            height: 23
            color: Qt.rgba(0, 0, 0, 0.6)

            Text {
                anchors.centerIn: parent
                text: "参数"
                color: "white"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize - 1
                font.underline: optionArea.containsMouse
            }
            MouseArea {
                id: optionArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: selector.optionClicked()
            }
        }
    }
}

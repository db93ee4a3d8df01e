import QtQuick 2.5
import Zekra 1.0

// The ruler unit menu: pixels, inches, centimetres and millimetres; the current one carries a
// check mark and a click chooses it.
ZBubble {
    id: selector

    width: 60
    height: 102

    Rectangle {
        anchors.fill: parent
        color: "#f7f7f7"
        border.color: "black"

        Column {
            x: 1
            y: 1
            Repeater {
                // Texts in the order of uiStyle.currentMeasurement.
                model: ["像素", "英寸", "厘米", "毫米"]
                Rectangle {
                    objectName: "unitRow" + index
                    width: 58
                    height: 25
                    color: rowArea.containsMouse ? "#d0d0d0" : "transparent"

                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 3
                        source: "qrc:/MainExplorer/images/check.png"
                        visible: uiStyle.currentMeasurement === index
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 18
                        text: modelData
                        font.pixelSize: 16
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            selector.dismissPopup()
                            uiStyle.currentMeasurement = index
                        }
                    }
                }
            }
        }
    }
}

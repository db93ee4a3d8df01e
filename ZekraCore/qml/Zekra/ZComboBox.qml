import QtQuick 2.5
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// A drop-down list in the interface's look: model, textRole, currentIndex, currentText,
// activated(index) and, when editable, accepted() as Quick Controls give them.
ComboBox {
    id: root
    implicitHeight: 24

    style: ComboBoxStyle {
        background: Rectangle {
            implicitWidth: 80
            implicitHeight: 24
            color: control.pressed ? "#e6e6e6" : "white"
            border.color: control.hovered || control.activeFocus ? "#a70000" : "#a0a0a0"
            border.width: 1
            Canvas {
                id: arrow
                width: 8
                height: 5
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    ctx.fillStyle = "#606060"
                    ctx.beginPath()
                    ctx.moveTo(0, 0)
                    ctx.lineTo(width, 0)
                    ctx.lineTo(width / 2, height)
                    ctx.closePath()
                    ctx.fill()
                }
            }
        }
        label: Text {
            verticalAlignment: Text.AlignVCenter
            text: control.currentText
            elide: Text.ElideRight
            color: "#333333"
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
        }
    }
}

import QtQuick 2.5
import Zekra 1.0

// The attribute panel of the free and projective transforms, whose points are dragged on the
// page: a hint, and "复位", which puts the points back to the effect's starting shape (one
// undo step).
ZAttributeEditor {
    id: editor

    implicitWidth: 240
    implicitHeight: 70
    height: implicitHeight

    Column {
        x: 10
        y: 10
        spacing: 8

        Text {
            text: "在页面上拖动控制点变换"
            color: "#333333"
            font.pixelSize: 12
        }
        ZLabelButton {
            objectName: "resetPoints"
            text: "复位"
            onClicked: {
                if (editor.target)
                    History.modifyItemAttribute(editor.target, "controlPoints", [])
            }
        }
    }
}

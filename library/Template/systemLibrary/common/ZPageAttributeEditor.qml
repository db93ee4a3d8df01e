// The attribute panel of pages (stages and the pages of group symbols), which have no
// template of their own: it shows what kind of page it is, its name, its size and its page
// arguments (the typed inputs of a component).
import QtQuick 2.5
import Zekra 1.0

ZAttributeEditor {
    id: editor
    implicitWidth: 240
    implicitHeight: column.implicitHeight + 20

    readonly property var page: target

    Column {
        id: column
        x: 10
        y: 10
        width: Math.max(0, editor.width - 20)
        spacing: 6

        Text {
            text: !editor.page ? "" : editor.page.isStage ? "舞台" : "页面"
            font.bold: true
            font.pixelSize: 14
        }
        Text {
            width: parent.width
            elide: Text.ElideRight
            text: editor.page ? editor.page.name : ""
            font.pixelSize: 12
        }
        Text {
            text: editor.page ? "尺寸：" + Math.round(editor.page.width) + " × "
                                + Math.round(editor.page.height) : ""
            font.pixelSize: 12
        }
        Text {
            visible: argumentList.count > 0
            text: "参数："
            font.pixelSize: 12
        }
        Repeater {
            id: argumentList
            model: editor.page ? editor.page.arguments : []
            delegate: Text {
                x: 10
                width: column.width - 10
                elide: Text.ElideRight
                text: modelData.name + " (" + modelData.type + ")"
                font.pixelSize: 12
            }
        }
    }
}

// The attribute panel of pages (stages and the pages of group symbols), which have no
// template of their own: it shows what kind of page it is ("页面", "组合" or "地图", from the
// core), its name (a group's page shows its group symbol's), its size (a group's: the box of
// its members) and its page arguments (the typed inputs of a component).
import QtQuick 2.5
import Zekra 1.0

ZAttributeEditor {
    id: editor
    implicitWidth: 240
    implicitHeight: column.implicitHeight + 20

    readonly property var page: target
    // The group symbol whose page this is; null for a stage.
    readonly property var group: page && !page.isStage ? page.symbolParent : null

    Column {
        id: column
        x: 10
        y: 10
        width: Math.max(0, editor.width - 20)
        spacing: 6

        Text {
            objectName: "pageKind"
            text: editor.page ? editor.page.kindName : ""
            font.bold: true
            font.pixelSize: 14
        }
        Text {
            objectName: "pageName"
            width: parent.width
            elide: Text.ElideRight
            text: editor.group ? editor.group.name : editor.page ? editor.page.name : ""
            font.pixelSize: 12
        }
        Text {
            id: pageSize
            objectName: "pageSize"
            // A group's page announces its box only when it is resized itself: the box is
            // read again whenever its members or the group's box change.
            property int revision: 0
            readonly property rect groupBox: revision >= 0 && editor.page && !editor.page.isStage
                                             ? editor.page.editorRect : Qt.rect(0, 0, 0, 0)
            // The page of a group shows its members' box; a stage its own size.
            readonly property size shown: !editor.page ? Qt.size(0, 0)
                : !editor.page.isStage ? Qt.size(groupBox.width, groupBox.height)
                : Qt.size(editor.page.width, editor.page.height)
            text: editor.page ? "尺寸：" + Math.round(shown.width) + " × "
                                + Math.round(shown.height) : ""
            font.pixelSize: 12

            Connections {
                target: editor.page
                ignoreUnknownSignals: true
                function onSymbolChildrenChanged() { pageSize.revision++ }
                function onEditorRectChanged() { pageSize.revision++ }
            }
            Connections {
                target: editor.group
                ignoreUnknownSignals: true
                function onBbxChanged() { pageSize.revision++ }
            }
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

// Shapes the curve the tiles follow on the page: drag the nodes and their handles; Alt and a
// click on the curve adds a node, Alt and a click on a node removes it.
import QtQuick 2.5
import Zekra 1.0

ZEditor {
    id: editor

    ZCurveMorphEffectEditorContent {
        anchors.fill: parent
        editor: editor
    }
}

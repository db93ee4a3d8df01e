// Moves the three points of the arc the tiles follow on the page: the middle point the arc
// passes through, its start and its end.
import QtQuick 2.5
import Zekra 1.0

ZEditor {
    id: editor

    ZArcMorphEffectEditorContent {
        anchors.fill: parent
        editor: editor
    }
}

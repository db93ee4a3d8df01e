import QtQuick 2.5
import Zekra 1.0

// The document's title in the title bar: its display name, with "*" while it has changes
// that are not saved, centred and elided in the middle.
Text {
    objectName: "titler"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    text: Document.displayName + (History.isSaved ? "" : "*")
    font.family: "Arial"
    font.bold: true
    font.pointSize: 12
    elide: Text.ElideMiddle
}

import QtQuick 2.5

// The title bar of a dock or bubble: the title in bold on a band. lightColorTitle gives the
// light band of bubbles, liteSize the smaller font.
Rectangle {
    id: root
    property string title: ""
    property bool lightColorTitle: false
    property bool liteSize: false

    implicitWidth: 200
    implicitHeight: 30
    color: lightColorTitle ? "#f2f2f2" : "#d9d9d9"

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        elide: Text.ElideRight
        font.bold: true
        font.family: uiStyle.basicFontFamily
        font.pixelSize: root.liteSize ? uiStyle.basicFontSize : uiStyle.titleFontSize
        color: root.lightColorTitle ? "#505050" : "#333333"
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: root.lightColorTitle ? "#e0e0e0" : "#bdbdbd"
    }
}

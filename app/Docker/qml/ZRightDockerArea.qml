import QtQuick 2.5

// The right dock: 271 pixels wide while uiManager.rightDockerArea names a content ("layer" or
// "resource"), else 0.
Rectangle {
    id: dock

    implicitWidth: uiManager.rightDockerArea !== "" ? 271 : 0
    color: uiStyle.backgroundColor

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 1
        color: uiStyle.splitterColor
    }
}

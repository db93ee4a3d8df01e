import QtQuick 2.5

// The right dock: 271 pixels wide while uiManager.rightDockerArea names a content ("layer",
// "resource" or "history"), else 0. Its content, the layer list, the resource library or the
// history panel, is loaded asynchronously while the dock is shown, one pixel in from the left
// edge line.
Rectangle {
    id: dock

    readonly property bool shown: uiManager.rightDockerArea !== ""
    readonly property alias contentItem: contentLoader.item

    implicitWidth: shown ? 271 : 0
    color: uiStyle.backgroundColor

    function contentSource(area) {
        if (area === "layer")
            return "qrc:/Docker/qml/ZLayerManager.qml"
        if (area === "resource")
            return "qrc:/Docker/qml/ZResourceLibrary.qml"
        if (area === "history")
            return "qrc:/Docker/qml/ZHistoryPanel.qml"
        return ""
    }

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 1
        color: uiStyle.splitterColor
    }

    Loader {
        id: contentLoader
        objectName: "rightDockLoader"
        anchors.fill: parent
        anchors.leftMargin: 1
        asynchronous: true
        active: dock.shown
        source: dock.contentSource(uiManager.rightDockerArea)
    }
}

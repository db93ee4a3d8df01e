import QtQuick 2.5

// The resource manager dialog as the main window holds it: a loader that creates the dialog
// window when it opens and unloads it when it closes. The way of opening (all, by package
// type, by package) is passed to the window once it is loaded.
Loader {
    id: loader

    property string __openWay: "open"
    property var __openArgument

    active: false
    asynchronous: true

    function open() { openBy("open", undefined) }
    function openWithType(type) { openBy("openWithType", type) }
    function openWithPackage(pack) { openBy("openWithPackage", pack) }

    function openBy(way, argument) {
        __openWay = way
        __openArgument = argument
        if (item)
            callOpen()
        else
            active = true
    }

    function callOpen() {
        if (__openWay === "openWithType")
            item.openWithType(__openArgument)
        else if (__openWay === "openWithPackage")
            item.openWithPackage(__openArgument)
        else
            item.open()
    }

    function onClose() {
        active = false
    }

    source: "qrc:/Dialog/qml/ZResourceManagerDialogContent.qml"

    onLoaded: {
        item.__loader = loader
        callOpen()
    }
}

import QtQuick 2.5
import QtQuick.Window 2.2
import Zekra 1.0

// The main window. It makes itself known to the core as "zMainWindow" once it is complete.
Window {
    id: mainWindow
    visible: true
    width: 1024
    height: 700
    title: qsTr("Kestrow")
    // The style goes away with the core at shutdown, before the window does.
    color: uiStyle ? uiStyle.backgroundColor : "#e7e7e7"

    function openWelcomeDialog() {
        console.debug("open the welcome dialog")
    }

    function showProgress() {
    }

    function hideProgress() {
    }

    Component.onCompleted: Zekra.registerContextProperty("zMainWindow", mainWindow)
}

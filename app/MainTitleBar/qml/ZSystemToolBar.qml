import QtQuick 2.5
import Zekra 1.0

// The minimise, maximise (or restore) and close buttons of the frameless main window. On
// Linux the window stays maximised and the buttons are hidden: the window closes through the
// menus or the window manager's close request.
Row {
    id: systemToolBar

    readonly property string iconFolder: ":/MainTitleBar/images/MainTitleBar/SystemToolBar/"

    // Asks for maximising or restoring the window.
    signal toggleMaximized()

    visible: Qt.platform.os !== "linux"

    ZIconButton {
        objectName: "minimizeButton"
        size: uiStyle.titleBarHeight
        icon: systemToolBar.iconFolder + "min"
        onClicked: zMainWindow.showMinimized()
    }
    ZIconButton {
        objectName: "maximizeButton"
        size: uiStyle.titleBarHeight
        icon: systemToolBar.iconFolder + (uiStyle.isMainWindowMax ? "restore" : "max")
        onClicked: systemToolBar.toggleMaximized()
    }
    ZIconButton {
        objectName: "closeButton"
        size: uiStyle.titleBarHeight
        icon: systemToolBar.iconFolder + "close"
        // The main window's close request asks about unsaved changes first.
        onClicked: zMainWindow.close()
    }
}

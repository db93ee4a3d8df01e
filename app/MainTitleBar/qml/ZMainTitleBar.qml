import QtQuick 2.5
import Zekra 1.0

// The title bar of the frameless main window: the logo, the menu bar, the document's title
// and the system buttons. The logo and the title move the window while it is not maximised;
// a double click on them maximises or restores it.
Rectangle {
    id: titleBar

    implicitHeight: uiStyle.titleBarHeight
    color: uiStyle.backgroundColor

    // The menu bar, for the menus' owners and the tests.
    readonly property alias menuBar: menuBar

    // Maximises the window or restores it, keeping uiStyle.isMainWindowMax in step.
    function toggleMaximized() {
        if (uiStyle.isMainWindowMax)
            zMainWindow.showNormal()
        else
            zMainWindow.showMaximizedEx()
        uiStyle.isMainWindowMax = !uiStyle.isMainWindowMax
    }

    // Moves the window by the mouse's displacement while the left button is held; a double
    // click asks for maximising or restoring.
    component DragArea: MouseArea {
        property point pressPoint
        signal toggleRequested()
        acceptedButtons: Qt.LeftButton
        onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (!uiStyle.isMainWindowMax && pressed) {
                zMainWindow.x += mouse.x - pressPoint.x
                zMainWindow.y += mouse.y - pressPoint.y
            }
        }
        onDoubleClicked: toggleRequested()
    }

    Image {
        id: logo
        objectName: "logo"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/MainTitleBar/images/MainTitleBar/logo.png"

        DragArea {
            anchors.fill: parent
            onToggleRequested: titleBar.toggleMaximized()
        }
    }

    Item {
        id: menuArea
        objectName: "menuArea"
        anchors.left: logo.right
        anchors.bottom: parent.bottom
        width: 530
        height: uiStyle.menuHeight + 10
        Keys.forwardTo: [menuBar.__contentItem]

        Item {
            id: menuRow
            anchors.fill: parent
            anchors.leftMargin: 10
        }
    }

    ZMenuBar {
        id: menuBar
    }

    // The bar's own content is drawn in the menu area unless the platform draws the bar.
    Binding {
        target: menuBar.__contentItem
        property: "parent"
        value: menuRow
        when: !menuBar.__isNative
    }
    Binding {
        target: menuBar
        property: "__parentWindow"
        value: zMainWindow
    }

    ZTitler {
        id: titler
        anchors.left: menuArea.right
        anchors.right: systemToolBar.visible ? systemToolBar.left : parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        DragArea {
            anchors.fill: parent
            onToggleRequested: titleBar.toggleMaximized()
        }
    }

    ZSystemToolBar {
        id: systemToolBar
        anchors.right: parent.right
        anchors.top: parent.top
        onToggleMaximized: titleBar.toggleMaximized()
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: uiStyle.splitterColor
    }

    Component.onCompleted: {
        // On Linux the window has no buttons of its own and stays maximised; when the window
        // is already showing, it maximises now, else it opens maximised.
        if (Qt.platform.os === "linux") {
            uiStyle.isMainWindowMax = true
            if (zMainWindow.visible)
                zMainWindow.showMaximizedEx()
        }
    }
}

import QtQuick 2.5
import Zekra 1.0

// The status bar: the breadcrumb of the nested pages being edited, the latest status message
// of the logger (or "Ready"), the mobile link's button, the zoom control, the switch of the
// stage grid and the switches of the right dock's resource library and layer list.
Rectangle {
    id: statusBar

    property string statusInfo: ""

    implicitHeight: uiStyle.statusBarHeight
    color: uiStyle.backgroundColor

    // Whether a message came in the current step (event): the selection's text never
    // replaces it then, so "imported", "created" and the like stay when they select something.
    property bool __messageInStep: false

    function updateLog(message) {
        statusInfo = message
        if (!__messageInStep) {
            __messageInStep = true
            Qt.callLater(function() { statusBar.__messageInStep = false })
        }
    }

    // Shows panel in the right dock, or hides it when it is the one shown.
    function toggleRightDock(panel) {
        uiManager.rightDockerArea = uiManager.rightDockerArea === panel ? "" : panel
    }

    Component.onCompleted: Logger.infoChanged.connect(updateLog)
    Component.onDestruction: Logger.infoChanged.disconnect(updateLog)

    // The text shown for the selection, wherever it was made (the page, the layer list, the
    // menus, undo): the selected symbol's name, or how many are selected. Emptying the
    // selection takes back only a selection text, not another message shown since.
    function selectionText() {
        var selection = Designer.symbolSelection
        if (selection.length === 1)
            return "已选择一个符号：" + selection[0].name
        if (selection.length > 1)
            return "已选择 " + selection.length + " 个符号"
        return ""
    }

    // The history's note that it dropped its oldest steps to save memory shows for a few
    // seconds, unless another message took its place meanwhile.
    property string __releasedNote: ""
    Connections {
        target: History
        ignoreUnknownSignals: true
        function onStepsReleased(message) {
            statusBar.updateLog(message)
            statusBar.__releasedNote = message
            releasedNoteTimer.restart()
        }
    }
    Timer {
        id: releasedNoteTimer
        objectName: "releasedNoteTimer"
        interval: 5000
        onTriggered: {
            if (statusBar.statusInfo === statusBar.__releasedNote)
                statusBar.statusInfo = ""
            statusBar.__releasedNote = ""
        }
    }

    Connections {
        target: Designer
        function onSymbolSelectionChanged() {
            if (statusBar.__messageInStep)
                return
            var text = statusBar.selectionText()
            if (text !== "")
                statusBar.statusInfo = text
            else if (statusBar.statusInfo.indexOf("已选择") === 0)
                statusBar.statusInfo = ""
        }
    }

    ListView {
        id: breadcrumb
        objectName: "breadcrumb"
        x: 10
        width: 300
        height: parent.height
        orientation: ListView.Horizontal
        clip: true
        model: Designer.designSequence
        delegate: Item {
            readonly property bool isDesignPage: modelData === Designer.designPage
            width: crumbText.width
            height: breadcrumb.height

            Text {
                id: crumbText
                anchors.verticalCenter: parent.verticalCenter
                text: (modelData.symbolParent ? modelData.symbolParent.name : modelData.name)
                      + (parent.isDesignPage ? "" : "  >  ")
                font.family: "Times New Roman"
                font.pixelSize: 18
                font.underline: crumbArea.containsMouse && !parent.isDesignPage
                color: crumbArea.containsMouse && !parent.isDesignPage ? "grey" : "black"
            }
            MouseArea {
                id: crumbArea
                anchors.fill: parent
                enabled: !parent.isDesignPage
                hoverEnabled: true
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: Designer.designPage = modelData
            }
        }
    }

    Rectangle {
        id: leftSplitter
        x: breadcrumb.x + breadcrumb.width
        anchors.verticalCenter: parent.verticalCenter
        width: 1
        height: parent.height - 4
        color: "grey"
    }

    Text {
        objectName: "statusText"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: leftSplitter.right
        anchors.right: rightPart.left
        clip: true
        text: " " + (statusBar.statusInfo !== "" ? statusBar.statusInfo : qsTr("Ready"))
        font.family: "Times New Roman"
        font.pixelSize: 18
    }

    Row {
        id: rightPart
        anchors.right: parent.right
        height: parent.height

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: statusBar.height - 4
            color: "grey"
        }
        // The mobile link: its picture shows the link's state; a click opens the link dialog.
        Item {
            width: statusBar.height
            height: statusBar.height
            ZIconButton {
                objectName: "mobileLinkButton"
                anchors.centerIn: parent
                size: statusBar.height - 12
                icon: TmServer.state === 2 ? ":/MainStatusBar/images/MainStatusBar/linkLinked"
                      : TmServer.state === 1 ? ":/MainStatusBar/images/MainStatusBar/linkWaiting"
                      : ":/MainStatusBar/images/MainStatusBar/linkIdle"
                tooltip: qsTr("手机互联")
                onClicked: zActions.openMobileLinkDialog()
            }
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: statusBar.height - 4
            color: "grey"
        }
        ZZoomSlider {
            objectName: "zoomControl"
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: statusBar.height - 4
            color: "grey"
        }
        Item {
            width: statusBar.height
            height: statusBar.height
            ZIconButton {
                objectName: "stageGridSwitch"
                anchors.centerIn: parent
                size: statusBar.height - 12
                icon: uiManager.stageGridViewOpen
                      ? ":/MainStatusBar/images/MainStatusBar/2stageGrid"
                      : ":/MainStatusBar/images/MainStatusBar/stageGrid"
                tooltip: qsTr("页面")
                onClicked: uiManager.stageGridViewOpen = !uiManager.stageGridViewOpen
            }
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: statusBar.height - 4
            color: "grey"
        }
        Item {
            width: statusBar.height
            height: statusBar.height
            ZIconButton {
                objectName: "resourceSwitch"
                anchors.centerIn: parent
                size: statusBar.height - 12
                icon: uiManager.rightDockerArea === "resource"
                      ? ":/MainStatusBar/images/MainStatusBar/2resource"
                      : ":/MainStatusBar/images/MainStatusBar/resource"
                onClicked: statusBar.toggleRightDock("resource")
            }
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: statusBar.height - 4
            color: "grey"
        }
        Item {
            width: statusBar.height
            height: statusBar.height
            ZIconButton {
                objectName: "layerSwitch"
                anchors.centerIn: parent
                size: statusBar.height - 12
                icon: uiManager.rightDockerArea === "layer"
                      ? ":/MainStatusBar/images/MainStatusBar/2layer"
                      : ":/MainStatusBar/images/MainStatusBar/layer"
                onClicked: statusBar.toggleRightDock("layer")
            }
        }
    }
}

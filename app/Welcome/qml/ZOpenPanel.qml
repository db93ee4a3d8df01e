import QtQuick 2.5
import Zekra 1.0

// The recent documents of the welcome dialog: a new-document tile, then one preview tile per
// recently opened document, newest first, its file name under its preview. A click on a tile
// opens its document (or, for the document already open, only shows it and says it is open);
// its delete button takes it off the list. done() asks the dialog to close.
Item {
    id: panel

    signal done

    readonly property real sideMargin: 45 * width / 362

    // Opens a recent document as the user asked for it, judged as every recent entry is
    // (ShellCommands.judgeRecent: the open one is only shown, and the user told it is open;
    // one whose file has gone is offered to be taken off the list); any other goes the way of
    // every open (zActions.openDocumentWidthUrl: refused when it cannot be read, a question
    // first when it reads only in part, then the save reminder when there are unsaved
    // changes). The dialog closes once the open goes on at once.
    function openRecent(path) {
        var judged = ShellCommands.judgeRecent(path)
        if (judged === ShellCommands.RecentAlreadyOpen)
            uiManager.topPanelName = ""
        if (judged !== ShellCommands.RecentOpens)
            return
        zActions.openDocumentWidthUrl(Zekra.fromLocalFile(path), function () {
            // The dialog may have gone while a question was open.
            if (panel)
                panel.done()
        })
    }

    Text {
        id: title
        x: panel.sideMargin
        y: 20
        text: qsTr("Recent Open")
        font.family: uiStyle.contextFontFamily
        font.pixelSize: 20
        color: uiStyle.foregroundColor
    }

    ListView {
        id: list
        objectName: "recentList"
        anchors.top: title.bottom
        anchors.topMargin: 20
        anchors.bottom: parent.bottom
        x: panel.sideMargin
        width: panel.width - 2 * panel.sideMargin
        clip: true
        spacing: 20
        // Entry 0 is the new-document tile; entry i + 1 is recent document i.
        model: [null].concat(Document.recentDocuments)
        delegate: Loader {
            width: list.width
            sourceComponent: index === 0 ? newTile : recentTile
            property var recent: modelData
        }
    }

    ZScrollBar {
        anchors.top: list.top
        anchors.bottom: list.bottom
        anchors.right: parent.right
        anchors.rightMargin: 4
        flickable: list
    }

    Component {
        id: newTile
        Rectangle {
            objectName: "newDocumentTile"
            width: list.width
            height: width * 2 / 3
            color: newArea.containsMouse ? "#e0e0e0" : "white"
            border.color: newArea.containsMouse ? "black" : "transparent"
            Text {
                anchors.centerIn: parent
                text: "新建文档"
                font.family: uiStyle.contextFontFamily
                font.pixelSize: 16
                color: "#333333"
            }
            MouseArea {
                id: newArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    zActions.newDocument()
                    panel.done()
                }
            }
        }
    }

    Component {
        id: recentTile
        Item {
            id: tile
            objectName: "recentTile"
            readonly property string path: recent ? recent.url : ""
            // As wide as the list, as high as the preview at that width (two thirds of the
            // width until the preview has loaded), with the file name under it.
            readonly property real naturalHeight: {
                if (preview.implicitWidth <= 0)
                    return width * 2 / 3
                return (width - 10) * preview.implicitHeight / preview.implicitWidth + 10
            }
            readonly property real previewHeight: naturalHeight > (panel.width - 20) * 3
                                                  ? (panel.width - 30) * 3 : naturalHeight
            width: list.width
            height: previewHeight + 4 + fileName.height

            // A page without a background is transparent in its preview: it shows as paper.
            Rectangle {
                width: parent.width
                height: tile.previewHeight
                color: "white"
                border.color: "#d0d0d0"
            }
            Image {
                id: preview
                x: 5
                y: 5
                width: parent.width - 10
                height: tile.previewHeight - 10
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                // The provider takes the path percent-encoded, then "_" and the opening time.
                source: recent ? "image://documentOverView/" + encodeURIComponent(recent.url)
                                 + "_" + recent.time : ""
            }
            Text {
                id: fileName
                objectName: "recentTileName"
                y: tile.previewHeight + 4
                width: parent.width
                text: Document.documentName(tile.path)
                font.family: uiStyle.contextFontFamily
                font.pixelSize: 13
                color: uiStyle.foregroundColor
                elide: Text.ElideMiddle
                horizontalAlignment: Text.AlignHCenter
            }
            MouseArea {
                id: tileArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: panel.openRecent(tile.path)
            }
            Rectangle {
                width: parent.width
                height: tile.previewHeight
                color: "black"
                opacity: 0.35
                visible: tileArea.containsMouse || deleteArea.containsMouse
            }
            Column {
                x: 8
                y: 8
                width: parent.width - 16 - 23
                spacing: 4
                visible: tileArea.containsMouse || deleteArea.containsMouse
                Text {
                    width: parent.width
                    text: Document.documentName(tile.path)
                    font.pointSize: 12
                    color: "white"
                    wrapMode: Text.WrapAnywhere
                }
                Text {
                    width: parent.width
                    text: tile.path
                    font.pointSize: 8
                    color: "white"
                    wrapMode: Text.WrapAnywhere
                }
            }
            Text {
                x: parent.width - width - 6
                y: tile.previewHeight - height - 6
                text: recent ? recent.time : ""
                font.pointSize: 8
                color: "white"
                visible: tileArea.containsMouse || deleteArea.containsMouse
            }
            Image {
                objectName: "deleteButton"
                anchors.right: parent.right
                anchors.top: parent.top
                width: 23
                height: 23
                source: "qrc:/Welcome/images/Welcome/deleteOne.png"
                visible: tileArea.containsMouse || deleteArea.containsMouse
                MouseArea {
                    id: deleteArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: Document.removeRecentDocument(tile.path)
                }
            }
        }
    }
}

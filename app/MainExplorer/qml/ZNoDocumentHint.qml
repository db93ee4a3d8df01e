import QtQuick 2.5
import Zekra 1.0

// What the page area shows while no document is open: a short note with the ways on (a new
// document, a document from a file, the welcome dialog with the templates and every recent
// document) and the few newest recent documents, each opened by a click. The buttons do what
// the File menu's entries do, the save reminder included.
Item {
    id: hint

    // The recent documents listed here, newest first; the welcome dialog lists them all. The
    // list is read again each time the hint shows, when a document has closed: the save of
    // that document has put it first already, while the list's own change signal waits for
    // the save's preview.
    readonly property int recentMax: 5
    readonly property var recent: Document.empty ? Document.recentDocuments.slice(0, recentMax)
                                                 : []

    // Opens a recent document as the recent menu does: judged first (an entry whose file has
    // gone is offered to be taken off the list), then as File, Open does with the chosen file.
    function openRecent(path) {
        if (ShellCommands.judgeRecent(path) === ShellCommands.RecentOpens)
            zActions.openDocumentWidthUrl(Zekra.fromLocalFile(path))
    }

    Rectangle {
        id: card
        objectName: "noDocumentCard"
        anchors.centerIn: parent
        width: body.width + 2 * 32
        height: body.height + 2 * 28
        radius: 4
        color: uiStyle.backgroundColor
        border.color: "#8d8d8d"

        Column {
            id: body
            x: 32
            y: 28
            spacing: 14

            Text {
                text: "没有打开的文档"
                color: "#333333"
                font.family: uiStyle.contextFontFamily
                font.pixelSize: 20
            }
            Text {
                text: "新建一个文档，或打开已有的文档："
                color: "#555555"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }

            // The three buttons are of one size, side by side.
            Row {
                id: buttons
                objectName: "noDocumentButtons"
                spacing: 12

                HintButton {
                    objectName: "hintNewButton"
                    text: "新建文档"
                    shortcutText: zActions.newFileAction.shortcut
                    onClicked: zActions.newDocument()
                }
                HintButton {
                    objectName: "hintOpenButton"
                    text: "打开文档"
                    shortcutText: zActions.openFileAction.shortcut
                    onClicked: zActions.openDocument()
                }
                HintButton {
                    objectName: "hintWelcomeButton"
                    text: "从模板新建"
                    shortcutText: ""
                    onClicked: zMainWindow.openWelcomeDialog()
                }
            }

            Column {
                objectName: "hintRecentList"
                visible: hint.recent.length > 0
                spacing: 6

                Text {
                    text: "最近使用的文档"
                    color: "#555555"
                    font.family: uiStyle.basicFontFamily
                    font.pixelSize: uiStyle.basicFontSize
                }
                Repeater {
                    model: hint.recent

                    Item {
                        id: entry
                        objectName: "hintRecentEntry"
                        readonly property string path: modelData.url
                        width: buttons.width
                        height: 24

                        Text {
                            id: entryName
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, entry.width / 2)
                            elide: Text.ElideRight
                            text: Document.documentName(entry.path)
                            color: "#1f4f90"
                            font.family: uiStyle.basicFontFamily
                            font.pixelSize: uiStyle.basicFontSize
                            font.underline: entryArea.containsMouse
                        }
                        Text {
                            anchors.left: entryName.right
                            anchors.leftMargin: 10
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            elide: Text.ElideMiddle
                            text: entry.path
                            color: "#777777"
                            font.family: uiStyle.basicFontFamily
                            font.pixelSize: 12
                        }
                        MouseArea {
                            id: entryArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: hint.openRecent(entry.path)
                        }
                    }
                }
            }
        }
    }

    // A light button with its text and, under it, the keys that do the same.
    component HintButton: Rectangle {
        id: button
        property string text: ""
        property string shortcutText: ""
        signal clicked()

        width: 132
        height: 52
        radius: 3
        color: area.pressed ? "#c4c4c4" : area.containsMouse ? "#e4e4e4" : "#f4f4f4"
        border.color: "#8d8d8d"

        Column {
            anchors.centerIn: parent
            spacing: 2
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: button.text
                color: "black"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: button.shortcutText !== ""
                text: button.shortcutText
                color: "#777777"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: 11
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
    }
}

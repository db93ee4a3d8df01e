import QtQuick 2.5
import Zekra 1.0
import "qrc:/Store/qml"

// The document templates of the welcome dialog: one block per template category with the
// templates of its first sub-category, six tiles a line, then the store's top documents. The
// layout is drawn for a width of 1558 and scaled to the panel. A click on a template creates
// a document from it, a click in the store's strip opens the store; done() asks the dialog to
// close.
Item {
    id: panel

    signal done

    readonly property real layoutScale: width / 1558
    readonly property real sideMargin: 45 * layoutScale
    readonly property real tileSpacing: 20 * layoutScale
    readonly property real tileSize: (1558 - 5 * 20 - 2 * 45) / 6 * layoutScale

    Flickable {
        id: flick
        objectName: "templateFlickable"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.height + 40

        Column {
            id: column
            x: panel.sideMargin
            y: 20
            width: panel.width - 2 * panel.sideMargin
            spacing: 20

            Text {
                text: "模板"
                font.family: uiStyle.contextFontFamily
                font.pixelSize: 20
                color: uiStyle.foregroundColor
            }

            Repeater {
                model: Resource.documentTemplateCategorize
                Column {
                    id: block
                    readonly property var templates: modelData.subCategorize.length > 0
                                                     ? modelData.subCategorize[0].items : []
                    width: column.width
                    spacing: 20
                    Text {
                        text: modelData.name
                        font.family: uiStyle.contextFontFamily
                        font.pixelSize: 20
                        color: uiStyle.foregroundColor
                    }
                    Flow {
                        width: parent.width
                        spacing: panel.tileSpacing
                        visible: block.templates.length > 0
                        Repeater {
                            model: block.templates
                            Item {
                                objectName: "templateTile"
                                readonly property string guid: modelData.guid
                                width: panel.tileSize
                                height: panel.tileSize
                                Rectangle {
                                    anchors.fill: parent
                                    color: "#535353"
                                    opacity: tileArea.pressed ? 0.5 : 0.08
                                }
                                Image {
                                    anchors.fill: parent
                                    anchors.margins: 4
                                    asynchronous: true
                                    fillMode: Image.PreserveAspectFit
                                    source: modelData.icon
                                }
                                MouseArea {
                                    id: tileArea
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: {
                                        zActions.createDocument(modelData.guid)
                                        panel.done()
                                    }
                                }
                            }
                        }
                    }
                }
            }

            ZStoreTopDocument {
                objectName: "storeTopDocument"
                width: column.width
                onDone: panel.done()
            }
        }
    }

    ZScrollBar {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.rightMargin: 4
        flickable: flick
    }
}

import QtQuick 2.5
import Zekra 1.0

// The shape style bubble: the styles in use and the shape style packages, six to a row. A
// click gives the edited shape the style (or reports it without a shape).
ZTopArrowBubble {
    id: bubble

    property var editShape: null
    property string iconPathStr: ""
    property var styleModel: []

    signal styleSelect(var style)

    width: 460
    height: 565 + arrowHeight

    // One entry per list: the styles in use (when there are any), then every shape style
    // category with its first sub-category and its package.
    function rebuildModel() {
        var entries = []
        var used = Resource.usedShapeStyleCategorize
        if (used && used.items && used.items.length > 0)
            entries.push({ "name": "当前使用", "sub": used, "pkGuid": "" })
        var categories = Resource.shapeStyleCategorize
        for (var i = 0; i < categories.length; ++i) {
            var category = categories[i]
            var subs = category.subCategorize
            entries.push({ "name": category.name, "sub": subs && subs.length > 0 ? subs[0] : null,
                           "pkGuid": category.pkGuid() })
        }
        styleModel = entries
    }

    function chooseStyle(style) {
        if (editShape)
            History.modifyShapeStyle(editShape, style)
        else
            bubble.styleSelect(style)
    }

    Component.onCompleted: rebuildModel()
    Connections {
        target: Resource
        function onResourceChanged() { bubble.rebuildModel() }
    }

    ZWeightTitleBar {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 1
        height: 35
        title: "形状样式"
        lightColorTitle: true
        liteSize: true
    }

    ListView {
        id: styleList
        objectName: "styleList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: bottomBar.top
        anchors.leftMargin: 1
        anchors.rightMargin: 1
        clip: true
        model: bubble.styleModel
        boundsBehavior: Flickable.StopAtBounds

        delegate: Column {
            id: entry
            readonly property var sub: modelData.sub
            readonly property var items: sub && sub.items ? sub.items : []
            readonly property bool expanded: !!sub && sub.expand !== false
            width: styleList.width

            ZCollectStyleBar {
                width: parent.width
                height: 35
                title: modelData.name + " (" + entry.items.length + ")"
                expand: entry.expanded
                collectFunc: modelData.pkGuid === "" ? null : function() {
                    if (Designer.editSymbol)
                        Resource.collectShapeStyle(Designer.editSymbol.visual, "shapeStyle",
                                                   modelData.pkGuid)
                }
                onClicked: if (entry.sub) entry.sub.expand = !entry.expanded
            }
            Grid {
                columns: 6
                visible: entry.expanded
                Repeater {
                    model: entry.expanded ? entry.items : []
                    Rectangle {
                        objectName: "styleCell"
                        width: 75
                        height: 75
                        color: cellArea.pressed ? "#aaaaaa" : cellArea.containsMouse ? "#dddddd"
                                                                                     : "transparent"
                        ZShapeStyleIcon {
                            anchors.centerIn: parent
                            width: 60
                            height: 60
                            source: modelData
                            pathStr: bubble.iconPathStr
                        }
                        MouseArea {
                            id: cellArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: bubble.chooseStyle(modelData)
                        }
                    }
                }
            }
        }
    }

    ZScrollBar {
        anchors.right: styleList.right
        anchors.top: styleList.top
        anchors.bottom: styleList.bottom
        flickable: styleList
    }

    Item {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 40

        Text {
            objectName: "manageLink"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "管理"
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    bubble.dismissPopup()
                    var manager = Zekra.contextProperty("zManagerDialog")
                    if (manager)
                        manager.openWithType(Resource.PT_ShapeStyle)
                }
            }
        }
        Text {
            objectName: "moreLink"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "更多>>"
            color: "#a70000"
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    bubble.dismissPopup()
                    zMainWindow.enterStoreByUse("形状样式")
                }
            }
        }
    }
}

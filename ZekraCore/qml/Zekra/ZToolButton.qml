import QtQuick 2.5

// A square picture button of a tool row. A checkable button shows checked with a framed patch;
// checked is what its owner binds (a click reports, the owner decides), so a row of buttons
// bound to one setting always shows that setting.
Rectangle {
    id: root
    property string iconSource: ""
    property bool checkable: false
    property bool checked: false
    property string tooltip: ""
    signal clicked()

    implicitWidth: 28
    implicitHeight: 28
    radius: 2
    opacity: enabled ? 1 : 0.4
    color: area.pressed ? "#aaaaaa"
                        : root.checkable && root.checked ? "#c4c4c4"
                                                         : area.containsMouse ? "#dddddd"
                                                                              : "transparent"
    border.color: root.checkable && root.checked ? "#8a8a8a" : "transparent"
    border.width: 1

    Image {
        anchors.centerIn: parent
        width: Math.min(parent.width - 4, sourceSize.width)
        height: Math.min(parent.height - 4, sourceSize.height)
        fillMode: Image.PreserveAspectFit
        source: root.iconSource.indexOf(":/") === 0 ? "qrc" + root.iconSource : root.iconSource
    }
    ZButtonArea {
        id: area
        anchors.fill: parent
        tooltip: root.tooltip
        onClicked: root.clicked()
    }
}

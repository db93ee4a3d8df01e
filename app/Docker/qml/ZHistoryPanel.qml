import QtQuick 2.5
import Zekra 1.0

// The history panel of the right dock: "初始状态" (the document as opened or made), then the
// steps of the undo history, oldest first, each by its text. The row of the state the document
// is in is highlighted and the undone steps are grey. A click on a row brings the document to
// that state: the history undoes or redoes the steps between one by one, as the edit menu would.
FocusScope {
    id: panel
    objectName: "historyPanel"

    readonly property int rowHeight: 24
    // The state the document is in: how many steps are applied (0: the initial state).
    readonly property int current: History.currentIndex !== undefined ? History.currentIndex : 0

    // Brings the document to state (0 to the number of steps).
    function jumpTo(state) {
        if (state !== current)
            History.jumpTo(state)
    }

    // The current state's row stays in view: the newest step after an edit, the target of a
    // jump.
    function showCurrent() {
        if (current === 0)
            list.positionViewAtBeginning()
        else
            list.positionViewAtIndex(current - 1, ListView.Contain)
    }
    onCurrentChanged: Qt.callLater(showCurrent)

    ZWeightTitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 30
        title: "历史记录"
    }

    component StepRow: Item {
        id: row
        // The state the row stands for (0: the initial state) and what it shows.
        property int place: 0
        property string label: ""
        property bool done: true
        readonly property bool isCurrent: place === panel.current

        width: list.width
        height: panel.rowHeight

        Rectangle {
            anchors.fill: parent
            color: row.isCurrent ? "#a5a5a5" : rowArea.containsMouse ? "#d4d4d4" : "transparent"
        }
        Text {
            objectName: "historyRowText"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: row.label
            color: row.done ? "#333333" : "#9a9a9a"
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
            font.italic: !row.done
        }
        MouseArea {
            id: rowArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: panel.jumpTo(row.place)
        }
    }

    ListView {
        id: list
        objectName: "historyList"
        anchors.top: titleBar.bottom
        anchors.topMargin: 3
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.bottom: parent.bottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: History.steps ? History.steps : 0

        header: StepRow {
            objectName: "historyRow"
            place: 0
            label: "初始状态"
        }
        delegate: StepRow {
            objectName: "historyRow"
            place: index + 1
            label: model.text
            done: model.done
        }
        Component.onCompleted: Qt.callLater(panel.showCurrent)
    }

    ZScrollBar {
        anchors.right: parent.right
        anchors.top: list.top
        anchors.bottom: list.bottom
        width: 10
        flickable: list
    }
}

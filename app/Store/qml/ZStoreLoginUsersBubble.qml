import QtQuick 2.5
import Zekra 1.0

// The users remembered on this machine, under the login dialog's user field. The current row
// (that of the user shown, then the one under the mouse) is taller, highlighted and carries a
// delete button that forgets its user; a click on a row takes its user and closes the bubble.
// Up to nine users the bubble is as high as its rows, from ten on it scrolls.
Rectangle {
    id: bubble

    readonly property int rowHeight: 25
    readonly property int currentRowHeight: 30
    readonly property int count: list.count

    // The row of the user shown becomes the current one.
    function resetCurrent() {
        var users = User.historyUsers
        list.currentIndex = -1
        for (var i = 0; i < users.length; ++i) {
            if (users[i].loginNEP === User.loginNEP) {
                list.currentIndex = i
                break
            }
        }
        list.positionViewAtIndex(Math.max(0, list.currentIndex), ListView.Contain)
    }

    function open() {
        visible = true
        resetCurrent()
    }

    function close() {
        visible = false
    }

    visible: false
    height: count < 10 ? list.contentHeight + 10 : 100
    color: "white"
    border.color: "#aaaaac"

    // No remembered user left: nothing to show.
    onCountChanged: {
        if (count === 0)
            close()
        else if (visible)
            resetCurrent()
    }

    ListView {
        id: list
        objectName: "usersList"
        anchors.fill: parent
        anchors.margins: 5
        anchors.rightMargin: scrollBar.visible ? scrollBar.width + 6 : 5
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        highlightFollowsCurrentItem: false
        model: User.historyUsers

        delegate: Rectangle {
            id: row
            objectName: "userRow"
            readonly property string loginNEP: modelData ? modelData.loginNEP : ""
            readonly property bool current: ListView.isCurrentItem

            width: list.width
            height: current ? bubble.currentRowHeight : bubble.rowHeight
            color: current ? "#a70000" : "transparent"

            Text {
                objectName: "userRowText"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.right: deleteButton.left
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: row.loginNEP
                color: row.current ? "white" : "#333333"
                font.pixelSize: row.current ? 20 : 16
            }

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onEntered: list.currentIndex = index
                onClicked: {
                    var nep = row.loginNEP
                    bubble.close()
                    User.changeUser(nep)
                }
            }

            Rectangle {
                id: deleteButton
                objectName: "deleteUserButton"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                radius: 10
                visible: row.current
                color: deleteArea.containsMouse ? "#7d0000" : "transparent"
                Text {
                    anchors.centerIn: parent
                    text: "\u2715"
                    color: "white"
                    font.pixelSize: 12
                }
                MouseArea {
                    id: deleteArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: User.deleteHistoryUser(row.loginNEP)
                }
            }
        }
    }

    ZStoreScrollBar {
        id: scrollBar
        objectName: "usersScrollBar"
        anchors.right: parent.right
        anchors.rightMargin: 3
        anchors.top: parent.top
        anchors.topMargin: 5
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 5
        flickable: list
    }
}

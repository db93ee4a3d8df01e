import QtQuick 2.14
import Zekra 1.0

// The credits pages of the personal centre: the balance, and the page they were opened on
// ("我的积分", "充值" or "提现"), taken from storeUIManager.creditsInitTab as they are made.
Item {
    id: credits

    implicitHeight: panel.y + panel.height + 30

    QtObject {
        id: creditsPanelManager
        objectName: "creditsPanelManager"

        // The page shown.
        property string currentLeftItem: ""
        property color bgColor: "#EEEEEE"
        property color borderColor: "#CCCCCC"
    }

    Component.onCompleted: creditsPanelManager.currentLeftItem = storeUIManager.creditsInitTab

    Text {
        id: title
        objectName: "storeCreditsTitle"
        y: 18
        text: "积分管理"
        color: "#333333"
        font.family: storeUIManager.basicFontFamily
        font.pixelSize: 20
    }

    Rectangle {
        id: panel
        y: title.y + title.height + 16
        width: parent.width
        height: column.y + column.height + 30
        color: "white"
        border.color: creditsPanelManager.borderColor

        Column {
            id: column
            x: 30
            y: 20
            width: parent.width - 2 * x
            spacing: 16

            ZStoreCPText {
                objectName: "storeCreditsTab"
                text: creditsPanelManager.currentLeftItem
                color: "#333333"
                font.pixelSize: 18
                font.bold: true
            }
            Row {
                ZStoreCPText {
                    text: "积分："
                    color: "#68686A"
                }
                ZStoreCPText {
                    objectName: "storeCreditsBalance"
                    text: String(User.credits)
                    color: "#333333"
                }
            }
            ZStoreMAText {
                objectName: "storeCreditsBack"
                text: "返回个人资料"
                normalColor: "#2D74C4"
                font.underline: true
                onClicked: storeUIManager.currentProfileTab = "Base"
            }
        }
    }
}

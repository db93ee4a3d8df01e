import QtQuick 2.5
import Zekra 1.0

// The personal centre tab: the account's name (else its login name) while logged in.
Column {
    id: profile

    readonly property string userName: User.logined ? (User.name !== "" ? User.name
                                                                        : User.loginNEP)
                                                    : ""

    spacing: 16

    Item {
        width: parent.width
        height: 20
    }

    Row {
        x: 40
        spacing: 20

        Image {
            width: 64
            height: 64
            sourceSize.width: 64
            sourceSize.height: 64
            source: "qrc:/StoreImg/images/Store/user.png"
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            ZStoreCPText {
                objectName: "storeProfileName"
                text: profile.userName !== "" ? profile.userName : "尚未登录"
                font.pixelSize: 20
                font.bold: true
            }
            ZStoreSimpleText {
                visible: User.logined && User.name === ""
                text: "尚未设置用户名"
            }
        }
    }

    Item {
        width: parent.width
        height: 40
    }
}

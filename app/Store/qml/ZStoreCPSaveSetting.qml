import QtQuick 2.14
import Zekra 1.0

// The security settings of the personal centre: the password's level, the bound e-mail address
// with its activation state, the bound phone number, each with the way to its change page. The
// profile is asked for again each time the page shows, so an address activated in the browser
// meanwhile shows as such.
//
// While the address is not activated, the activation mail can be sent again; the button then
// rests for resendActivationInterval ms.
Item {
    id: setting

    // How long the resend button rests after a resend; tests shorten it.
    property int resendActivationInterval: 1800000
    readonly property bool resendResting: resendTimer.running

    readonly property int labelWidth: 170
    readonly property int rowHeight: 44

    implicitHeight: panel.y + panel.height + 30

    function levelText(level) {
        if (level >= 2)
            return "强"
        if (level === 1)
            return "中"
        return "弱"
    }

    function refresh() {
        if (visible)
            User.requestBaseUserInfo()
    }

    function resendActivation() {
        if (resendTimer.running || User.emailVerified !== 0 || User.email === "")
            return
        User.requestSignUpEMailActiveLink()
        resendTimer.start()
    }

    onVisibleChanged: {
        if (visible)
            Qt.callLater(refresh)
    }
    Component.onCompleted: {
        if (visible)
            Qt.callLater(refresh)
    }

    Timer {
        id: resendTimer
        interval: setting.resendActivationInterval
    }

    component RowLabel: ZStoreCPText {
        width: setting.labelWidth
        height: setting.rowHeight
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        color: "#68686A"
    }
    component RowValue: ZStoreCPText {
        height: setting.rowHeight
        verticalAlignment: Text.AlignVCenter
        color: "#333333"
    }
    // The buttons of one column, at the right end of their row.
    component RowButton: ZStoreBlueButton {
        anchors.verticalCenter: parent.verticalCenter
        width: 130
        height: 28
    }

    Text {
        id: title
        y: 18
        text: "安全设置"
        color: "#333333"
        font.family: storeUIManager.basicFontFamily
        font.pixelSize: 20
    }

    Rectangle {
        id: panel
        y: title.y + title.height + 16
        width: parent.width
        height: form.y + form.height + 30
        color: "white"
        border.color: "#DDDDDF"

        Column {
            id: form
            x: 30
            y: 24
            width: parent.width - 2 * x

            // Password.
            Item {
                width: parent.width
                height: setting.rowHeight
                Row {
                    RowLabel { text: "您当前的密码等级：" }
                    RowValue {
                        objectName: "storeSecurityLevel"
                        text: setting.levelText(User.passwordLevel)
                        color: User.passwordLevel >= 2 ? "#1DA2B3"
                                                       : (User.passwordLevel === 1 ? "#E08A00"
                                                                                   : "red")
                    }
                }
                RowButton {
                    objectName: "storeSecurityModifyPassword"
                    anchors.right: parent.right
                    text: "修改密码"
                    onClicked: storeUIManager.currentProfileTab = "ModifyPassword"
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: "#EEEEF0"
            }

            // E-mail address.
            Item {
                width: parent.width
                height: setting.rowHeight
                Row {
                    RowLabel {
                        objectName: "storeSecurityMailLabel"
                        text: User.email !== "" ? "当前绑定的邮箱：" : "未绑定邮箱"
                    }
                    RowValue {
                        objectName: "storeSecurityMail"
                        visible: User.email !== ""
                        text: User.email
                    }
                    Item {
                        width: 6
                        height: 1
                    }
                    RowValue {
                        objectName: "storeSecurityMailState"
                        visible: User.email !== "" && User.emailVerified === 0
                        text: "(邮箱未激活)"
                        color: "red"
                    }
                }
                Row {
                    anchors.right: parent.right
                    height: parent.height
                    spacing: 12
                    RowButton {
                        id: resendButton
                        objectName: "storeSecurityResend"
                        visible: User.email !== "" && User.emailVerified === 0
                        enabled: !setting.resendResting
                        text: setting.resendResting ? "30分钟后可重发" : "重新发送激活邮件"
                        onClicked: setting.resendActivation()
                        // Grey while it rests.
                        states: State {
                            when: setting.resendResting
                            PropertyChanges {
                                target: resendButton
                                color: "#AAAAAC"
                                opacity: 1
                            }
                        }
                    }
                    RowButton {
                        objectName: "storeSecurityModifyMail"
                        text: "修改绑定邮箱"
                        onClicked: storeUIManager.currentProfileTab = "ModifyMail"
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: "#EEEEF0"
            }

            // Phone number.
            Item {
                width: parent.width
                height: setting.rowHeight
                Row {
                    RowLabel {
                        objectName: "storeSecurityPhoneLabel"
                        text: User.phone !== "" ? "当前绑定手机：" : "未绑定手机"
                    }
                    RowValue {
                        objectName: "storeSecurityPhone"
                        visible: User.phone !== ""
                        text: User.phone
                    }
                }
                RowButton {
                    objectName: "storeSecurityModifyPhone"
                    anchors.right: parent.right
                    text: "修改绑定手机"
                    onClicked: storeUIManager.currentProfileTab = "ModifyPhone"
                }
            }

            Item {
                width: 1
                height: 20
            }
            Row {
                x: setting.labelWidth
                spacing: 30
                ZStoreMAText {
                    objectName: "storeSecurityBack"
                    text: "返回个人资料"
                    normalColor: "#2D74C4"
                    font.underline: true
                    onClicked: storeUIManager.currentProfileTab = "Base"
                }
                ZStoreMAText {
                    objectName: "storeSecurityCredits"
                    text: "进入积分管理"
                    normalColor: "#2D74C4"
                    font.underline: true
                    onClicked: storeUIManager.currentProfileTab = "Credits"
                }
            }
        }
    }
}

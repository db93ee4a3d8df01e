import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The password change of the personal centre: the old password, the new one twice and a bar
// of the new one's strength. The old password is compared with the account's digest only when
// the account knows one (a password typed in this run); after a remembered login the server
// alone decides. A change that succeeds ends the login: the user logs in again with the new
// password.
Item {
    id: page

    // The form takes input (false while the change runs).
    property bool __contextEnable: true
    // A change was sent and its reply is awaited.
    property bool __waiting: false
    // The result tip's blink length; tests shorten it.
    property alias blinkInterval: modifyTip.blinkInterval
    readonly property alias tip: modifyTip

    readonly property string oldPassword: oldInput.text
    readonly property string newPassword: newInput.text
    readonly property string againPassword: againInput.text
    // The typed old password is known to be wrong: the account knows its digest and it differs.
    readonly property bool oldWrong: oldPassword !== "" && User.password !== ""
                                     && User.cryptoPassword(oldPassword) !== User.password
    readonly property bool againDiffers: againPassword !== "" && againPassword !== newPassword
    readonly property int newLevel: CommonFunc.passwordLevel(newPassword)
    readonly property bool canSave: oldPassword !== "" && !oldWrong
                                    && newPassword === againPassword
                                    && CommonFunc.validPassword(newPassword)
    // Input and the back link are taken neither while the change runs nor while the tip blinks.
    readonly property bool formActive: __contextEnable && !modifyTip.running

    implicitHeight: 500

    function reset() {
        oldInput.text = ""
        newInput.text = ""
        againInput.text = ""
        __contextEnable = true
        __waiting = false
    }

    function save() {
        if (!formActive || !canSave)
            return
        __contextEnable = false
        __waiting = true
        User.modifyPassword(User.cryptoPassword(oldPassword), User.cryptoPassword(newPassword),
                            CommonFunc.passwordLevel(newPassword))
        modifyTip.start("waiting", "")
    }

    function takeReply(text) {
        var code = ""
        try {
            var reply = JSON.parse(text)
            if (reply !== null && typeof reply === "object" && reply.statusCode !== undefined)
                code = String(reply.statusCode)
        } catch (e) {
            code = ""
        }
        if (code === "")
            console.debug("响应格式不正确")
        __waiting = false
        __contextEnable = true
        if (code === StatusCodeFunc.statusCode.modifyPasswordSuccess) {
            modifyTip.start("success", "")
        } else if (code === StatusCodeFunc.statusCode.passwordError) {
            modifyTip.start("failure", "原始密码不正确")
        } else if (code === StatusCodeFunc.statusCode.netError || code === "") {
            modifyTip.start("failure", "")
        } else {
            modifyTip.start("failure", StatusCodeFunc.parseReplyInfo(code))
        }
    }

    // The changed password ends the login: the store goes back to its home page and the login
    // dialog opens for the same user, whose remembered login is forgotten.
    function finishChange() {
        zStoreWindow.searchByCondition("")
        var name = User.loginNEP
        User.logout()
        User.deleteHistoryUser(name)
        User.loginNEP = name
        zDialogSet.openLoginDlg()
    }

    onVisibleChanged: {
        if (visible)
            reset()
    }

    Connections {
        // Connected while the page shows and a change waits for its reply.
        target: page.visible && page.__waiting ? User : null
        function onReplyInfoChanged() { page.takeReply(User.replyInfo) }
    }

    Text {
        x: 0
        y: 18
        text: "修改密码"
        color: "#333333"
        font.family: storeUIManager.basicFontFamily
        font.pixelSize: 20
    }

    Column {
        id: form
        x: 60
        y: 70
        spacing: 22
        enabled: page.formActive

        Row {
            spacing: 12
            ZStoreCPText {
                width: 150
                height: oldInput.height
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: "原始密码："
            }
            ZStoreCPTextField {
                id: oldInput
                objectName: "storeModifyOld"
                width: 260
                height: 34
                border: true
                echoMode: TextInput.Password
                maximumLength: 30
                KeyNavigation.tab: newInput
                onAccepted: page.save()
            }
            ZStoreCPText {
                objectName: "storeModifyOldHint"
                height: oldInput.height
                verticalAlignment: Text.AlignVCenter
                visible: page.oldWrong
                text: "原始密码不正确"
                color: "#E0262B"
                font.pixelSize: 14
            }
        }

        Row {
            spacing: 12
            ZStoreCPText {
                width: 150
                height: newInput.height
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: "新密码："
            }
            ZStoreCPTextField {
                id: newInput
                objectName: "storeModifyNew"
                width: 260
                height: 34
                border: true
                echoMode: TextInput.Password
                placeholderText: "长度范围6~30位"
                maximumLength: 30
                validator: RegExpValidator { regExp: CommonFunc.passwordRegExp() }
                KeyNavigation.tab: againInput
                onAccepted: page.save()
            }
            // The strength of the new password: block i is dark from level i on.
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Repeater {
                    model: ["弱", "中", "强"]
                    Rectangle {
                        objectName: "storeModifyBar" + index
                        width: 44
                        height: 18
                        color: page.newLevel >= index ? "#1DA2B3" : "#A1ECE7"
                        Text {
                            anchors.centerIn: parent
                            text: modelData
                            color: "white"
                            font.family: storeUIManager.basicFontFamily
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }

        Row {
            spacing: 12
            ZStoreCPText {
                width: 150
                height: againInput.height
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: "再次输入新密码："
            }
            ZStoreCPTextField {
                id: againInput
                objectName: "storeModifyAgain"
                width: 260
                height: 34
                border: true
                echoMode: TextInput.Password
                maximumLength: 30
                validator: RegExpValidator { regExp: CommonFunc.passwordRegExp() }
                KeyNavigation.tab: oldInput
                onAccepted: page.save()
            }
            ZStoreCPText {
                objectName: "storeModifyAgainHint"
                height: againInput.height
                verticalAlignment: Text.AlignVCenter
                visible: page.againDiffers
                text: "两次密码不一致"
                color: "#E0262B"
                font.pixelSize: 14
            }
        }

        Row {
            spacing: 24
            Item {
                width: 150 - 24 + 12
                height: 1
            }
            ZStoreButton {
                objectName: "storeModifySave"
                width: 100
                height: 34
                fontSize: 16
                text: "保存"
                grayDisable: !page.canSave
                onClicked: page.save()
            }
            ZStoreMAText {
                objectName: "storeModifyBack"
                anchors.verticalCenter: parent.verticalCenter
                text: "返回放弃修改"
                normalColor: "#2D74C4"
                font.underline: true
                onClicked: storeUIManager.currentProfileTab = "SaveSetting"
            }
        }
    }

    ZStoreModifyTip {
        id: modifyTip
        objectName: "storeModifyTip"
        anchors.centerIn: parent
        z: 10
        onStoped: {
            if (status === "success")
                page.finishChange()
        }
    }
}

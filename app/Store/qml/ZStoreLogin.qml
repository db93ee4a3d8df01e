import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The login dialog: the user (name, e-mail or phone) with the users remembered on this machine,
// the password, and the choices to remember the password and to log in automatically.
//
// A remembered user's password is never known here: the field then shows as many placeholder
// characters as the password had, and the login sends the remembered token instead of a digest
// of the field. Focusing the password field drops the placeholder, so the user may type the
// password instead. "注  册" and "忘记密码" replace this dialog by the registration or the retrieval
// dialog. A login that runs when the dialog closes still ends in the account.
ZStoreDialog {
    id: dialog

    // The password field shows the placeholder of a remembered password.
    property bool rememberedShown: false
    // The login name last taken from the account, to notice when the account changes it.
    property string __shownNEP: ""
    // The tip shown as the dialog opens (an expired session's).
    property string openingTip: ""
    // The running login replays a remembered token.
    property bool __tokenLogin: false
    // The account's login name before the running login, given back when the server knows no
    // such user, so a mistyped name is not offered at the next opening.
    property string __previousNEP: ""

    readonly property string userTip: "请输入注册的用户名、邮箱或手机号"
    readonly property string passwordTip: "密码格式不正确"

    // The placeholder of a remembered password: the password's length in "a".
    function showRememberedPassword() {
        var placeholder = ""
        for (var i = 0; i < User.passwordLength; ++i)
            placeholder += "a"
        rememberedShown = true
        passwordInput.text = placeholder
    }

    function clearPassword() {
        rememberedShown = false
        passwordInput.text = ""
    }

    // Shows the placeholder when the user in the field has a remembered login, after taking that
    // user's password length and choices into the account. False when there is none.
    function showRememberedOf(nep) {
        if (nep === "" || User.passwordOfNEP(nep) === "")
            return false
        if (User.loginNEP !== nep || !rememberedShown)
            User.changeUser(nep)
        showRememberedPassword()
        return true
    }

    // The user field shows the account's login name whenever the account changes it (the
    // bubble, the wheel, a deleted record), and keeps what is being typed otherwise.
    function followAccount() {
        if (User.loginNEP === __shownNEP)
            return
        __shownNEP = User.loginNEP
        userInput.text = User.loginNEP
    }

    // The typed user becomes the account's login name.
    function commitUser() {
        __shownNEP = userInput.text
        User.loginNEP = userInput.text
    }

    function login() {
        if (showCancelButton)
            return
        var nep = userInput.text
        if (nep.length < 2) {
            tipText = userTip
            return
        }
        var password = passwordInput.text
        if (password.length < 6) {
            tipText = passwordTip
            return
        }
        __previousNEP = User.loginNEP
        commitUser()
        var digest = rememberedShown ? User.passwordOfNEP(nep) : User.cryptoPassword(password)
        tipText = ""
        showCancelButton = true
        __tokenLogin = rememberedShown
        User.login(nep, digest, password.length)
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
        // Another page's reply says nothing here; a login that ends after a cancel still
        // closes the dialog.
        if (!showCancelButton && code !== StatusCodeFunc.statusCode.loginSuccess)
            return
        showCancelButton = false
        tipText = StatusCodeFunc.parseReplyInfo(code)
        // The user typed no password: a refused remembered login has expired.
        if (__tokenLogin && code.indexOf("s1102") === 0)
            tipText = "登录已过期，请重新登录"
        __tokenLogin = false
        if (code === StatusCodeFunc.statusCode.loginNoUser
                || code === StatusCodeFunc.statusCode.loginNoPhone
                || code === StatusCodeFunc.statusCode.loginNoEMail) {
            // The field keeps what was typed, to be corrected.
            __shownNEP = __previousNEP
            User.loginNEP = __previousNEP
        }
        if (code === StatusCodeFunc.statusCode.loginSuccess) {
            User.logined = true
            close()
            return
        }
        dropForgottenPassword()
    }

    // A remembered login that was forgotten (refused by the server, or "记住密码" unticked) leaves
    // nothing behind the placeholder: the user types the password again.
    function dropForgottenPassword() {
        if (rememberedShown && User.passwordOfNEP(userInput.text) === "")
            clearPassword()
    }

    function reset() {
        tipText = openingTip
        showCancelButton = false
        usersBubble.close()
        clearPassword()
        __shownNEP = User.loginNEP
        userInput.text = User.loginNEP
        if (User.passwordOfNEP(User.loginNEP) !== "") {
            User.changeUser(User.loginNEP)
            showRememberedPassword()
        }
        userInput.forceActiveFocus()
    }

    onVisibleChanged: {
        if (visible)
            reset()
    }

    onClickLogin: login()
    onClickRegister: zDialogSet.openRegisterDlg({ x: dialog.x, y: dialog.y })

    Connections {
        // Connected while the dialog shows.
        target: dialog.visible ? User : null
        function onReplyInfoChanged() { dialog.takeReply(User.replyInfo) }
        function onUserInfoChanged() { dialog.followAccount() }
    }

    Item {
        id: form
        anchors.fill: parent

        // A press outside the bubble closes it.
        MouseArea {
            anchors.fill: parent
            z: 9
            visible: usersBubble.visible
            onPressed: usersBubble.close()
        }

        Rectangle {
            id: userField
            objectName: "userField"
            x: (parent.width - width) / 2
            y: 26
            width: 320
            height: 36
            color: "white"
            border.color: userInput.activeFocus ? "#a70000" : "#aaaaac"

            TextInput {
                id: userInput
                objectName: "userInput"
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.right: dropDownButton.visible ? dropDownButton.left : parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                selectByMouse: true
                color: "#333333"
                selectionColor: "#a70000"
                font.pixelSize: 16
                KeyNavigation.tab: passwordInput

                onActiveFocusChanged: {
                    if (activeFocus) {
                        // The reason the dialog opened for stays until the user logs in.
                        if (dialog.tipText !== dialog.openingTip)
                            dialog.tipText = ""
                        dialog.showRememberedOf(text)
                    } else if (dialog.visible) {
                        dialog.commitUser()
                    }
                }
                onTextChanged: {
                    if (!dialog.showRememberedOf(text)) {
                        dialog.clearPassword()
                        // A user being typed gets both ticked; the account's own name, shown
                        // again after a logout, keeps what the logout left.
                        if (text !== dialog.__shownNEP) {
                            User.rememberPassword = true
                            User.autoLogin = true
                        }
                    }
                }
                Keys.onReturnPressed: dialog.login()
                Keys.onEnterPressed: dialog.login()
            }

            Text {
                anchors.fill: userInput
                verticalAlignment: Text.AlignVCenter
                visible: userInput.text === "" && !userInput.activeFocus
                text: "用户名/邮箱/手机"
                color: "#aaaaac"
                font: userInput.font
            }

            // Opens the remembered users; the wheel over it goes through them.
            Rectangle {
                id: dropDownButton
                objectName: "usersDropDownButton"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.margins: 1
                width: 32
                visible: User.historyUsers.length > 0
                color: dropDownArea.containsMouse ? "#eeeeee" : "white"
                Text {
                    anchors.centerIn: parent
                    text: usersBubble.visible ? "\u25B4" : "\u25BE"
                    color: "#666666"
                    font.pixelSize: 16
                }
                MouseArea {
                    id: dropDownArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        if (usersBubble.visible) {
                            usersBubble.close()
                        } else {
                            dialog.commitUser()
                            usersBubble.open()
                        }
                    }
                    onWheel: {
                        dialog.commitUser()
                        User.changeUser(wheel.angleDelta.y !== 0)
                    }
                }
            }
        }

        Rectangle {
            id: passwordField
            objectName: "passwordField"
            x: userField.x
            y: userField.y + userField.height + 16
            width: userField.width
            height: userField.height
            color: "white"
            border.color: passwordInput.activeFocus ? "#a70000" : "#aaaaac"

            TextInput {
                id: passwordInput
                objectName: "passwordInput"
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                echoMode: TextInput.Password
                color: "#333333"
                selectionColor: "#a70000"
                font.pixelSize: 16
                validator: RegExpValidator {
                    regExp: CommonFunc.passwordRegExp()
                }
                KeyNavigation.backtab: userInput

                // The placeholder of a remembered password gives way to the typed password.
                onActiveFocusChanged: {
                    if (activeFocus && dialog.rememberedShown)
                        dialog.clearPassword()
                }
                Keys.onReturnPressed: dialog.login()
                Keys.onEnterPressed: dialog.login()
            }

            Text {
                anchors.fill: passwordInput
                verticalAlignment: Text.AlignVCenter
                visible: passwordInput.text === "" && !passwordInput.activeFocus
                text: "请输入密码"
                color: "#aaaaac"
                font: passwordInput.font
            }
        }

        Text {
            objectName: "forgetPasswordLink"
            anchors.left: passwordField.right
            anchors.leftMargin: 12
            anchors.verticalCenter: passwordField.verticalCenter
            text: "忘记密码"
            color: forgetArea.containsMouse ? "#a70000" : "#2d74c4"
            font.pixelSize: 14
            font.underline: forgetArea.containsMouse
            MouseArea {
                id: forgetArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: zDialogSet.openRetrievePasswordDlg()
            }
        }

        Row {
            x: passwordField.x
            y: passwordField.y + passwordField.height + 18
            spacing: 40

            ZStoreCheckBox {
                id: rememberCheckBox
                objectName: "rememberPasswordCheckBox"
                label: "记住密码"
                checked: User.rememberPassword
                onClicked: {
                    dialog.commitUser()
                    User.rememberPassword = checked
                    checked = Qt.binding(function() { return User.rememberPassword })
                    dialog.dropForgottenPassword()
                }
            }
            ZStoreCheckBox {
                id: autoLoginCheckBox
                objectName: "autoLoginCheckBox"
                label: "自动登录"
                checked: User.autoLogin
                onClicked: {
                    dialog.commitUser()
                    User.autoLogin = checked
                    checked = Qt.binding(function() { return User.autoLogin })
                    dialog.dropForgottenPassword()
                }
            }
        }

        ZStoreLoginUsersBubble {
            id: usersBubble
            objectName: "usersBubble"
            z: 10
            x: userField.x
            y: userField.y + userField.height
            width: userField.width
        }
    }
}

import QtQuick 2.5
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The registration dialog, by e-mail only: the e-mail address, the password twice, a picture
// code and the agreement. Each field is checked as the focus leaves it; "注  册" checks them all
// in a fixed order, the first failure setting the tip, and only then sends the registration.
// "登  录" replaces the dialog by the login dialog at the same place.
ZStoreDialog {
    id: dialog

    // The picture code drawn last: four letters or digits. A convenience check of the dialog
    // only; the server never sees it.
    property string code: ""
    // The drawing of each character of the code: rotation, top offset, colour and outline.
    property var codeStyles: []
    // The server reported the e-mail address as taken; typing in the e-mail field clears it.
    property bool emailTaken: false
    // The agreement box is ticked.
    property alias agreed: agreeBox.checked
    // The form takes input (false while the registration runs).
    property bool formEnabled: true
    // The agreement dialog, while it exists.
    readonly property alias protocolDialog: protocolLoader.item

    readonly property string codeCharacters:
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"

    // Focus changes check the fields only while the form takes input: the focus that leaves a
    // field as the form is disabled or the dialog hides must not send an e-mail check, which
    // would take the place of the running registration.
    function checksFocus() {
        return visible && formEnabled
    }

    function randomInt(count) {
        return Math.floor(Math.random() * count)
    }

    function randomColor() {
        return Qt.rgba(Math.random(), Math.random(), Math.random(), 0.5 + Math.random() / 2)
    }

    // Draws a new code, never the same as the one it replaces.
    function newCode() {
        var text = ""
        do {
            text = ""
            for (var i = 0; i < 4; ++i)
                text += codeCharacters.charAt(randomInt(codeCharacters.length))
        } while (text === code)
        var styles = []
        for (var j = 0; j < text.length; ++j) {
            styles.push({
                rotation: randomInt(90) - 45,
                offset: randomInt(10),
                color: randomColor(),
                outline: randomColor()
            })
        }
        codeStyles = styles
        code = text
    }

    function codeMatches(typed) {
        return typed.toLowerCase() === code.toLowerCase()
    }

    function checkEMailField() {
        var mail = emailField.text
        if (!CommonFunc.validMail(mail)) {
            tipText = "邮箱格式不正确"
            return
        }
        tipText = ""
        User.checkedEMail(mail)
    }

    function checkPasswordField() {
        var length = passwordField.text.length
        tipText = length < 6 || length > 30 ? "密码长度为: 6~30" : ""
    }

    function checkRepeatField() {
        var repeat = repeatField.text
        tipText = repeat !== "" && repeat !== passwordField.text ? "两次密码不一致，请重新输入" : ""
    }

    function checkCodeField() {
        var typed = codeField.text
        tipText = typed !== "" && !codeMatches(typed) ? "验证码不正确，请重新输入" : ""
    }

    // The checks of "注  册" in their order; the message of the first failure, else "".
    function registrationFault() {
        var password = passwordField.text
        var mail = emailField.text
        if (emailTaken)
            return "该邮箱已注册"
        if (password.length < 6 || password.length > 30)
            return "密码长度范围: 6~30"
        if (password !== repeatField.text)
            return "两次密码不一致"
        if (!CommonFunc.validPassword(password))
            return "密码格式不正确"
        if (mail === "")
            return "邮箱不能为空"
        if (!CommonFunc.validMail(mail))
            return "邮箱格式不正确"
        if (!codeMatches(codeField.text)) {
            newCode()
            return "验证码不正确"
        }
        if (!agreed)
            return "请先阅读协议"
        return ""
    }

    function register() {
        var fault = registrationFault()
        tipText = fault
        if (fault !== "")
            return
        var password = passwordField.text
        formEnabled = false
        showCancelButton = true
        User.registerUser("", User.cryptoPassword(password), emailField.text, "",
                          CommonFunc.passwordLevel(password), password.length)
        newCode()
    }

    // Every reply on the account's channel while the dialog is shown.
    function takeReply() {
        var code = ""
        var reply = null
        try {
            reply = JSON.parse(User.replyInfo)
        } catch (e) {
            reply = null
        }
        if (reply !== null && typeof reply === "object" && reply.statusCode !== undefined)
            code = String(reply.statusCode)
        else
            console.log("响应格式不正确")
        showCancelButton = false
        formEnabled = true
        tipText = StatusCodeFunc.parseReplyInfo(code)
        if (code === StatusCodeFunc.statusCode.repeatEMail)
            emailTaken = true
        else if (code === StatusCodeFunc.statusCode.registerSuccess) {
            // The account is to be activated from the mail: the user learns where it went.
            var mail = emailField.text
            close()
            zDialogSet.openCommonTipDlg({ msg: "注册成功！激活邮件已发送至 " + mail
                                               + "，请查收邮件并按提示激活账号。" })
        }
    }

    function openProtocol() {
        protocolLoader.active = true
        protocolLoader.item.open(function (agree) {
            if (agree)
                dialog.agreed = true
        })
    }

    onVisibleChanged: {
        if (visible) {
            tipText = ""
            formEnabled = true
            showCancelButton = false
            agreed = false
            emailTaken = false
            User.replyInfoChanged.connect(takeReply)
            newCode()
        } else {
            User.replyInfoChanged.disconnect(takeReply)
            if (protocolLoader.item)
                protocolLoader.item.close()
        }
    }
    Component.onDestruction: User.replyInfoChanged.disconnect(takeReply)

    onClickRegister: register()
    onClickCancel: {
        showCancelButton = false
        formEnabled = true
    }
    onClickLogin: zDialogSet.openLoginDlg({ x: dialog.x, y: dialog.y })

    Column {
        objectName: "registerForm"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 12
        spacing: 10
        enabled: dialog.formEnabled

        ZStoreTextField {
            id: emailField
            objectName: "emailField"
            width: 300
            height: 30
            underline: true
            placeholderText: "请输入邮箱"
            onTextChanged: {
                if (dialog.emailTaken) {
                    dialog.emailTaken = false
                    dialog.tipText = ""
                }
            }
            onActiveFocusChanged: {
                if (!activeFocus && dialog.checksFocus())
                    dialog.checkEMailField()
            }
        }

        ZStoreTextField {
            id: passwordField
            objectName: "passwordField"
            width: 300
            height: 30
            underline: true
            echoMode: TextInput.Password
            placeholderText: "请输入长度范围6~30密码"
            validator: RegExpValidator { regExp: CommonFunc.passwordRegExp() }
            onActiveFocusChanged: {
                if (!activeFocus && dialog.checksFocus())
                    dialog.checkPasswordField()
            }
        }

        ZStoreTextField {
            id: repeatField
            objectName: "repeatPasswordField"
            width: 300
            height: 30
            underline: true
            echoMode: TextInput.Password
            placeholderText: "请输入密码"
            validator: RegExpValidator { regExp: CommonFunc.passwordRegExp() }
            onActiveFocusChanged: {
                if (!activeFocus && dialog.checksFocus())
                    dialog.checkRepeatField()
            }
        }

        Row {
            spacing: 20

            ZStoreTextField {
                id: codeField
                objectName: "codeField"
                width: 180
                height: 30
                underline: true
                placeholderText: "请输入验证码"
                onActiveFocusChanged: {
                    if (dialog.checksFocus())
                        dialog.checkCodeField()
                }
            }

            // The picture code; a click draws a new one.
            Rectangle {
                objectName: "codePicture"
                width: 100
                height: 36
                color: "#eeeeee"
                clip: true

                Row {
                    anchors.centerIn: parent
                    spacing: 2

                    Repeater {
                        model: dialog.code.length
                        Item {
                            readonly property var codeStyle: dialog.codeStyles[index]
                            width: 22
                            height: 36
                            Text {
                                y: codeStyle ? codeStyle.offset - 4 : 0
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: dialog.code.charAt(index)
                                font.pointSize: 24
                                rotation: codeStyle ? codeStyle.rotation : 0
                                color: codeStyle ? codeStyle.color : "black"
                                style: Text.Outline
                                styleColor: codeStyle ? codeStyle.outline : "white"
                            }
                        }
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: dialog.newCode()
                }
            }
        }

        Row {
            spacing: 4

            ZStoreCheckBox {
                id: agreeBox
                objectName: "agreeCheckBox"
                anchors.verticalCenter: parent.verticalCenter
                label: "阅读并同意"
            }

            Text {
                objectName: "protocolLink"
                anchors.verticalCenter: parent.verticalCenter
                text: "《用户服务协议》"
                color: "#1e6fd9"
                font.pixelSize: 14
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: dialog.openProtocol()
                }
            }
        }
    }

    // The agreement dialog, made on first use.
    Loader {
        id: protocolLoader
        active: false
        sourceComponent: Component {
            ZStoreProtocol {
                protocol: "user"
            }
        }
    }
}

import QtQuick 2.14
import QtQuick.Controls 1.4
import Zekra 1.0
import "qrc:/qml/StatusCode.js" as StatusCodeFunc
import "StoreCommon.js" as StoreCommon

// The profile page of the personal centre: "Base" shows the account's name, registration date,
// sex, birthday and credits; "BaseModify" edits the name, the sex and the birthday. Each time
// the page shows, the profile is asked for again, and the replies on the account's channel are
// read while it shows.
//
// A save checks the inputs first and sends nothing when one is wrong. After a saved change of
// the name by which the user logs in, the login ends: the user is logged out, the remembered
// login of the old name is forgotten and the login dialog opens with the new name. Any other
// saved change refreshes the profile and keeps the login.
Item {
    id: base

    readonly property bool modifying: storeUIManager.currentProfileTab === "BaseModify"

    // The line under the form in "BaseModify": the checks' and the server's messages.
    property string tipText: ""
    // The name in the input was refused by the server as taken; editing the name clears it.
    property bool nameTaken: false
    // A save waits for its reply.
    property bool saving: false
    // The profile asked for when the page showed has not come yet.
    property bool refreshing: false
    // Why the last asking for the profile failed; empty while it did not. The values shown are
    // then the ones the program kept from before, which the page says.
    property string refreshFailure: ""
    // What the waiting save sent ({ birthday, sex, name }; sex -1 when none was chosen) and
    // the name before it (oldName).
    property var __sent: null

    readonly property int labelWidth: 110
    readonly property int rowHeight: 40
    readonly property string nameTakenTip: "该用户名已被使用"
    readonly property string birthdayTip: "请输入正确的生日格式"

    implicitHeight: panel.y + panel.height + 30

    // A date of the server ("yyyy-MM-dd", with or without a time after it) as "yyyy-MM-dd";
    // another text as it is.
    function dateText(value) {
        var text = value === undefined || value === null ? "" : String(value)
        var parts = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(text)
        if (parts)
            return parts[1] + "-" + ("0" + parts[2]).slice(-2) + "-" + ("0" + parts[3]).slice(-2)
        var date = new Date(text)
        return text !== "" && !isNaN(date.getTime()) ? Qt.formatDate(date, "yyyy-MM-dd") : text
    }

    function refresh() {
        if (!visible)
            return
        refreshing = true
        User.requestBaseUserInfo()
    }

    // Opens a credits page ("我的积分", "充值" or "提现"): the credits pages start on the page
    // they find in creditsInitTab as they are made.
    function openCredits(page) {
        storeUIManager.creditsInitTab = page
        storeUIManager.currentProfileTab = "Credits"
        storeUIManager.creditsInitTab = "我的积分"
    }

    // The sex as the profile shows it; one the user never chose is not set.
    function sexText(sex) {
        if (sex === 1)
            return "男"
        if (sex === 0)
            return "女"
        return "未设置"
    }

    // The chosen sex: 1 male, 0 female, -1 (not set) while neither is ticked.
    function chosenSex() {
        if (maleButton.checked)
            return 1
        if (femaleButton.checked)
            return 0
        return -1
    }

    // The form starts from the account's values; a sex never chosen ticks neither button.
    function enterModify() {
        saving = false
        nameInput.text = User.name
        maleButton.checked = User.sex === 1
        femaleButton.checked = User.sex === 0
        if (User.sex !== 0 && User.sex !== 1)
            sexGroup.current = null
        birthdayInput.text = dateText(User.birthday)
        nameTaken = false
        tipText = ""
    }

    // The first check the form fails, in order, as its message; empty when all pass.
    function checkMessage() {
        var name = nameInput.text
        var birthday = birthdayInput.text
        if (nameTaken)
            return nameTakenTip
        // No birthday is a birthday not set: an account registered by e-mail has none, and its
        // user may set a name without giving one.
        if (birthday !== ""
                && (!birthdayInput.textInput.acceptableInput || !CommonFunc.validBirthday(birthday)))
            return birthdayTip
        if (CommonFunc.validMail(name))
            return "不能用邮箱作为用户名"
        if (CommonFunc.validPhone(name))
            return "不能用手机号作为用户名"
        if (CommonFunc.validNumber(name))
            return "不能用纯数字作为用户名"
        if (!CommonFunc.validName(name))
            return "用户名格式不正确，用户名支持中文、数字或大小写字母，长度2-20"
        return ""
    }

    function save() {
        if (saving)
            return
        var message = checkMessage()
        tipText = message
        if (message !== "")
            return
        __sent = {
            birthday: birthdayInput.text,
            sex: chosenSex(),
            name: nameInput.text,
            oldName: User.name
        }
        saving = true
        User.updateBaseUserInfo(__sent.birthday, __sent.sex, __sent.name)
    }

    function takeReply(text) {
        var reply = null
        var code = ""
        try {
            reply = JSON.parse(text)
            if (reply !== null && typeof reply === "object" && reply.statusCode !== undefined)
                code = String(reply.statusCode)
        } catch (e) {
            reply = null
        }
        if (code === "")
            console.log("响应格式不正确")
        var codes = StatusCodeFunc.statusCode
        if (code === codes.requestUserInfoSuccess) {
            refreshing = false
            refreshFailure = ""
        } else if (refreshing && !saving && (code === codes.netError || code === codes.needLogin
                                             || code === codes.serverError
                                             || code === codes.dbError)) {
            refreshing = false
            refreshFailure = StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo)
            return
        }
        // The profile replies that the page asks for come on the same channel; they only fill
        // the account.
        if (!saving || code === codes.requestUserInfoSuccess)
            return
        saving = false
        tipText = StatusCodeFunc.parseReplyInfo(code)
        if (code === StatusCodeFunc.statusCode.repeatUser) {
            if (nameInput.text === __sent.name)
                nameTaken = true
        } else if (code === StatusCodeFunc.statusCode.modifyUserInfoSuccess) {
            finishSave(reply.message)
        }
    }

    // Takes a saved change into the account. The reply's message holds the saved values (a
    // null sex: not set); the sent ones stand in for those it lacks.
    function finishSave(message) {
        var sent = __sent
        var saved = message !== null && typeof message === "object" ? message : ({})
        var birthday = sent.birthday
        if (saved.birthday !== undefined)
            birthday = saved.birthday === null ? "" : String(saved.birthday)
        var sex = sent.sex
        if (saved.sex !== undefined)
            sex = saved.sex === null ? -1 : Number(saved.sex)
        var name = saved.name !== undefined && saved.name !== null ? String(saved.name)
                                                                   : sent.name
        storeUIManager.currentProfileTab = "Base"
        User.birthday = birthday
        User.sex = sex
        if (User.loginNEP === sent.oldName && name !== sent.oldName) {
            // The user logs in by the old name, which no longer exists.
            zStoreWindow.searchByCondition("")
            User.logout()
            User.deleteHistoryUser(sent.oldName)
            User.loginNEP = name
            zDialogSet.openLoginDlg()
            return
        }
        User.name = name
        User.requestBaseUserInfo()
    }

    onVisibleChanged: {
        if (visible) {
            Qt.callLater(refresh)
        } else {
            // A reply that comes while the page is away is not read.
            saving = false
        }
    }
    Component.onCompleted: {
        if (visible)
            Qt.callLater(refresh)
        if (modifying)
            enterModify()
    }
    onModifyingChanged: {
        if (modifying)
            enterModify()
    }

    Connections {
        // Connected while the page shows.
        target: base.visible ? User : null
        function onReplyInfoChanged() { base.takeReply(User.replyInfo) }
    }

    component RowLabel: ZStoreCPText {
        width: base.labelWidth
        height: base.rowHeight
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        color: "#68686A"
    }
    component RowValue: ZStoreCPText {
        height: base.rowHeight
        verticalAlignment: Text.AlignVCenter
        color: "#333333"
    }

    Text {
        id: title
        x: 0
        y: 18
        text: "个人资料"
        color: "#333333"
        font.family: storeUIManager.basicFontFamily
        font.pixelSize: 20
    }

    // The profile could not be asked for: the message, "重试", and that the values below are
    // the ones kept from before.
    Row {
        id: staleNotice
        objectName: "storeProfileStale"
        y: title.y + title.height + 16
        spacing: 24
        visible: base.refreshFailure !== ""
        height: visible ? implicitHeight : 0

        ZStoreFailure {
            text: base.refreshFailure
            onRetry: base.refresh()
        }
        ZStoreCPText {
            objectName: "storeProfileStaleText"
            anchors.verticalCenter: parent.verticalCenter
            text: "以下为上次获取的资料，可能不是最新的"
            color: "#a70000"
            font.pixelSize: 14
        }
    }

    Rectangle {
        id: panel
        y: staleNotice.y + staleNotice.height + (staleNotice.visible ? 16 : 0)
        width: parent.width
        height: Math.max(head.y + head.height, form.y + form.height) + 30
        color: "white"
        border.color: "#DDDDDF"

        Image {
            id: head
            objectName: "storeProfileHead"
            x: 40
            y: 30
            width: 100
            height: 100
            sourceSize.width: 100
            sourceSize.height: 100
            source: "qrc:/StoreImg/images/Store/user.png"
        }

        Column {
            id: form
            x: head.x + head.width + 40
            y: 24
            width: parent.width - x - 40

            Row {
                RowLabel { text: "用户名：" }
                RowValue {
                    objectName: "storeProfileName"
                    visible: !base.modifying
                    text: User.name !== "" ? User.name : "未设置"
                }
                Item {
                    visible: base.modifying
                    width: 260
                    height: base.rowHeight
                    ZStoreCPTextField {
                        id: nameInput
                        objectName: "storeProfileNameInput"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 30
                        border: true
                        maximumLength: 40
                        placeholderText: "2-20位中文、数字或字母"
                        onTextChanged: {
                            base.nameTaken = false
                            base.tipText = ""
                        }
                        onAccepted: base.save()
                    }
                }
            }
            Row {
                RowLabel { text: "注册时间：" }
                RowValue {
                    objectName: "storeProfileRegTime"
                    text: base.dateText(User.regTime)
                }
            }
            Row {
                RowLabel { text: "性别：" }
                RowValue {
                    objectName: "storeProfileSex"
                    visible: !base.modifying
                    text: base.sexText(User.sex)
                }
                Row {
                    visible: base.modifying
                    height: base.rowHeight
                    spacing: 30
                    ExclusiveGroup { id: sexGroup }
                    ZRadioButton {
                        id: maleButton
                        objectName: "storeProfileMale"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "男"
                        exclusiveGroup: sexGroup
                    }
                    ZRadioButton {
                        id: femaleButton
                        objectName: "storeProfileFemale"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "女"
                        exclusiveGroup: sexGroup
                    }
                }
            }
            Row {
                RowLabel { text: "生日：" }
                RowValue {
                    objectName: "storeProfileBirthday"
                    visible: !base.modifying
                    text: User.birthday !== "" ? base.dateText(User.birthday) : "未设置"
                }
                Row {
                    visible: base.modifying
                    height: base.rowHeight
                    spacing: 8
                    ZStoreCPTextField {
                        id: birthdayInput
                        objectName: "storeProfileBirthdayInput"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 160
                        height: 30
                        border: true
                        maximumLength: 10
                        placeholderText: "年-月-日（如 1990-01-31）"
                        // A date that exists: months of their length, 29 February in leap
                        // years only, no year 0.
                        validator: RegularExpressionValidator {
                            regularExpression: /^(?:(?:[0-9]{3}[1-9]|[0-9]{2}[1-9][0-9]|[0-9][1-9][0-9]{2}|[1-9][0-9]{3})-(?:(?:0[1-9]|1[0-2])-(?:0[1-9]|1[0-9]|2[0-8])|(?:0[13-9]|1[0-2])-(?:29|30)|(?:0[13578]|1[02])-31)|(?:[0-9]{2}(?:0[48]|[2468][048]|[13579][26])|(?:0[48]|[2468][048]|[13579][26])00)-02-29)$/
                        }
                        onTextChanged: base.tipText = ""
                        onAccepted: base.save()
                    }
                    // Opens the calendar for picking the birthday.
                    Rectangle {
                        id: calendarButton
                        objectName: "storeProfileCalendarButton"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30
                        height: 30
                        color: calendarArea.containsMouse ? "#E5E5E7" : "white"
                        border.color: "#CFCFD1"
                        Rectangle {
                            anchors.centerIn: parent
                            width: 16
                            height: 14
                            color: "transparent"
                            border.color: "#68686A"
                            Rectangle {
                                width: parent.width
                                height: 4
                                color: "#68686A"
                            }
                            Grid {
                                x: 3
                                y: 6
                                columns: 3
                                spacing: 2
                                Repeater {
                                    model: 6
                                    Rectangle {
                                        width: 2
                                        height: 2
                                        color: "#68686A"
                                    }
                                }
                            }
                        }
                        MouseArea {
                            id: calendarArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                var date = new Date(birthdayInput.text)
                                if (birthdayInput.textInput.acceptableInput
                                        && !isNaN(date.getTime()))
                                    calendarBubble.currentDate = new Date(date.getUTCFullYear(),
                                                                          date.getUTCMonth(),
                                                                          date.getUTCDate())
                                calendarBubble.showNew(calendarButton.width,
                                                       calendarButton.height + 2)
                            }
                        }
                        ZCalendarBubble {
                            id: calendarBubble
                            objectName: "storeProfileCalendar"
                            parentItem: calendarButton
                            popupByItem: calendarButton
                            callback: function(date) {
                                birthdayInput.text = Qt.formatDate(date, "yyyy-MM-dd")
                            }
                        }
                    }
                }
            }
            Row {
                RowLabel { text: "积分：" }
                RowValue {
                    objectName: "storeProfileCredits"
                    text: String(User.credits)
                }
                Row {
                    height: base.rowHeight
                    leftPadding: 16
                    spacing: 10
                    ZStoreBlueButton {
                        objectName: "storeProfileRecharge"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 26
                        text: "充值"
                        onClicked: base.openCredits("充值")
                    }
                    ZStoreBlueButton {
                        objectName: "storeProfileWithdraw"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 26
                        text: "提现"
                        onClicked: base.openCredits("提现")
                    }
                }
            }

            Item {
                width: 1
                height: 16
            }
            Row {
                x: base.labelWidth
                spacing: 20
                ZStoreBlueButton {
                    objectName: "storeProfileEdit"
                    visible: !base.modifying
                    width: 110
                    height: 32
                    text: "修改资料"
                    onClicked: storeUIManager.currentProfileTab = "BaseModify"
                }
                ZStoreBlueButton {
                    objectName: "storeProfileSave"
                    visible: base.modifying
                    width: 110
                    height: 32
                    opacity: base.saving ? 0.4 : 1
                    text: "保存"
                    onClicked: base.save()
                }
            }
            Item {
                width: 1
                height: 10
            }
            ZStoreCPText {
                objectName: "storeProfileTip"
                x: base.labelWidth
                visible: base.modifying
                width: form.width - x
                wrapMode: Text.Wrap
                color: "red"
                font.pixelSize: 14
                text: base.tipText
            }
            Item {
                width: 1
                height: 14
            }
            Row {
                x: base.labelWidth
                spacing: 30
                ZStoreMAText {
                    objectName: "storeProfileSecurityLink"
                    text: "进入安全设置"
                    normalColor: "#2D74C4"
                    font.underline: true
                    onClicked: storeUIManager.currentProfileTab = "SaveSetting"
                }
                ZStoreMAText {
                    objectName: "storeProfileCreditsLink"
                    text: "进入积分管理"
                    normalColor: "#2D74C4"
                    font.underline: true
                    onClicked: base.openCredits("我的积分")
                }
                ZStoreMAText {
                    objectName: "storeProfileUploadsLink"
                    text: "我的上传"
                    normalColor: "#2D74C4"
                    font.underline: true
                    onClicked: storeUIManager.currentProfileTab = "Uploads"
                }
            }
        }
    }
}

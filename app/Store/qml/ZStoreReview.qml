import QtQuick 2.5
import QtQuick.Window 2.2
import QtQuick.Controls 1.4
import Zekra 1.0
import "StoreCommon.js" as StoreCommon
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The reviewer's page: the uploaded packages waiting for review, passed or rejected, each with
// its icon, pictures and description (a rejected one with the reason given, a passed one
// marked online or not), and the reviewer's decisions on one package (通过, 不通过 with a
// reason, 上架 or 下架, 删除 after a question naming the package and whether it is online;
// every decision reaches the author's list of uploads). Every answer
// shows in the message line; a failure shows its message with 重试, which sends the failed
// request again. The page belongs to the reviewer who opened it: when
// that account logs out, loses the role or another account logs in, the page closes.
Window {
    id: page
    objectName: "storeReviewPage"

    // "reviewing", "reviewed" or "unreviewed": the chosen tab.
    property string listType: "reviewing"
    // The list whose rows are shown, which differs from listType while the chosen tab's list
    // is being read. Each row offers the decisions of the list it is in.
    property string shownType: ""
    // The last answer; failed tells whether it was a failure.
    property string message: ""
    property bool failed: false
    // What 重试 sends again: the failed operation and its package.
    property string __retryOperation: ""
    property string __retryMd5: ""
    property string __retryReason: ""
    // The reason of the rejection being sent.
    property string __sentReason: ""
    // The shown list is being read again after a decision.
    property bool __refreshing: false
    // The account that opened the page.
    property var __reviewerUid: -1

    readonly property var successCodes: ({
        reviewing: "s000014", reviewed: "s000014", unreviewed: "s000014",
        pass: "s000000", nopass: "s000000", online: "s000016", offline: "s000042",
        "delete": "s000015"
    })
    readonly property var doneTexts: ({
        pass: "已通过审核，等待上架", nopass: "已驳回", online: "已上架，目录中可见",
        offline: "已下架，目录中不再可见", "delete": "已删除"
    })
    // The package 删除 asks about: its MD5, name and whether it is online; empty md5 while
    // no question is open.
    property var deleting: ({ md5: "", name: "", online: false })

    width: 900
    height: 640
    minimumWidth: 700
    minimumHeight: 480
    title: "审核素材包"
    visible: false
    color: "#f5f5f5"

    // Centred on the main window when the page fits on the screen there, else on the screen,
    // as the other store windows open.
    function centre() {
        var main = typeof zMainWindow !== "undefined" ? zMainWindow : null
        var cx = Screen.desktopAvailableWidth / 2
        var cy = Screen.desktopAvailableHeight / 2
        if (main && main.x + (main.width - width) / 2 >= 0 && main.y + (main.height - height) / 2 >= 0
                && main.x + (main.width + width) / 2 <= Screen.desktopAvailableWidth
                && main.y + (main.height + height) / 2 <= Screen.desktopAvailableHeight) {
            cx = main.x + main.width / 2
            cy = main.y + main.height / 2
        }
        x = Math.round(cx - width / 2)
        y = Math.round(cy - height / 2)
    }

    function open() {
        if (!visible)
            centre()
        __reviewerUid = User.uid
        // The pictures' folder on the server comes with the store's first parameters.
        if (Store.packageDesDir === "")
            Store.requestInitParas("", page)
        visible = true
        requestActivate()
        showList(listType)
    }

    function close() {
        deleting = { md5: "", name: "", online: false }
        visible = false
    }

    // 删除 asks first; the answer 删除 sends the deletion.
    function askDelete(pack) {
        deleting = { md5: pack.md5, name: pack.name, online: reviewer.isOnline(pack.md5) }
    }

    function confirmDelete() {
        var md5 = deleting.md5
        deleting = { md5: "", name: "", online: false }
        if (md5 !== "")
            run("delete", md5)
    }

    function showList(type) {
        listType = type
        __refreshing = false
        failed = false
        message = "正在读取…"
        reviewer.requestPackages(type)
    }

    function run(operation, md5, reason) {
        failed = false
        message = "正在提交…"
        if (operation === "pass")
            reviewer.passReview(md5)
        else if (operation === "nopass")
            reviewer.nopassReview(md5, reason === undefined ? "" : reason)
        else if (operation === "online")
            reviewer.onlineReview(md5)
        else if (operation === "offline")
            reviewer.offlineReview(md5)
        else if (operation === "delete")
            reviewer.deleteReview(md5)
        else
            reviewer.requestPackages(operation)
    }

    function retry() {
        run(__retryOperation, __retryMd5, __retryReason)
    }

    function answer(operation, md5, reply) {
        var code = StoreCommon.replyCode(reply)
        if (code === successCodes[operation]) {
            failed = false
            if (md5 === "") {
                shownType = operation
                // The list read again after a decision keeps the decision's answer shown.
                if (__refreshing)
                    __refreshing = false
                else
                    message = reviewer.packages.length === 0
                            ? "没有素材包" : "共 " + reviewer.packages.length + " 个素材包"
            } else {
                message = doneTexts[operation]
                // The package moved to another list: the shown list is read again.
                __refreshing = true
                reviewer.requestPackages(listType)
            }
            return
        }
        failed = true
        __retryOperation = operation
        __retryMd5 = md5
        __retryReason = operation === "nopass" ? __sentReason : ""
        message = StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo)
    }

    function pictureUrl(pack, file) {
        return pack && file ? StoreCommon.pictureUrl(Store.packageDesDir, pack.subDir, pack.md5,
                                                     file) : ""
    }

    ZPackagesReviewer {
        id: reviewer
        onAnswered: page.answer(operation, packageMd5, reply)
    }

    // Only the reviewer who opened the page keeps it.
    Connections {
        target: User
        function onUserInfoChanged() {
            if (page.visible && (!User.logined || !User.reviewer || User.uid !== page.__reviewerUid))
                page.close()
        }
    }

    Row {
        id: tabs
        objectName: "reviewTabs"
        x: 16
        y: 12
        spacing: 8
        Repeater {
            model: [{ type: "reviewing", text: "待审核" }, { type: "reviewed", text: "已通过" },
                    { type: "unreviewed", text: "未通过" }]
            Button {
                objectName: "reviewTab_" + modelData.type
                text: modelData.text
                checkable: true
                checked: page.listType === modelData.type
                onClicked: {
                    page.showList(modelData.type)
                    // A click toggles the button: the shown list decides again.
                    checked = Qt.binding(function() { return page.listType === modelData.type })
                }
            }
        }
    }

    ZStoreBlueButton {
        objectName: "reviewClose"
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 12
        text: "关闭"
        onClicked: page.close()
    }

    Row {
        id: messageRow
        x: 16
        anchors.top: tabs.bottom
        anchors.topMargin: 8
        spacing: 12
        height: 30
        Text {
            objectName: "reviewMessage"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: page.message
            color: page.failed ? "#d03030" : "#333333"
            font.pixelSize: 14
        }
        ZStoreBlueButton {
            objectName: "reviewRetryButton"
            visible: page.failed
            text: "重试"
            onClicked: page.retry()
        }
    }

    ListView {
        id: list
        objectName: "reviewList"
        anchors.top: messageRow.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        clip: true
        spacing: 10
        model: reviewer.packages
        enabled: !reviewer.busy

        delegate: Rectangle {
            id: row
            objectName: "reviewPackage_" + modelData.md5
            readonly property var pack: modelData
            // 不通过 asks for the reason first.
            property bool askingReason: false
            width: list.width
            height: askingReason || page.shownType === "unreviewed" ? 190 : 150
            color: "white"
            border.color: "#dddddd"

            Image {
                id: icon
                objectName: "reviewPackageIcon"
                // The icon's address failed to load; the default icon shows instead.
                property bool failed: false
                x: 10
                y: 10
                width: 80
                height: 80
                fillMode: Image.PreserveAspectFit
                source: row.pack.icon !== "" && !failed ? page.pictureUrl(row.pack, row.pack.icon)
                                                        : StoreCommon.defaultIcon
                onStatusChanged: {
                    if (status === Image.Error && source.toString() !== StoreCommon.defaultIcon)
                        failed = true
                }
            }
            Column {
                x: 100
                y: 8
                width: row.width - 100 - 230
                spacing: 4
                Text {
                    objectName: "reviewPackageName"
                    textFormat: Text.PlainText
                    text: row.pack.name + "  （" + row.pack.author + "，" + row.pack.price
                          + " 积分）"
                    font.pixelSize: 15
                    font.bold: true
                    elide: Text.ElideRight
                    width: parent.width
                }
                Text {
                    textFormat: Text.PlainText
                    text: row.pack.description
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    width: parent.width
                    color: "#555555"
                }
                Text {
                    objectName: "reviewOnlineState"
                    visible: page.shownType === "reviewed"
                    textFormat: Text.PlainText
                    text: reviewer.isOnline(row.pack.md5) ? "● 已上架（目录中可见）"
                                                          : "○ 未上架"
                    color: reviewer.isOnline(row.pack.md5) ? "#2a8a2a" : "#888888"
                    font.bold: reviewer.isOnline(row.pack.md5)
                }
                Text {
                    objectName: "reviewReasonText"
                    visible: text !== ""
                    textFormat: Text.PlainText
                    text: page.shownType === "unreviewed" && reviewer.reviewReason(row.pack.md5) !== ""
                          ? "驳回理由：" + reviewer.reviewReason(row.pack.md5) : ""
                    color: "#d03030"
                    width: parent.width
                    elide: Text.ElideRight
                }
                Row {
                    visible: row.askingReason
                    spacing: 6
                    TextField {
                        id: reasonField
                        objectName: "reviewReasonField"
                        width: 260
                        placeholderText: "驳回理由（作者可见）"
                        maximumLength: 500
                    }
                    ZStoreBlueButton {
                        objectName: "reviewRejectConfirm"
                        text: "确定驳回"
                        onClicked: {
                            row.askingReason = false
                            page.__sentReason = reasonField.text
                            page.run("nopass", row.pack.md5, reasonField.text)
                        }
                    }
                    ZStoreBlueButton {
                        objectName: "reviewRejectCancel"
                        text: "取消"
                        onClicked: row.askingReason = false
                    }
                }
                Row {
                    spacing: 6
                    Repeater {
                        model: row.pack.overviews
                        Image {
                            objectName: "reviewPackagePicture"
                            width: 72
                            height: 54
                            fillMode: Image.PreserveAspectFit
                            source: page.pictureUrl(row.pack, modelData)
                        }
                    }
                }
            }
            Column {
                anchors.right: parent.right
                anchors.rightMargin: 10
                y: 10
                spacing: 6
                ZStoreBlueButton {
                    objectName: "reviewPass"
                    width: 100
                    visible: page.shownType !== "reviewed"
                    text: "通过"
                    onClicked: page.run("pass", row.pack.md5)
                }
                ZStoreBlueButton {
                    objectName: "reviewReject"
                    width: 100
                    visible: page.shownType !== "unreviewed"
                    text: "不通过"
                    onClicked: {
                        row.askingReason = true
                        reasonField.forceActiveFocus()
                    }
                }
                ZStoreBlueButton {
                    objectName: "reviewOnline"
                    width: 100
                    visible: page.shownType === "reviewed" && !reviewer.isOnline(row.pack.md5)
                    text: "上架"
                    onClicked: page.run("online", row.pack.md5)
                }
                ZStoreBlueButton {
                    objectName: "reviewOffline"
                    width: 100
                    visible: page.shownType === "reviewed" && reviewer.isOnline(row.pack.md5)
                    text: "下架"
                    onClicked: page.run("offline", row.pack.md5)
                }
                ZStoreBlueButton {
                    objectName: "reviewDelete"
                    width: 100
                    text: "删除"
                    onClicked: page.askDelete(row.pack)
                }
            }
        }
    }

    // The question before a deletion, over the page: it names the package and says whether
    // it is online, as a deletion takes it out of the catalogue with its file.
    Rectangle {
        objectName: "reviewDeleteQuestion"
        anchors.fill: parent
        visible: page.deleting.md5 !== ""
        color: "#80000000"
        MouseArea {
            anchors.fill: parent
        }
        Rectangle {
            anchors.centerIn: parent
            width: 440
            height: questionColumn.height + 40
            color: "white"
            border.color: "#cccccc"
            Column {
                id: questionColumn
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 14
                Text {
                    objectName: "reviewDeleteText"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    color: "#333333"
                    text: "确定删除素材包“" + page.deleting.name + "”吗？\n"
                          + (page.deleting.online ? "它已上架，删除后将从商城目录中移除，"
                                                  : "它未上架，")
                          + "素材包文件一并删除，无法恢复。"
                }
                Row {
                    anchors.right: parent.right
                    spacing: 10
                    ZStoreBlueButton {
                        objectName: "reviewDeleteConfirm"
                        text: "删除"
                        onClicked: page.confirmDelete()
                    }
                    ZStoreBlueButton {
                        objectName: "reviewDeleteCancel"
                        text: "取消"
                        onClicked: page.deleting = { md5: "", name: "", online: false }
                    }
                }
            }
        }
    }
}

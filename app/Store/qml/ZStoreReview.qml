import QtQuick 2.5
import QtQuick.Window 2.2
import QtQuick.Controls 1.4
import Zekra 1.0
import "StoreCommon.js" as StoreCommon
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The reviewer's page: the uploaded packages waiting for review, passed or rejected, each with
// its icon, pictures and description (a rejected one with the reason given), and the
// reviewer's decisions on one package (通过, 不通过 with a reason, 上架, 删除). Every answer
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
        pass: "s000000", nopass: "s000000", online: "s000016", "delete": "s000015"
    })
    readonly property var doneTexts: ({
        pass: "已通过审核，等待上架", nopass: "已驳回", online: "已上架，目录中可见",
        "delete": "已删除"
    })

    width: 900
    height: 640
    minimumWidth: 700
    minimumHeight: 480
    title: "审核素材包"
    visible: false
    color: "#f5f5f5"

    function open() {
        __reviewerUid = User.uid
        // The pictures' folder on the server comes with the store's first parameters.
        if (Store.packageDesDir === "")
            Store.requestInitParas("", page)
        visible = true
        requestActivate()
        showList(listType)
    }

    function close() {
        visible = false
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
                    visible: page.shownType === "reviewed"
                    text: "上架"
                    onClicked: page.run("online", row.pack.md5)
                }
                ZStoreBlueButton {
                    objectName: "reviewDelete"
                    width: 100
                    text: "删除"
                    onClicked: page.run("delete", row.pack.md5)
                }
            }
        }
    }
}

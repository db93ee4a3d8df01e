import QtQuick 2.14
import Zekra 1.0
import "StoreCommon.js" as StoreCommon
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// 我的上传 of the personal centre: the logged-in author's uploads, newest first, each with its
// cover, name, date and review state (待审核, 未通过 with the reviewer's reason, 已通过, 已上架),
// and below them the reviewer's latest decisions, deletions included. The list is read each
// time the page shows and on 刷新; a failure shows its message with 重试.
Item {
    id: uploads

    // The list was read; failureText is the message of a failed read.
    property bool loaded: false
    property string failureText: ""
    readonly property var decisionTexts: ({
        pass: "通过审核", nopass: "未通过审核", online: "已上架", offline: "已下架",
        "delete": "已被删除"
    })

    implicitHeight: content.y + content.height + 30

    function refresh() {
        failureText = ""
        reviewer.requestPackages("mine")
    }

    // The state of an upload as the author reads it.
    function stateText(md5) {
        var status = reviewer.reviewStatus(md5)
        if (status < 0)
            return "未通过"
        if (status === 0)
            return "待审核"
        return reviewer.isOnline(md5) ? "已上架" : "已通过"
    }

    function stateColor(md5) {
        var status = reviewer.reviewStatus(md5)
        if (status < 0)
            return "#d03030"
        if (status === 0)
            return "#c07000"
        return reviewer.isOnline(md5) ? "#2a8a2a" : "#2D74C4"
    }

    function noticeText(notice) {
        var text = notice.at + "  “" + notice.name + "”" + (decisionTexts[notice.decision] || "")
        if (notice.decision === "nopass" && notice.reason !== "")
            text += "，驳回理由：" + notice.reason
        return text
    }

    Component.onCompleted: {
        // The pictures' folder on the server comes with the store's first parameters.
        if (Store.packageDesDir === "")
            Store.requestInitParas("", uploads)
        refresh()
    }
    onVisibleChanged: {
        if (visible)
            refresh()
    }

    ZPackagesReviewer {
        id: reviewer
        onAnswered: {
            var code = StoreCommon.replyCode(reply)
            if (code === "s000014") {
                uploads.loaded = true
                uploads.failureText = ""
            } else {
                uploads.failureText = StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo)
            }
        }
    }

    Row {
        id: titleBar
        y: 18
        spacing: 10
        Text {
            id: title
            objectName: "storeUploadsTitle"
            text: "我的上传"
            color: "#333333"
            font.family: storeUIManager.basicFontFamily
            font.pixelSize: 20
        }
        Item {
            width: 14
            height: 1
        }
        ZStoreMAText {
            objectName: "storeUploadsRefresh"
            anchors.baseline: title.baseline
            text: "刷新"
            normalColor: "#2D74C4"
            font.underline: true
            onClicked: uploads.refresh()
        }
        ZStoreMAText {
            objectName: "storeUploadsBack"
            anchors.baseline: title.baseline
            text: "返回个人资料"
            normalColor: "#2D74C4"
            font.underline: true
            onClicked: storeUIManager.currentProfileTab = "Base"
        }
    }

    Column {
        id: content
        y: titleBar.y + titleBar.height + 16
        width: parent.width
        spacing: 10

        ZStoreFailure {
            objectName: "storeUploadsFailure"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: uploads.failureText !== ""
            text: uploads.failureText
            onRetry: uploads.refresh()
        }

        Text {
            objectName: "storeUploadsEmpty"
            visible: uploads.failureText === "" && uploads.loaded && reviewer.packages.length === 0
            text: "还没有上传的素材包。在资源管理中选中自己的素材包，点“发布”即可上传。"
            color: "#68686A"
            font.pixelSize: 14
        }

        Repeater {
            model: uploads.failureText === "" ? reviewer.packages : []
            delegate: Rectangle {
                id: row
                objectName: "storeUpload_" + modelData.md5
                readonly property var pack: modelData
                width: content.width
                height: 100
                color: "white"
                border.color: "#dddddd"

                Image {
                    id: cover
                    objectName: "storeUploadCover"
                    property bool failed: false
                    x: 10
                    y: 10
                    width: 80
                    height: 80
                    fillMode: Image.PreserveAspectFit
                    source: row.pack.icon !== "" && !failed
                            ? StoreCommon.pictureUrl(Store.packageDesDir, row.pack.subDir,
                                                     row.pack.md5, row.pack.icon)
                            : StoreCommon.defaultIcon
                    onStatusChanged: {
                        if (status === Image.Error && source.toString() !== StoreCommon.defaultIcon)
                            failed = true
                    }
                }
                Column {
                    x: 104
                    y: 12
                    width: row.width - 104 - 130
                    spacing: 6
                    Text {
                        objectName: "storeUploadName"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: row.pack.name
                        font.pixelSize: 16
                        font.bold: true
                        elide: Text.ElideRight
                        color: "#333333"
                    }
                    Text {
                        objectName: "storeUploadDate"
                        textFormat: Text.PlainText
                        text: "上传日期：" + row.pack.date
                        font.pixelSize: 13
                        color: "#68686A"
                    }
                    Text {
                        objectName: "storeUploadReason"
                        width: parent.width
                        visible: text !== ""
                        textFormat: Text.PlainText
                        text: reviewer.reviewStatus(row.pack.md5) < 0
                              ? "驳回理由：" + (reviewer.reviewReason(row.pack.md5) !== ""
                                               ? reviewer.reviewReason(row.pack.md5) : "（未填写）")
                              : ""
                        color: "#d03030"
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                Text {
                    objectName: "storeUploadState"
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: uploads.stateText(row.pack.md5)
                    color: uploads.stateColor(row.pack.md5)
                    font.pixelSize: 16
                    font.bold: true
                }
            }
        }

        Text {
            objectName: "storeUploadsNoticesTitle"
            visible: uploads.failureText === "" && reviewer.notices.length > 0
            topPadding: 10
            text: "审核消息"
            color: "#333333"
            font.pixelSize: 16
        }
        Repeater {
            model: uploads.failureText === "" ? reviewer.notices : []
            delegate: Text {
                objectName: "storeUploadNotice"
                width: content.width
                textFormat: Text.PlainText
                text: uploads.noticeText(modelData)
                color: modelData.decision === "nopass" || modelData.decision === "delete"
                       ? "#d03030" : "#555555"
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }
    }
}

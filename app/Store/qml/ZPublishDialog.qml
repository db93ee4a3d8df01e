import QtQuick 2.5
import QtQuick.Window 2.2
import Zekra 1.0
import "../../qml"
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The dialog for publishing one of the local resource packages to the store: name,
// description, category, tags, up to six preview pictures with a cover, the price, the upload
// agreement and the mobile flag, then the upload with its progress. The shell opens it with
// the package's name and the package itself; the publisher does the upload. On opening the
// publisher exports the package and asks the server about it; the answers, like the upload's,
// come back on the account's reply channel, which the dialog reads while it is shown.
ZSimpleDialog {
    id: dialog

    property var localPackage: null
    property string name: ""
    property alias description: descriptionEdit.text
    property alias tagsText: tagsField.text
    readonly property string cateTitle: classifyCombo.currentText
    readonly property string cateSubTitle: currentSubTitles.length > 0 ? subTitleCombo.currentText
                                                                       : ""
    readonly property string price: priceCombo.currentText
    // The chosen pictures (URL texts of local files), at most six, and the cover's index.
    property var overviews: []
    property int firstPageIndex: 0
    property bool __readProtocol: false
    property bool __forMobile: false
    // Set when the server already has the package: the next publish sends only its description.
    property bool __updateDes: false
    // Set while cancelling: the cancelled upload's failure is not shown.
    property bool __cancelling: false
    // Set when a reply closes the dialog, which cancels nothing.
    property bool __closedByReply: false

    readonly property int maxPictures: 6
    readonly property var classifyModel: Store.cateTitles.length > 0 ? Store.cateTitles : ["基础"]
    readonly property var currentSubTitles: {
        // Read again when the categories arrive.
        var titles = Store.cateTitles
        return titles.length > 0 ? Store.getSubTitlesByTitle(cateTitle) : []
    }
    readonly property var tagModel: Store.randomTags.length > 0
                                    ? Store.randomTags
                                    : ["游记", "搞笑", "爱情", "乡村", "摄影", "风景正好"]
    readonly property var priceModel: ["免费", "10", "25", "100", "200", "500", "1000", "2500",
                                       "7500", "10000", "50000"]
    // The use label of each package type bit: the type value is 2 to the power of the key.
    readonly property var useLabels: ({
        1: "文档模板", 2: "背景", 3: "符号", 4: "特效", 5: "动画", 6: "形状边框",
        7: "相片边框", 8: "蒙版边框", 9: "形状样式", 10: "画笔样式", 11: "画笔形状"
    })

    // The store category each package type bit is made under, as useLabels: a template's
    // package is offered under 模板, a photo frame's under 相框.
    readonly property var categoryOfType: ({
        1: "模板", 2: "背景", 3: "符号", 4: "特效", 5: "特效", 6: "相框", 7: "相框", 8: "相框",
        9: "符号", 10: "符号", 11: "符号"
    })

    // The package handed to the publisher, filled from the form when publishing.
    property ZPackage zisPackage: ZPackage {}

    width: 1090
    height: Screen.desktopAvailableHeight > 828 ? 828 : 700
    caption: Publisher.publishing ? "正在上传，请稍后" : "发布"
    showOkAndCancelBtn: false

    onDialogOpen: {
        __cancelling = false
        __closedByReply = false
        __readProtocol = false
        __forMobile = false
        __updateDes = false
        overviews = []
        firstPageIndex = 0
        if (Store.cateTitles.length === 0)
            Store.requestCategories(dialog)
        chooseCategory()
        if (localPackage)
            Publisher.checkedPackage(zisPackage, localPackage)
    }

    // 大类 starts on the category the package was made under, when the store has it.
    function chooseCategory() {
        if (!localPackage)
            return
        for (var key = 1; key <= 11; ++key) {
            if (localPackage.isType(Math.pow(2, key))) {
                var index = classifyModel.indexOf(categoryOfType[key])
                if (index >= 0)
                    classifyCombo.currentIndex = index
                return
            }
        }
    }

    // The categories arrive after the dialog opened.
    onClassifyModelChanged: {
        if (visible)
            chooseCategory()
    }

    // The cross, Escape and "取消" hide the dialog (the frame's cancel step): the upload, if one
    // runs, is cancelled then, before the dialog set unloads the hidden dialog.
    onVisibleChanged: {
        if (visible || __closedByReply)
            return
        __cancelling = true
        Publisher.cancelPost()
    }

    function closeAfterReply() {
        __closedByReply = true
        close()
    }

    function showTip(text) {
        zDialogSet.openCommonTipDlg({ msg: text })
    }

    // The tags of the tags text: at most six pieces between "#", each of 1 to 9 characters.
    function tagsOf(text) {
        var pieces = text.split("#", 6)
        var tags = []
        for (var i = 0; i < pieces.length; ++i) {
            if (pieces[i].length >= 1 && pieces[i].length <= 9)
                tags.push(pieces[i])
        }
        return tags
    }

    // The use label of the lowest type bit the package has, empty for none.
    function useOf(pack) {
        if (!pack)
            return ""
        for (var key = 1; key <= 11; ++key) {
            if (pack.isType(Math.pow(2, key)))
                return useLabels[key]
        }
        return ""
    }

    function isLocalFile(url) {
        return String(url).indexOf("file:") === 0
    }

    // Places the chosen pictures from slot on (from the end of the list when slot lies beyond
    // it), wrapping after the last slot: at most six, non-local ones skipped, stopping at the
    // first that is already among the pictures. The cover becomes the first picture.
    function placePictures(slot, urls) {
        var list = overviews.slice()
        var at = Math.min(slot, list.length)
        var taken = 0
        for (var i = 0; i < urls.length && taken < maxPictures; ++i) {
            var url = String(urls[i])
            if (!isLocalFile(url))
                continue
            if (list.indexOf(url) >= 0)
                break
            var position = (at + taken) % maxPictures
            if (position < list.length)
                list[position] = url
            else
                list.push(url)
            ++taken
        }
        overviews = list
        firstPageIndex = 0
    }

    function removePicture(index) {
        var list = overviews.slice()
        list.splice(index, 1)
        overviews = list
        firstPageIndex = 0
    }

    function addTag(tag) {
        if (tagsText.indexOf(tag) < 0)
            tagsText = tagsText + "#" + tag
    }

    function publish() {
        if (Publisher.publishing)
            return
        if (overviews.length === 0) {
            showTip("请先设置缩略图")
            return
        }
        if (!__readProtocol) {
            showTip("请先阅读协议")
            return
        }
        if (name === "" || !localPackage)
            return
        zisPackage.tags = tagsOf(tagsText)
        zisPackage.price = price === "免费" ? 0 : Number(price)
        zisPackage.cateUse = useOf(localPackage)
        zisPackage.name = name
        zisPackage.description = description
        zisPackage.cateTitle = cateTitle
        zisPackage.cateSubTitle = cateSubTitle
        // The dialog offers no colour choice.
        zisPackage.cateColor = ""
        zisPackage.localGuid = localPackage.guid
        zisPackage.overviews = overviews
        zisPackage.forMobile = __forMobile
        Publisher.post(zisPackage, firstPageIndex, localPackage, __updateDes)
    }

    function handleReply(text) {
        if (__cancelling)
            return
        var info = null
        try {
            info = JSON.parse(text)
        } catch (e) {
            info = null
        }
        if (!info || typeof info.statusCode !== "string") {
            console.log("响应格式不正确")
            return
        }
        var code = info.statusCode
        var codes = StatusCodeFunc.statusCode
        if (code === codes.repeatPackage) {
            __updateDes = true
        } else if (code === codes.uploadSuccess) {
            // An upload goes on sale only once a reviewer has passed it.
            showTip("素材包已上传，审核通过后上架")
            closeAfterReply()
        } else if (code === codes.noOwnerPackage) {
            showTip("不能上传其他作者创建的素材包")
            closeAfterReply()
        } else {
            var message = StatusCodeFunc.parseReplyInfo(code)
            if (message !== "") {
                showTip(message)
                closeAfterReply()
            }
        }
    }

    // Only while shown: a hidden dialog reads no replies.
    Connections {
        target: dialog.visible ? User : null
        function onReplyInfoChanged() {
            dialog.handleReply(User.replyInfo)
        }
    }

    ZFileDialog {
        id: pictureDialog
        objectName: "previewPictureDialog"
        property int slot: 0
        title: "选择预览图"
        folderKind: "pictures"
        selectExisting: true
        selectMultiple: true
        nameFilters: ["图片文件 ( " + Zekra.supportedReadImage() + ")"]
        onAccepted: dialog.placePictures(slot, fileUrls)
    }

    Loader {
        id: protocolLoader
        active: false
    }

    // The upload agreement; agreeing ticks the check box.
    function openProtocol() {
        if (!protocolLoader.item) {
            protocolLoader.active = true
            protocolLoader.setSource("ZStoreProtocol.qml", { protocol: "post" })
        }
        if (protocolLoader.item)
            protocolLoader.item.open(function(agreed) {
                if (agreed)
                    dialog.__readProtocol = true
            })
    }

    Item {
        id: form
        anchors.fill: parent
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        anchors.topMargin: dialog.height > 700 ? 30 : 14

        readonly property int labelWidth: 120
        readonly property int rowSpacing: dialog.height > 700 ? 20 : 10
        readonly property int fieldWidth: width - labelWidth

        Column {
            width: parent.width
            spacing: form.rowSpacing
            enabled: !Publisher.publishing

            FormRow {
                label: "名称："
                ZStoreTextField {
                    objectName: "nameField"
                    width: 400
                    height: 30
                    readOnly: true
                    text: dialog.name
                    underline: true
                }
            }

            FormRow {
                label: "描述："
                height: 70
                Rectangle {
                    width: form.fieldWidth
                    height: 70
                    border.color: descriptionEdit.activeFocus ? "#a70000" : "#aaaaac"
                    clip: true
                    TextEdit {
                        id: descriptionEdit
                        objectName: "descriptionEdit"
                        anchors.fill: parent
                        anchors.margins: 6
                        text: "这是神奇的一天"
                        wrapMode: TextEdit.Wrap
                        selectByMouse: true
                        selectionColor: "#a70000"
                        font.pixelSize: 14
                        color: "#333333"
                    }
                }
            }

            FormRow {
                label: "大类："
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 20
                    ZComboBox {
                        id: classifyCombo
                        objectName: "classifyCombo"
                        width: 200
                        model: dialog.classifyModel
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "子类："
                        font.pixelSize: 14
                        color: "#333333"
                    }
                    ZComboBox {
                        id: subTitleCombo
                        objectName: "subTitleCombo"
                        width: 200
                        enabled: dialog.currentSubTitles.length > 0
                        model: dialog.currentSubTitles
                    }
                }
            }

            FormRow {
                label: "标签："
                height: 66
                Column {
                    spacing: 6
                    ZStoreTextField {
                        id: tagsField
                        objectName: "tagsField"
                        width: 400
                        height: 30
                        text: "旅游#大理"
                        underline: true
                    }
                    Row {
                        spacing: 8
                        Repeater {
                            model: dialog.tagModel
                            ZStoreTagButton {
                                objectName: "tagButton" + index
                                height: 26
                                text: modelData
                                onClicked: dialog.addTag(modelData)
                            }
                        }
                        ZStoreMAText {
                            objectName: "moreTagsButton"
                            anchors.verticalCenter: parent.verticalCenter
                            text: "换一批"
                            normalColor: "#2d74c4"
                            onClicked: Store.requestRandomTags(dialog)
                        }
                    }
                }
            }

            FormRow {
                label: "预览图："
                height: slots.height + 20
                Item {
                    id: slots
                    readonly property int gap: 10
                    readonly property int slotWidth: (form.fieldWidth - 5 * gap) / 6
                    readonly property int slotHeight: Math.round(slotWidth * 0.65)
                    width: form.fieldWidth
                    height: slotHeight

                    // The empty slots; a click chooses pictures from there on.
                    Repeater {
                        model: dialog.maxPictures
                        Rectangle {
                            objectName: "pictureSlot" + index
                            x: index * (slots.slotWidth + slots.gap)
                            width: slots.slotWidth
                            height: slots.slotHeight
                            color: slotArea.containsMouse ? "#ececec" : "#f9f9f9"
                            border.color: "#aaaaac"
                            Text {
                                anchors.centerIn: parent
                                text: "+"
                                color: "#aaaaac"
                                font.pixelSize: 36
                            }
                            MouseArea {
                                id: slotArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    pictureDialog.slot = index
                                    pictureDialog.open()
                                }
                            }
                        }
                    }

                    // The pictures over the slots; a click makes one the cover.
                    Repeater {
                        model: dialog.overviews
                        Rectangle {
                            id: picture
                            objectName: "picture" + index
                            readonly property bool isCover: index === dialog.firstPageIndex
                            x: index * (slots.slotWidth + slots.gap)
                            width: slots.slotWidth
                            height: slots.slotHeight
                            color: "white"
                            border.color: isCover ? "#a70000" : "#aaaaac"
                            border.width: isCover ? 2 : 1
                            Image {
                                anchors.fill: parent
                                anchors.margins: 2
                                source: modelData
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                                sourceSize.width: 400
                            }
                            MouseArea {
                                id: pictureArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: dialog.firstPageIndex = index
                            }
                            Rectangle {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                height: 24
                                color: picture.isCover ? "#cca70000" : "#99000000"
                                visible: picture.isCover || pictureArea.containsMouse
                                         || deleteArea.containsMouse
                                Text {
                                    objectName: picture.isCover ? "coverText" : "setCoverText"
                                    anchors.centerIn: parent
                                    text: picture.isCover ? "封面" : "设为封面"
                                    color: "white"
                                    font.pixelSize: 13
                                }
                            }
                            Rectangle {
                                objectName: "deletePicture" + index
                                anchors.right: parent.right
                                anchors.top: parent.top
                                width: 20
                                height: 20
                                color: deleteArea.containsMouse ? "#a70000" : "#99000000"
                                Text {
                                    anchors.centerIn: parent
                                    text: "\u2715"
                                    color: "white"
                                    font.pixelSize: 12
                                }
                                MouseArea {
                                    id: deleteArea
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: dialog.removePicture(index)
                                }
                            }
                        }
                    }
                }
            }

            FormRow {
                label: "下载所需积分："
                ZComboBox {
                    id: priceCombo
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "priceCombo"
                    width: 200
                    model: dialog.priceModel
                }
            }

            Row {
                x: form.labelWidth
                spacing: 4
                ZStoreCheckBox {
                    objectName: "protocolCheckBox"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "已阅读并同意"
                    checked: dialog.__readProtocol
                    onClicked: dialog.__readProtocol = checked
                }
                ZStoreMAText {
                    objectName: "protocolLink"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "《用户上传及下载素材服务协议》"
                    normalColor: "#2d74c4"
                    onClicked: dialog.openProtocol()
                }
            }

            Row {
                x: form.labelWidth
                spacing: 4
                ZStoreCheckBox {
                    objectName: "mobileCheckBox"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "发布为手机端素材包"
                    checked: dialog.__forMobile
                    onClicked: dialog.__forMobile = checked
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "（为保证素材包能在手机顺畅浏览，手机端素材包会进行更严格的审核）"
                    color: "#888888"
                    font.pixelSize: 13
                }
            }
        }

        // The upload's progress.
        Row {
            id: progressRow
            anchors.left: parent.left
            anchors.leftMargin: form.labelWidth
            anchors.bottom: buttons.top
            anchors.bottomMargin: 16
            spacing: 8
            visible: Publisher.publishing

            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: "qrc:/StoreImg/images/Store/loading.png"
                RotationAnimation on rotation {
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                    running: progressRow.visible
                }
            }
            Text {
                objectName: "progressText"
                anchors.verticalCenter: parent.verticalCenter
                color: "#333333"
                font.pixelSize: 14
                text: {
                    var progress = Math.max(0, Math.min(1, Publisher.uploadProgress))
                    return "正在上传，请稍候；已上传" + Math.floor(progress * 100) + "%"
                            + "；已用时间：" + seconds(Publisher.elapseTime)
                            + "，剩余时间：" + seconds(Publisher.remainTime)
                            + "；上传速度" + finite(Publisher.uploadSpeed).toFixed(2) + "KB/s"
                }
                function finite(value) {
                    return isFinite(value) && value > 0 ? value : 0
                }
                function seconds(value) {
                    return CommonFunc.computeTime(Math.round(finite(value)))
                }
            }
        }

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            spacing: 20
            ZStoreButton {
                objectName: "publishButton"
                width: 130
                height: 32
                text: "发布"
                grayDisable: Publisher.publishing
                onClicked: dialog.publish()
            }
            ZStoreButton {
                objectName: "cancelButton"
                width: 130
                height: 32
                text: "取消"
                color: "#8c8c8c"
                onClicked: dialog.cancelRequested()
            }
        }
    }

    // A form row: its label in a column of labelWidth, its field beside it.
    component FormRow: Item {
        readonly property int labelWidth: 120
        property alias label: labelText.text
        default property alias field: fieldArea.data
        width: parent ? parent.width : 0
        height: 30
        Text {
            id: labelText
            width: parent.labelWidth
            anchors.top: parent.top
            height: 30
            verticalAlignment: Text.AlignVCenter
            color: "#333333"
            font.pixelSize: 14
        }
        Item {
            id: fieldArea
            x: parent.labelWidth
            width: parent.width - parent.labelWidth
            height: parent.height
        }
    }
}

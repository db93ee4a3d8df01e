import QtQuick 2.5
import Zekra 1.0
import "StoreCommon.js" as StoreCommon
import "qrc:/qml/StatusCode.js" as StatusCodeFunc

// The detail page of one store package: its preview pictures, facts, description, tags and
// related packages. The user follows the package, buys it with credits and installs it here.
// The page shows the package of storeUIManager.detailPackageId, asks the server for its
// details each time that id changes, and clears the id when it is hidden, so opening the same
// package again asks again.
Item {
    id: packageDetail

    // Store id of the package shown.
    property var zisPackageId: storeUIManager.detailPackageId
    // The package built from the last info reply: basicInfo's members with tags, overviews,
    // author and relationShips; null until the reply has come.
    property var zisPackage: null
    // Kept by the page, because the package object does not refresh after an install.
    property bool installed: false
    // A download of the shown package runs (its cell is in the download list), and the
    // downloads that installed it since the page read the package, which the server counted.
    property bool __downloading: false
    property int __ownDownloads: 0
    // Whether the user follows the package; flipped at once by a click.
    property bool attention: false
    // First of the three preview thumbnails shown, and the file name of the large preview.
    property int currentFirstIndex: 0
    property var currentOverview: null
    // The download of this package in Downloader.downloadList, or null.
    readonly property var downloadCell: findDownloadCell(Downloader.downloadList, zisPackageId)
    // The download's progress in percent, -1 while no download runs.
    readonly property int installProgress: downloadCell ? Math.round(downloadCell.progress * 100)
                                                        : -1
    // Time of one turn of the progress row's loading image, in milliseconds.
    property int turnInterval: 1000

    readonly property var overviews: zisPackage && zisPackage.overviews ? zisPackage.overviews : []
    readonly property var tags: zisPackage && zisPackage.tags ? zisPackage.tags : []
    readonly property var relationShips: zisPackage && zisPackage.relationShips
                                         ? zisPackage.relationShips : []
    // The package that a purchase request was sent for; its download starts when the purchase
    // succeeds.
    property var purchasingPackage: null
    // The message of the package request's failure; empty while the package shows.
    property string failure: ""
    // The follow state shown before the running follow request; null while none runs.
    property var attentionBefore: null
    // The package whose install the server refused for an expired session: it installs once
    // the user has logged in again (the server then records the install); null while none.
    property var installAfterLogin: null

    readonly property int rtGet: 0
    readonly property int rtPut: 1

    height: Math.max(zStoreWindow.height - storeUIManager.titleHeight
                     - storeUIManager.searchBarHeight, content.height + 10)

    // A member of the shown package, or fallback while there is none or it lacks the member.
    function field(name, fallback) {
        var pkg = zisPackage
        return pkg && pkg[name] !== undefined && pkg[name] !== null ? pkg[name] : fallback
    }

    function isPackageId(id) {
        return id !== undefined && id !== null && id !== ""
    }

    function findDownloadCell(list, id) {
        if (!isPackageId(id) || !list)
            return null
        for (var i = 0; i < list.length; ++i) {
            if (list[i] && Number(list[i].packageId) === Number(id))
                return list[i]
        }
        return null
    }

    function isInstalledLocally(localGuid) {
        return !!localGuid && Resource.findPackageByLocalGuid(localGuid) !== null
    }

    // The address of one of the shown package's description pictures; empty when it may not
    // load.
    function pictureUrl(file) {
        if (!zisPackage || !file)
            return ""
        return StoreCommon.pictureUrl(Store.packageDesDir, zisPackage.subDir, zisPackage.md5, file)
    }

    function showTip(msg) {
        zDialogSet.openCommonTipDlg({ msg: msg })
    }

    // Says why the install failed, with "重试", which installs again.
    function showInstallFailure(message) {
        zDialogSet.openCommonTipDlg({
            msg: message,
            yesButtonLabel: "重试",
            disableCancel: false,
            cancelButtonLabel: "取消",
            yesButtonCallback: function() { packageDetail.install() }
        })
    }

    function requestInfo(id) {
        failure = ""
        request.request(NetHelper.packageServiceHost(),
                        StoreCommon.fillPath(StatusCodeFunc.APIV1.packages + "/{0}/info", [id]),
                        rtGet, "")
    }

    function buildPackage(message) {
        var info = message.basicInfo
        if (!info || typeof info !== "object")
            return null
        var pkg = {}
        for (var key in info)
            pkg[key] = info[key]
        pkg.tags = Array.isArray(message.tags) ? message.tags : []
        pkg.overviews = Array.isArray(message.overviews) ? message.overviews : []
        pkg.author = message.author !== undefined ? message.author : info.author
        pkg.relationShips = Array.isArray(message.relationShips) ? message.relationShips : []
        // The server tells whether the user follows the package beside basicInfo.
        if (pkg.attention === undefined)
            pkg.attention = message.attention === true
        return pkg
    }

    function startDownload(pkg) {
        var uid = pkg.uid !== undefined ? pkg.uid : (pkg.authorId !== undefined ? pkg.authorId : -1)
        console.log("start download----", pkg.id, pkg.md5, uid, pkg.size)
        Downloader.addDownload1(pkg.id, pkg.md5, uid, pkg.size)
    }

    function install() {
        var pkg = zisPackage
        if (!pkg || installProgress >= 0)
            return
        if (Number(pkg.softVersion) > Zekra.version) {
            showTip("需要更新软件版本才能使用该包！")
            return
        }
        var price = Number(pkg.price)
        if (price > 0 && !User.logined) {
            showTip("该包需要积分下载，请先登录!")
            return
        }
        if (price > 0) {
            purchasingPackage = pkg
            request.request(NetHelper.packageServiceHost(),
                            StoreCommon.fillPath(StatusCodeFunc.APIV1.user
                                                 + "/credits/packageCredits/{0}", [pkg.id]),
                            rtPut, "")
            return
        }
        startDownload(pkg)
    }

    function cancelInstall() {
        if (!zisPackage)
            return
        console.log("stop install")
        Downloader.cancelDownload(zisPackage.id)
    }

    function toggleAttention() {
        if (!zisPackage)
            return
        if (!User.logined) {
            showTip("关注操作需要登录才能使用!")
            return
        }
        if (attentionBefore !== null)
            return
        // Shown at once, and taken back when the server refuses or cannot be reached.
        attentionBefore = attention
        attention = !attention
        attentionRequest.request(NetHelper.packageServiceHost(),
                                 StoreCommon.fillPath(StatusCodeFunc.APIV1.packages
                                                      + "/attentions/{0}?status={1}",
                                                      [zisPackage.id, attention ? 1 : 0]),
                                 rtPut, "")
    }

    function handleAttentionReply(text) {
        if (attentionBefore === null)
            return
        var code = StoreCommon.replyCode(text)
        var before = attentionBefore
        attentionBefore = null
        if (code === StatusCodeFunc.statusCode.success)
            return
        attention = before
        if (code === StatusCodeFunc.statusCode.needLogin) {
            User.expireSession()
            return
        }
        showTip(StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo))
    }

    // Too few credits: the way on is the recharge page.
    function offerRecharge() {
        zDialogSet.openCommonTipDlg({
            msg: "积分不够，请充值！",
            yesButtonLabel: "去充值",
            disableCancel: false,
            cancelButtonLabel: "取消",
            yesButtonCallback: function() { storeUIManager.openCredits("充值") }
        })
    }

    function handleReply(text) {
        var reply
        try {
            reply = JSON.parse(text)
        } catch (e) {
            console.log("parse replyinfo error")
            return
        }
        if (!reply || typeof reply !== "object")
            return
        var code = reply.statusCode
        var message = reply.message
        if (code === StatusCodeFunc.statusCode.needLogin) {
            if (purchasingPackage !== null)
                installAfterLogin = purchasingPackage
            purchasingPackage = null
            User.expireSession()
            if (zisPackage === null)
                failure = StoreCommon.expiredText
            return
        }
        if (code === StatusCodeFunc.statusCode.packageInfoSuccess) {
            var pkg = message ? buildPackage(message) : null
            // A reply for a package that is no longer asked for is not shown.
            if (!pkg || !isPackageId(zisPackageId) || Number(pkg.id) !== Number(zisPackageId))
                return
            zisPackage = pkg
            // The count read now holds every download so far.
            __ownDownloads = 0
            attention = pkg.attention === true
            installed = isInstalledLocally(pkg.localGuid)
        } else if (code === StatusCodeFunc.statusCode.purchasePackageFailure) {
            purchasingPackage = null
            offerRecharge()
        } else if (code === StatusCodeFunc.statusCode.purchasePackageSuccess) {
            var bought = purchasingPackage
            purchasingPackage = null
            if (bought)
                startDownload(bought)
        } else if (purchasingPackage !== null) {
            // The purchase failed otherwise: say so, with "重试"; the install button stays.
            purchasingPackage = null
            showInstallFailure(StoreCommon.failureText(String(code), StatusCodeFunc.parseReplyInfo))
        } else if (zisPackage === null) {
            failure = StoreCommon.failureText(String(code), StatusCodeFunc.parseReplyInfo)
        }
    }

    onZisPackageIdChanged: {
        failure = ""
        installAfterLogin = null
        attentionBefore = null
        currentFirstIndex = 0
        currentOverview = null
        zisPackage = null
        installed = false
        __downloading = false
        __ownDownloads = 0
        attention = false
        if (isPackageId(zisPackageId))
            requestInfo(zisPackageId)
    }

    onOverviewsChanged: currentOverview = overviews.length > 0 ? overviews[0] : null

    onVisibleChanged: {
        if (!visible)
            storeUIManager.detailPackageId = null
    }

    // The cell leaves the download list when the download ends: the package is installed
    // when the resource library now has it.
    // The server counted the download when it sent the file: the count shown follows at once.
    onInstallProgressChanged: {
        if (installProgress >= 0) {
            __downloading = true
            return
        }
        if (zisPackage && zisPackage.localGuid)
            installed = isInstalledLocally(zisPackage.localGuid)
        if (__downloading && installed && zisPackage)
            ++__ownDownloads
        __downloading = false
    }

    // A page made with an id already set asks for it here; later ids through the handler above.
    Component.onCompleted: {
        if (isPackageId(zisPackageId) && zisPackage === null && !request.requesting)
            requestInfo(zisPackageId)
    }

    ZHttpRequest {
        id: request
        onReplyInfoChanged: packageDetail.handleReply(replyInfo)
    }

    ZHttpRequest {
        id: attentionRequest
        onReplyInfoChanged: packageDetail.handleAttentionReply(replyInfo)
    }

    ZStoreFailure {
        objectName: "packageDetailFailure"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 80
        visible: packageDetail.failure !== "" && packageDetail.zisPackage === null
                 && !request.requesting
        text: packageDetail.failure
        onRetry: packageDetail.requestInfo(packageDetail.zisPackageId)
    }

    Connections {
        target: Downloader
        // A failed download leaves the package as it was: the install button shows again.
        // An expired session asks for a new login, after which the install goes on; other
        // failures say what failed, with "重试".
        function onDownloadFailed(packageId, code) {
            var pkg = packageDetail.zisPackage
            if (!pkg || Number(packageId) !== Number(pkg.id))
                return
            packageDetail.installed = packageDetail.isInstalledLocally(pkg.localGuid)
            if (code === StatusCodeFunc.statusCode.needLogin) {
                packageDetail.installAfterLogin = pkg
                User.expireSession()
                return
            }
            packageDetail.showInstallFailure(
                        code === "" ? "安装失败，请稍后再试"
                                    : StoreCommon.failureText(code, StatusCodeFunc.parseReplyInfo))
        }
    }

    Connections {
        target: User
        // Logged in again after an expired session: the refused install goes on.
        function onUserInfoChanged() {
            var pkg = packageDetail.installAfterLogin
            if (!User.logined || pkg === null)
                return
            packageDetail.installAfterLogin = null
            if (packageDetail.zisPackage && Number(pkg.id) === Number(packageDetail.zisPackage.id))
                Qt.callLater(packageDetail.install)
        }
    }

    Column {
        id: content
        width: parent.width
        spacing: 10
        // Nothing of an empty package shows while its request failed.
        visible: packageDetail.failure === "" || packageDetail.zisPackage !== null

        // Previews: the large picture and, beside it, up to three thumbnails.
        Item {
            id: previews
            width: parent.width
            height: 520

            readonly property bool showThumbnails: packageDetail.overviews.length > 1
            readonly property int thumbnailWidth: showThumbnails ? 240 : 0

            Rectangle {
                id: largeFrame
                width: parent.width - previews.thumbnailWidth - (previews.showThumbnails ? 20 : 0)
                height: parent.height
                color: "white"

                Image {
                    anchors.centerIn: parent
                    width: 128
                    height: 128
                    fillMode: Image.PreserveAspectFit
                    source: StoreCommon.defaultIcon
                    visible: largePreview.status !== Image.Ready
                }
                Image {
                    id: largePreview
                    objectName: "largePreview"
                    anchors.fill: parent
                    anchors.margins: 10
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    source: packageDetail.pictureUrl(packageDetail.currentOverview)
                }
            }

            Column {
                id: thumbnailColumn
                anchors.right: parent.right
                width: previews.thumbnailWidth
                height: parent.height
                visible: previews.showThumbnails
                spacing: 8

                readonly property int buttonHeight: 24
                readonly property int thumbnailHeight:
                    (height - 2 * buttonHeight - 4 * spacing) / 3

                Image {
                    id: previousButton
                    objectName: "previewPrevious"
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: thumbnailColumn.buttonHeight
                    fillMode: Image.PreserveAspectFit
                    source: "qrc:/StoreImg/images/Store/previous.png"
                    enabled: packageDetail.currentFirstIndex > 0
                    opacity: enabled ? 1 : 0.3
                    MouseArea {
                        anchors.fill: parent
                        onClicked: packageDetail.currentFirstIndex =
                                   Math.max(0, packageDetail.currentFirstIndex - 1)
                    }
                }

                // Three places that show the overviews from currentFirstIndex on.
                Repeater {
                    model: Math.min(3, packageDetail.overviews.length)
                    delegate: Rectangle {
                        id: thumbnailCell
                        readonly property var overview:
                            packageDetail.overviews[packageDetail.currentFirstIndex + index]

                        objectName: "previewThumbnail"
                        width: thumbnailColumn.width
                        height: thumbnailColumn.thumbnailHeight
                        color: "white"
                        border.width:
                            packageDetail.currentOverview === thumbnailCell.overview ? 2 : 0
                        border.color: "#FF7D01"

                        Image {
                            anchors.centerIn: parent
                            width: Math.min(64, parent.height)
                            height: width
                            fillMode: Image.PreserveAspectFit
                            source: StoreCommon.defaultIcon
                            visible: thumbnail.status !== Image.Ready
                        }
                        Image {
                            id: thumbnail
                            anchors.fill: parent
                            anchors.margins: 4
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            source: packageDetail.pictureUrl(thumbnailCell.overview)
                        }
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            onEntered: packageDetail.currentOverview = thumbnailCell.overview
                        }
                    }
                }

                Image {
                    id: nextButton
                    objectName: "previewNext"
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: thumbnailColumn.buttonHeight
                    fillMode: Image.PreserveAspectFit
                    source: "qrc:/StoreImg/images/Store/next.png"
                    enabled: packageDetail.currentFirstIndex < packageDetail.overviews.length - 3
                    opacity: enabled ? 1 : 0.3
                    MouseArea {
                        anchors.fill: parent
                        onClicked: packageDetail.currentFirstIndex =
                                   Math.min(packageDetail.currentFirstIndex + 1,
                                            Math.max(0, packageDetail.overviews.length - 3))
                    }
                }
            }
        }

        // Facts, the follow image and the install row.
        Rectangle {
            id: facts
            width: parent.width
            height: 180
            color: "white"

            Column {
                x: 20
                y: 12
                width: parent.width - 140
                spacing: 6

                Text {
                    objectName: "packageName"
                    width: parent.width
                    elide: Text.ElideRight
                    text: packageDetail.field("name", "")
                    font.family: storeUIManager.basicFontFamily
                    font.pixelSize: 20
                    font.bold: true
                }
                Row {
                    spacing: 30
                    Text {
                        text: "编号: " + packageDetail.field("id", "")
                        color: "#68686A"
                        font.family: storeUIManager.basicFontFamily
                        font.pixelSize: 14
                    }
                    Text {
                        text: "大小: " + StoreCommon.sizeText(packageDetail.field("size", 0)) + " M"
                        color: "#68686A"
                        font.family: storeUIManager.basicFontFamily
                        font.pixelSize: 14
                    }
                    Text {
                        text: "上传日期: " + StoreCommon.dateText(packageDetail.field("date", ""))
                        color: "#68686A"
                        font.family: storeUIManager.basicFontFamily
                        font.pixelSize: 14
                    }
                }
                Row {
                    spacing: 30
                    Row {
                        Text {
                            text: "作者: "
                            color: "#68686A"
                            font.family: storeUIManager.basicFontFamily
                            font.pixelSize: 14
                        }
                        Text {
                            id: authorLink
                            objectName: "authorLink"
                            text: String(packageDetail.field("author", ""))
                            color: authorArea.containsMouse ? "#FF7D01" : "#2F6FBF"
                            font.family: storeUIManager.basicFontFamily
                            font.pixelSize: 14
                            font.underline: true
                            MouseArea {
                                id: authorArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked:
                                    zStoreWindow.searchByCondition("author:" + authorLink.text)
                            }
                        }
                    }
                    Text {
                        objectName: "downCountText"
                        text: "已下载" + (Number(packageDetail.field("downCount", 0))
                                       + packageDetail.__ownDownloads) + "次"
                        color: "#68686A"
                        font.family: storeUIManager.basicFontFamily
                        font.pixelSize: 14
                    }
                }

                // The install row.
                Item {
                    width: parent.width
                    height: 50
                    visible: packageDetail.zisPackage !== null

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 16

                        Image {
                            id: installButton
                            objectName: "installButton"
                            anchors.verticalCenter: parent.verticalCenter
                            source: "qrc:/StoreImg/images/Store/install.png"
                            visible: !packageDetail.installed
                            enabled: packageDetail.installProgress < 0
                            opacity: enabled ? 1 : 0.5
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: packageDetail.install()
                            }
                        }
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            visible: packageDetail.installed
                            Image {
                                anchors.verticalCenter: parent.verticalCenter
                                source: "qrc:/StoreImg/images/Store/installed.png"
                            }
                            Text {
                                objectName: "installedText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: "已安装"
                                color: "#3C9A3C"
                                font.family: storeUIManager.basicFontFamily
                                font.pixelSize: 16
                            }
                        }
                        Text {
                            objectName: "versionPriceText"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: packageDetail.installProgress < 0
                                     && packageDetail.zisPackage !== null
                                     && !packageDetail.field("installed", false)
                            text: {
                                var pkg = packageDetail.zisPackage
                                if (!pkg)
                                    return ""
                                var price = Number(pkg.price)
                                return "支持版本:  v" + StoreCommon.versionText(pkg.softVersion)
                                        + (price > 0 ? "； 需要积分：" + price : "; 免费")
                            }
                            color: "#68686A"
                            font.family: storeUIManager.basicFontFamily
                            font.pixelSize: 14
                        }
                        Row {
                            objectName: "installProgressRow"
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            visible: packageDetail.installProgress >= 0
                            Image {
                                id: installTurning
                                objectName: "installLoading"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 24
                                height: 24
                                fillMode: Image.PreserveAspectFit
                                source: "qrc:/StoreImg/images/Store/loading.png"
                                RotationAnimation on rotation {
                                    running: installTurning.visible
                                    from: 0
                                    to: 360
                                    duration: Math.max(1, packageDetail.turnInterval)
                                    loops: Animation.Infinite
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: packageDetail.cancelInstall()
                                }
                            }
                            Text {
                                objectName: "installProgressText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: "已安裝" + Math.max(0, packageDetail.installProgress)
                                      + "%, 请稍等。"
                                color: "#68686A"
                                font.family: storeUIManager.basicFontFamily
                                font.pixelSize: 14
                            }
                        }
                    }
                }
            }

            Image {
                objectName: "attentionButton"
                anchors.right: parent.right
                anchors.rightMargin: 30
                anchors.verticalCenter: parent.verticalCenter
                visible: packageDetail.zisPackage !== null
                source: packageDetail.attention ? "qrc:/StoreImg/images/Store/attentionCancel.png"
                                                : "qrc:/StoreImg/images/Store/attentionAdd.png"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: packageDetail.toggleAttention()
                }
            }
        }

        // Description.
        Rectangle {
            width: parent.width
            height: descriptionColumn.height + 24
            color: "white"

            Column {
                id: descriptionColumn
                x: 20
                y: 12
                width: parent.width - 40
                spacing: 8

                Text {
                    text: "简介"
                    font.family: storeUIManager.basicFontFamily
                    font.pixelSize: 16
                    font.bold: true
                }
                Text {
                    objectName: "descriptionText"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: packageDetail.zisPackage && packageDetail.zisPackage.description
                          ? "    " + packageDetail.zisPackage.description : "  暂缺"
                    color: "#68686A"
                    font.family: storeUIManager.basicFontFamily
                    font.pixelSize: 14
                }
            }
        }

        // Tags: each searches the store for its packages.
        Rectangle {
            width: parent.width
            height: tagFlow.height + 24
            color: "white"

            Flow {
                id: tagFlow
                x: 20
                y: 12
                width: parent.width - 40
                spacing: 10

                Text {
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: "标签: "
                    font.family: storeUIManager.basicFontFamily
                    font.pixelSize: 16
                    font.bold: true
                }
                Repeater {
                    model: packageDetail.tags
                    delegate: ZStoreButton {
                        objectName: "tagButton"
                        text: String(modelData)
                        onClicked: zStoreWindow.searchByCondition("tag:" + modelData)
                    }
                }
            }
        }

        // Related packages.
        Text {
            text: "猜您喜欢"
            font.family: storeUIManager.basicFontFamily
            font.pixelSize: 16
            font.bold: true
        }
        Flow {
            id: relatedFlow
            width: parent.width
            Repeater {
                model: packageDetail.relationShips
                delegate: Item {
                    width: storeUIManager.viewItemAllWidth
                    height: storeUIManager.viewItemAllHeight
                    ZStoreCRViewItem {
                        width: storeUIManager.viewItemRealWidth
                        height: storeUIManager.viewItemRealHeight
                        zisPackage: modelData
                    }
                }
            }
        }
    }
}

import QtQuick 2.5
import QtQuick.Window 2.2
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.2
import Zekra 1.0
import ZekraCompanion 1.0

// The companion's one window. Left, the pairing area (the camera picture and its scan button
// when there is a camera, else a button for a picture of the desktop's QR code) and the
// photograph area (a picture from the camera or a picture file). Right, the matting tools over
// the cut-out view, with the outline preview beside it, and the outputs at the bottom: the
// outline sent to the desktop as a shape, the cut-out sent as a picture, the outline kept as a
// favourite symbol.
//
// In "框选矩形" a drag over the photograph marks the rectangle the cut-out starts from; in the
// other modes the view takes the strokes itself and cuts on release.
//
// The picture commands of the bottom row send the cut-out (the photograph itself before any
// cutting) to the desktop: as a picture on its page, a canvas, a texture of the selected
// object, the page background, a new document or the canvas pen's shape. The row above picks
// up to eight colours from the photograph ("取色", then clicks on it) and sends them, asks for a
// picture of the desktop's page and sends the document received from the desktop back. What
// the desktop sends shows in the view area's pages ("电脑页面", "收到的文档", "收藏的符号"), and
// each arrival as a toast at the bottom of the window. Texts from the desktop (its name, its
// document's name) are shown as plain text.
ApplicationWindow {
    id: window
    objectName: "companionWindow"

    readonly property int sideWidth: 280
    readonly property int margin: 10
    readonly property int buttonWidth: 100
    readonly property int buttonHeight: 30
    readonly property int spacing: 8
    readonly property int shapeViewWidth: 240

    readonly property int linkState: TmClient.state
    readonly property bool linked: linkState === 2
    readonly property bool hasResult: resultView.resultSize.width > 0
                                      && resultView.resultSize.height > 0
    readonly property bool busy: resultView.processing
    // The last thing the window has to tell; "" for nothing.
    property string message: ""

    // The page of the view area: 0 the cut-out, 1 the desktop's page picture, 2 the document
    // received from the desktop, 3 the favourite symbols.
    property int viewPage: 0
    // The colours picked from the photograph, at most eight, the latest last.
    property var pickedColors: []
    // Counts favourite arrivals, so the favourites list reads the library again.
    property int favouriteArrivals: 0

    width: 1180
    height: 860
    minimumWidth: 1000
    minimumHeight: 720
    visible: true
    title: qsTr("手机伴侣")

    function pairMessage(result) {
        switch (result) {
        case Companion.PairStarted:
            return qsTr("正在连接电脑…")
        case Companion.PictureUnreadable:
            return qsTr("无法读取这张图片")
        case Companion.NoCode:
            return qsTr("图片中没有找到二维码")
        case Companion.NotPairingCode:
            return qsTr("这个二维码不是电脑的连接码")
        default:
            return qsTr("已经连接或正在连接，请先断开")
        }
    }

    // The desktop may not tell its name.
    function linkedText() {
        return TmClient.remoteName !== "" ? qsTr("已连接到 %1").arg(TmClient.remoteName)
                                          : qsTr("已连接")
    }

    // Shown at the bottom of the window for duration milliseconds; the core asks for it through
    // the companion's shell for every favourite that arrives.
    function showToast(text, duration) {
        toasts.append({ text: String(text), until: Date.now() + Number(duration) })
        toastTimer.restart()
        if (String(text).indexOf("收藏") >= 0)
            favouriteArrivals += 1
    }

    // The cut-out as a picture file and sent with command (one of TmClient's picture senders).
    function sendPicture(command, sentText) {
        var picture = resultView.getResultImageUrl()
        if (picture.toString() === "") {
            message = qsTr("无法保存抠好的图片")
            return
        }
        command(picture)
        message = sentText
    }

    // Picks the colour under (x, y) of the cut-out view and keeps it among the picked colours.
    function pickColorAt(x, y) {
        resultView.grabToImage(function(result) {
            var picked = TmClient.pickColor(result, Math.round(x), Math.round(y))
            // A transparent point has no colour: nothing joins the picked colours.
            if (picked.a === 0) {
                window.message = qsTr("这里是透明的，没有可取的颜色")
                return
            }
            var colors = pickedColors.slice(0)
            colors.push(picked)
            while (colors.length > 8)
                colors.shift()
            pickedColors = colors
            window.message = qsTr("已取色 %1").arg(String(picked))
        })
    }

    function sendColors() {
        var c = []
        for (var i = 0; i < 8; ++i)
            c.push(i < pickedColors.length ? pickedColors[i] : Qt.rgba(1, 1, 1, 0))
        TmClient.cmdPickColors(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7])
        message = qsTr("颜色已发送到电脑")
    }

    // The favourite symbols of the companion's library: name and picture of each.
    function favouriteSymbols() {
        var list = []
        var pack = Resource.getPackageByGuid(Resource.favoritySymbolPackageGuid())
        var categorize = pack ? pack.symbolCategorize : null
        var subs = categorize ? categorize.subCategorize : []
        for (var i = 0; i < subs.length; ++i) {
            var items = subs[i].items
            for (var j = 0; j < items.length; ++j)
                list.push({ name: items[j].name, icon: items[j].icon })
        }
        return list
    }

    function pairFrom(url) {
        message = pairMessage(companion.pairFromPicture(url))
    }

    function openPhoto(url) {
        if (!companion.isPicture(url)) {
            message = qsTr("无法读取这张照片")
            return
        }
        // The same file again reloads it.
        if (resultView.source.toString() === url.toString())
            resultView.reloadImage()
        else
            resultView.source = url
        message = ""
    }

    // The rectangle where the view shows the picture, in the view's coordinates: the picture
    // fitted to the view's width less 50, or to its height less 50 when that is too high, and
    // centred.
    function pictureBox() {
        var w = resultView.resultSize.width
        var h = resultView.resultSize.height
        if (w <= 0 || h <= 0)
            return null
        var shownWidth = resultView.width - 50
        var shownHeight = h * shownWidth / w
        if (resultView.height < shownHeight) {
            shownHeight = resultView.height - 50
            shownWidth = w * shownHeight / h
        }
        if (shownWidth <= 0 || shownHeight <= 0)
            return null
        return Qt.rect((resultView.width - shownWidth) / 2, (resultView.height - shownHeight) / 2,
                       shownWidth, shownHeight)
    }

    // Marks the dragged rectangle (view coordinates) as fractions of the picture; the view cuts
    // out what lies inside. A drag of less than three pixels either way marks nothing.
    function markDraggedRect(x0, y0, x1, y1) {
        var box = pictureBox()
        if (!box || Math.abs(x1 - x0) < 3 || Math.abs(y1 - y0) < 3)
            return
        function clamp(v) { return Math.max(0, Math.min(1, v)) }
        var left = clamp((Math.min(x0, x1) - box.x) / box.width)
        var right = clamp((Math.max(x0, x1) - box.x) / box.width)
        var top = clamp((Math.min(y0, y1) - box.y) / box.height)
        var bottom = clamp((Math.max(y0, y1) - box.y) / box.height)
        if (right <= left || bottom <= top)
            return
        resultView.markRect = Qt.rect(left, top, right - left, bottom - top)
    }

    // The pairing picture named on the command line is read once the window has shown its first
    // frame: the link gives the desktop's answer a short time, and the answer must not wait
    // behind the window's start-up.
    property bool pairPending: false

    Component.onCompleted: {
        if (companion.photo.toString() !== "")
            openPhoto(companion.photo)
        pairPending = companion.pairPicture.toString() !== ""
    }

    onFrameSwapped: {
        if (!pairPending)
            return
        pairPending = false
        pairFrom(companion.pairPicture)
    }

    Connections {
        target: companionShell
        function onMessageRequested(text, durationMs) {
            window.showToast(text, durationMs)
        }
    }

    Connections {
        target: TmClient
        function onDocumentNameChanged() {
            if (TmClient.documentName !== "")
                window.showToast(qsTr("电脑文档：%1").arg(TmClient.documentName), 2000)
        }
        function onServerShareImageChanged() {
            var image = TmClient.serverShareImage.toString()
            // The answer also replaces the status line's "requesting" text.
            if (image === "NULL") {
                window.message = qsTr("电脑没有打开的页面")
                window.showToast(window.message, 2000)
            } else if (image !== "") {
                window.message = qsTr("收到电脑页面的图片")
                window.showToast(window.message, 2000)
                window.viewPage = 1
            }
        }
        // The desktop says why it did not carry out a command (a pen shape without a canvas
        // being edited): that replaces the "sent" text.
        function onRefused(reason) {
            window.message = reason
        }
        // The desktop's name arrives just after the link is made.
        function onRemoteNameChanged() {
            if (TmClient.state === 2)
                window.message = window.linkedText()
        }
        function onStateChanged() {
            if (TmClient.state === 2)
                window.message = window.linkedText()
            else if (TmClient.state === 0)
                window.message = TmClient.connectResult !== ""
                        ? qsTr("连接已断开：%1").arg(TmClient.connectResult)
                        : qsTr("连接已断开")
        }
    }

    // --- Left: pairing and photograph ---

    Column {
        id: side
        objectName: "sidePanel"
        x: window.margin
        y: window.margin
        width: window.sideWidth - 2 * window.margin
        spacing: window.spacing

        GroupBox {
            objectName: "pairingArea"
            width: parent.width
            title: qsTr("连接电脑")

            Column {
                width: parent.width
                spacing: window.spacing

                Label {
                    objectName: "linkStateLabel"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: window.linkState === 2 ? window.linkedText()
                        : window.linkState === 1 ? qsTr("正在连接…") : qsTr("未连接")
                    color: window.linked ? "#2e9e3e" : "#333333"
                }

                // The camera picture; without a camera the item stays hidden and paints
                // nothing.
                Rectangle {
                    width: parent.width
                    height: camera.hasCamera ? width * 3 / 4 : 0
                    visible: camera.hasCamera
                    color: "#000000"
                    clip: true

                    ZCameraAndOutput {
                        id: camera
                        objectName: "camera"
                        anchors.fill: parent
                    }
                }

                Label {
                    width: parent.width
                    visible: !camera.hasCamera
                    wrapMode: Text.Wrap
                    text: qsTr("没有摄像头：请打开电脑上二维码的截图或照片")
                }

                Button {
                    objectName: "scanButton"
                    width: parent.width
                    visible: camera.hasCamera
                    enabled: window.linkState === 0
                    text: qsTr("扫描二维码")
                    onClicked: {
                        var grabbed = camera.grabToFile()
                        if (grabbed.toString() === "")
                            window.message = qsTr("摄像头还没有画面")
                        else
                            window.pairFrom(grabbed)
                    }
                }

                Button {
                    objectName: "pairPictureButton"
                    width: parent.width
                    enabled: window.linkState === 0
                    text: qsTr("打开二维码图片…")
                    onClicked: qrDialog.open()
                }

                Button {
                    objectName: "unlinkButton"
                    width: parent.width
                    enabled: window.linkState !== 0
                    text: qsTr("断开连接")
                    onClicked: TmClient.stop()
                }
            }
        }

        GroupBox {
            objectName: "photographArea"
            width: parent.width
            title: qsTr("照片")

            Column {
                width: parent.width
                spacing: window.spacing

                Button {
                    objectName: "takePhotoButton"
                    width: parent.width
                    visible: camera.hasCamera
                    text: qsTr("拍照")
                    onClicked: {
                        var grabbed = camera.grabToFile()
                        if (grabbed.toString() === "")
                            window.message = qsTr("摄像头还没有画面")
                        else
                            window.openPhoto(grabbed)
                    }
                }

                Button {
                    objectName: "openPhotoButton"
                    width: parent.width
                    text: qsTr("打开照片…")
                    onClicked: photoDialog.open()
                }

                CheckBox {
                    objectName: "rotateCheck"
                    text: qsTr("旋转 90 度")
                    checked: resultView.rotateSource
                    onClicked: {
                        resultView.rotateSource = checked
                        if (window.hasResult)
                            resultView.reloadImage()
                    }
                }
            }
        }

        Label {
            objectName: "documentNameLabel"
            width: parent.width
            visible: window.linked
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: TmClient.documentName !== "" ? qsTr("电脑文档：%1").arg(TmClient.documentName)
                                               : qsTr("电脑文档未保存")
        }

        Label {
            objectName: "messageLabel"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: window.message
            color: "#333333"
        }
    }

    // --- Right: the matting tools, the views and the outputs ---

    ExclusiveGroup {
        id: modeGroup
    }

    Row {
        id: modeRow
        objectName: "modeRow"
        x: window.sideWidth
        y: window.margin
        height: window.buttonHeight
        spacing: window.spacing

        Repeater {
            model: [
                { name: "markRectButton", text: qsTr("框选矩形"),
                  mode: ZMattingResultView.InitMatting },
                { name: "keepStrokeButton", text: qsTr("圈选保留"),
                  mode: ZMattingResultView.CurveMatting },
                { name: "clearStrokeButton", text: qsTr("圈选清除"),
                  mode: ZMattingResultView.EaserMatting },
                { name: "eraserButton", text: qsTr("橡皮擦"),
                  mode: ZMattingResultView.CurveEaser },
                { name: "patchHoleButton", text: qsTr("补洞"),
                  mode: ZMattingResultView.PatchHole }
            ]
            Button {
                objectName: modelData.name
                width: window.buttonWidth
                height: window.buttonHeight
                text: modelData.text
                checkable: true
                exclusiveGroup: modeGroup
                checked: resultView.mattingMode === modelData.mode
                onClicked: resultView.mattingMode = modelData.mode
            }
        }
    }

    Row {
        id: operationRow
        objectName: "operationRow"
        x: window.sideWidth
        y: modeRow.y + window.buttonHeight + window.spacing
        height: window.buttonHeight
        spacing: window.spacing

        Button {
            objectName: "softEdgeButton"
            width: window.buttonWidth
            height: window.buttonHeight
            enabled: window.hasResult && !window.busy
            text: qsTr("柔化边缘")
            onClicked: resultView.softEdge()
        }
        Button {
            objectName: "eraseEdgeButton"
            width: window.buttonWidth
            height: window.buttonHeight
            enabled: window.hasResult && !window.busy
            text: qsTr("擦除边缘")
            onClicked: resultView.easerEdge()
        }
        Button {
            objectName: "cropButton"
            width: window.buttonWidth
            height: window.buttonHeight
            enabled: window.hasResult && !window.busy
            text: qsTr("裁掉透明")
            onClicked: resultView.easerTransparent()
        }
        Button {
            objectName: "undoButton"
            width: window.buttonWidth
            height: window.buttonHeight
            enabled: resultView.enableUndo && !window.busy
            text: qsTr("撤销")
            onClicked: resultView.undo()
        }

        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("智能抠图")
        }
        Switch {
            objectName: "smartMattingSwitch"
            anchors.verticalCenter: parent.verticalCenter
            checked: resultView.useSmartMatting
            onCheckedChanged: resultView.useSmartMatting = checked
        }

        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("橡皮大小")
        }
        Slider {
            id: eraserSlider
            objectName: "eraserSizeSlider"
            anchors.verticalCenter: parent.verticalCenter
            width: 120
            minimumValue: 1
            maximumValue: 64
            stepSize: 1
            value: resultView.easerSize
            onValueChanged: resultView.easerSize = value
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            text: resultView.easerSize
        }
    }

    // The pages of the view area.
    ExclusiveGroup {
        id: pageGroup
    }

    Row {
        id: pageTabs
        objectName: "pageTabs"
        x: window.sideWidth
        y: operationRow.y + window.buttonHeight + window.spacing
        height: window.buttonHeight
        spacing: window.spacing

        Repeater {
            model: [
                { name: "cutPageTab", text: qsTr("抠图") },
                { name: "sharePageTab", text: qsTr("电脑页面") },
                { name: "documentPageTab", text: qsTr("收到的文档") },
                { name: "favouritePageTab", text: qsTr("收藏的符号") }
            ]
            Button {
                objectName: modelData.name
                width: window.buttonWidth
                height: window.buttonHeight
                text: modelData.text
                checkable: true
                exclusiveGroup: pageGroup
                checked: window.viewPage === index
                onClicked: window.viewPage = index
            }
        }
    }

    // The picture of the desktop's page, as last received.
    Rectangle {
        id: sharePage
        objectName: "sharePage"
        x: viewArea.x
        y: viewArea.y
        width: viewArea.width
        height: viewArea.height
        visible: window.viewPage === 1
        color: "#e8e8e8"

        Image {
            objectName: "shareImage"
            anchors.fill: parent
            anchors.margins: window.margin
            fillMode: Image.PreserveAspectFit
            cache: false
            source: TmClient.serverShareImage.toString() !== "NULL" ? TmClient.serverShareImage
                                                                    : ""
        }
        Label {
            anchors.centerIn: parent
            visible: TmClient.serverShareImage.toString() === ""
                     || TmClient.serverShareImage.toString() === "NULL"
            text: TmClient.serverShareImage.toString() === "NULL" ? qsTr("电脑没有打开的页面")
                                                                  : qsTr("还没有电脑页面的图片")
        }
    }

    // The document received from the desktop, in the core's page view.
    Rectangle {
        id: documentPage
        objectName: "documentPage"
        x: viewArea.x
        y: viewArea.y
        width: viewArea.width
        height: viewArea.height
        visible: window.viewPage === 2
        color: "#d8d8d8"
        clip: true

        // The page view is the core's singleton "Explorer", which the program makes before
        // the window; it is put in place here.
        readonly property ZExplorer explorer: Explorer

        Component.onCompleted: {
            var view = documentPage.explorer
            view.objectName = "zExplorer"
            view.parent = documentPage
            view.anchors.fill = documentPage
            Zekra.registerContextProperty("zExplorer", view)
        }

        Label {
            anchors.centerIn: parent
            visible: Document.empty
            text: qsTr("还没有收到电脑的文档")
        }
    }

    // The favourite symbols of the companion's own library, those received from the desktop
    // among them; a click shows one large beside the list.
    Rectangle {
        id: favouritePage
        objectName: "favouritePage"
        x: viewArea.x
        y: viewArea.y
        width: viewArea.width
        height: viewArea.height
        visible: window.viewPage === 3
        color: "#f4f4f4"

        // Read again every second while shown: a symbol's picture is written after it arrives.
        property int reads: 0
        property var symbols: (window.favouriteArrivals, reads, window.viewPage === 3)
                              ? window.favouriteSymbols() : []
        property int current: -1

        Timer {
            running: favouritePage.visible
            interval: 1000
            repeat: true
            onTriggered: favouritePage.reads += 1
        }

        ListView {
            id: favouriteList
            objectName: "favouriteList"
            x: window.margin
            y: window.margin
            width: 300
            height: parent.height - 2 * window.margin
            clip: true
            model: favouritePage.symbols
            delegate: Rectangle {
                width: favouriteList.width
                height: 64
                color: index === favouritePage.current ? "#cfe3ff" : "transparent"
                Image {
                    x: 4
                    y: 4
                    width: 56
                    height: 56
                    fillMode: Image.PreserveAspectFit
                    cache: false
                    source: modelData.icon
                }
                Label {
                    x: 68
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: modelData.name !== "" ? modelData.name
                                                : qsTr("收藏的符号 %1").arg(index + 1)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: favouritePage.current = index
                }
            }
        }
        Label {
            anchors.centerIn: favouriteList
            visible: favouritePage.symbols.length === 0
            text: qsTr("还没有收藏的符号")
        }
        Image {
            objectName: "favouritePreview"
            x: favouriteList.x + favouriteList.width + window.margin
            y: window.margin
            width: parent.width - x - window.margin
            height: parent.height - 2 * window.margin
            fillMode: Image.PreserveAspectFit
            cache: false
            source: favouritePage.current >= 0 && favouritePage.current < favouritePage.symbols.length
                    ? favouritePage.symbols[favouritePage.current].icon : ""
        }
    }

    Item {
        id: viewArea
        x: window.sideWidth
        y: pageTabs.y + window.buttonHeight + window.spacing
        width: window.width - window.sideWidth - window.margin
        height: commandRow.y - window.spacing - y
        visible: window.viewPage === 0

        // Squares behind the cut-out show where it is transparent.
        Canvas {
            anchors.fill: resultView
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                var context = getContext("2d")
                var side = 10
                for (var y = 0; y < height; y += side) {
                    for (var x = 0; x < width; x += side) {
                        context.fillStyle = ((x + y) / side) % 2 === 0 ? "#ffffff" : "#e4e4e4"
                        context.fillRect(x, y, side, side)
                    }
                }
            }
        }

        ZMattingResultView {
            id: resultView
            objectName: "resultView"
            x: 0
            y: 0
            width: parent.width - window.shapeViewWidth - window.spacing
            height: parent.height
            mattingMode: ZMattingResultView.InitMatting
            onResultChanged: shapeView.updateResult()
        }

        // The rectangle being dragged in "框选矩形".
        MouseArea {
            id: markArea
            objectName: "markArea"
            anchors.fill: resultView
            enabled: resultView.mattingMode === ZMattingResultView.InitMatting
                     && window.hasResult && !window.busy
            property point start: Qt.point(0, 0)
            property bool dragging: false
            cursorShape: enabled ? Qt.CrossCursor : Qt.ArrowCursor
            onPressed: {
                start = Qt.point(mouse.x, mouse.y)
                dragging = true
                markFrame.x = mouse.x
                markFrame.y = mouse.y
                markFrame.width = 0
                markFrame.height = 0
            }
            onPositionChanged: {
                markFrame.x = Math.min(start.x, mouse.x)
                markFrame.y = Math.min(start.y, mouse.y)
                markFrame.width = Math.abs(mouse.x - start.x)
                markFrame.height = Math.abs(mouse.y - start.y)
            }
            onReleased: {
                dragging = false
                window.markDraggedRect(start.x, start.y, mouse.x, mouse.y)
            }
            onCanceled: dragging = false
        }

        // "取色": a click on the photograph picks the colour under it.
        MouseArea {
            objectName: "pickArea"
            anchors.fill: resultView
            enabled: pickButton.checked && window.hasResult && !window.busy
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: window.pickColorAt(mouse.x, mouse.y)
        }

        Rectangle {
            id: markFrame
            objectName: "markFrame"
            visible: markArea.dragging
            color: "transparent"
            border.color: "#ff0000"
            border.width: 2
        }

        BusyIndicator {
            anchors.centerIn: resultView
            running: window.busy
            visible: running
        }

        Rectangle {
            anchors.fill: shapeView
            color: "#404040"
        }

        ZMattingShapeView {
            id: shapeView
            objectName: "shapeView"
            x: resultView.width + window.spacing
            y: 0
            width: window.shapeViewWidth
            height: parent.height
            source: resultView
        }
    }

    // Colours, the desktop's page and the document: what the phone sends without a picture.
    Row {
        id: commandRow
        objectName: "commandRow"
        x: window.sideWidth
        y: outputRow.y - window.spacing - window.buttonHeight
        height: window.buttonHeight
        spacing: window.spacing

        Button {
            id: pickButton
            objectName: "pickColorButton"
            width: window.buttonWidth
            height: window.buttonHeight
            checkable: true
            enabled: window.hasResult
            text: qsTr("取色")
        }
        Repeater {
            model: 8
            Rectangle {
                objectName: "pickedColor" + index
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                border.color: "#808080"
                color: index < window.pickedColors.length ? window.pickedColors[index]
                                                          : "transparent"
            }
        }
        Button {
            objectName: "sendColorsButton"
            width: window.buttonWidth
            height: window.buttonHeight
            enabled: window.linked && window.pickedColors.length > 0
            text: qsTr("发送颜色")
            onClicked: window.sendColors()
        }
        Button {
            objectName: "requestShareImageButton"
            width: window.buttonWidth
            height: window.buttonHeight
            enabled: window.linked
            text: qsTr("电脑页面图片")
            onClicked: {
                TmClient.cmdRequestShareImage()
                window.message = qsTr("正在请求电脑页面的图片")
            }
        }
        Button {
            objectName: "sendDocumentButton"
            width: window.buttonWidth
            height: window.buttonHeight
            enabled: window.linked && !Document.empty
            text: qsTr("发送文档")
            onClicked: {
                TmClient.cmdSendDocument()
                window.message = qsTr("文档已发送到电脑")
            }
        }
    }

    Row {
        id: outputRow
        objectName: "outputRow"
        x: window.sideWidth
        y: window.height - window.margin - window.buttonHeight
        height: window.buttonHeight
        spacing: window.spacing

        Button {
            objectName: "sendShapeButton"
            width: window.buttonWidth
            height: window.buttonHeight
            enabled: window.linked && window.hasResult && !window.busy
            text: qsTr("发送形状")
            onClicked: {
                resultView.tmAddShape()
                window.message = qsTr("形状已发送到电脑")
            }
        }
        Button {
            objectName: "sendPictureButton"
            width: window.buttonWidth
            height: window.buttonHeight
            enabled: window.linked && window.hasResult && !window.busy
            text: qsTr("发送图片")
            onClicked: window.sendPicture(TmClient.cmdAddImage, qsTr("图片已发送到电脑"))
        }
        Button {
            objectName: "collectShapeButton"
            width: window.buttonWidth
            height: window.buttonHeight
            enabled: window.hasResult && !window.busy
            text: qsTr("收藏形状")
            onClicked: {
                resultView.isShape = true
                resultView.collectShapeToSymbol()
                window.message = qsTr("形状已加入收藏")
            }
        }
        Repeater {
            model: [
                { name: "sendCanvasButton", text: qsTr("作为画布"), command: "canvas",
                  sent: qsTr("画布已发送到电脑") },
                { name: "sendTextureButton", text: qsTr("作为纹理"), command: "texture",
                  sent: qsTr("纹理已发送到电脑") },
                { name: "sendBackgroundButton", text: qsTr("作为背景"), command: "background",
                  sent: qsTr("背景已发送到电脑") },
                { name: "sendNewDocumentButton", text: qsTr("新建文档"), command: "document",
                  sent: qsTr("图片已发送到电脑，作为新文档") },
                { name: "sendPenShapeButton", text: qsTr("作为笔形"), command: "pen",
                  sent: qsTr("笔形已发送到电脑") }
            ]
            Button {
                objectName: modelData.name
                width: window.buttonWidth
                height: window.buttonHeight
                enabled: window.linked && window.hasResult && !window.busy
                text: modelData.text
                onClicked: {
                    var commands = { canvas: TmClient.cmdAddCanvas,
                                     texture: TmClient.cmdAddTexture,
                                     background: TmClient.cmdSetBackground,
                                     document: TmClient.cmdCreateDocument,
                                     pen: TmClient.cmdSetPenShape }
                    window.sendPicture(commands[modelData.command], modelData.sent)
                }
            }
        }
    }

    // Toasts: the latest at the bottom, each gone after its time.
    ListModel {
        id: toasts
    }

    Timer {
        id: toastTimer
        interval: 200
        repeat: true
        onTriggered: {
            var now = Date.now()
            for (var i = toasts.count - 1; i >= 0; --i) {
                if (toasts.get(i).until <= now)
                    toasts.remove(i)
            }
            if (toasts.count === 0)
                stop()
        }
    }

    Column {
        objectName: "toasts"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 90
        spacing: 6
        z: 10
        Repeater {
            model: toasts
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: toastText.implicitWidth + 32
                height: toastText.implicitHeight + 16
                radius: 6
                color: "#cc202020"
                Text {
                    id: toastText
                    anchors.centerIn: parent
                    color: "#ffffff"
                    font.pixelSize: 16
                    textFormat: Text.PlainText
                    text: model.text
                }
            }
        }
    }

    FileDialog {
        id: qrDialog
        title: qsTr("打开二维码图片")
        nameFilters: [qsTr("图片 (*.png *.jpg *.jpeg *.bmp)"), qsTr("所有文件 (*)")]
        selectExisting: true
        onAccepted: window.pairFrom(fileUrl)
    }

    FileDialog {
        id: photoDialog
        title: qsTr("打开照片")
        nameFilters: [qsTr("图片 (*.png *.jpg *.jpeg *.bmp)"), qsTr("所有文件 (*)")]
        selectExisting: true
        onAccepted: window.openPhoto(fileUrl)
    }
}

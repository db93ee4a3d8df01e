import QtQuick 2.5
import QtQuick.Window 2.2
import QtQuick.Controls 1.4
import Zekra 1.0
import "../MainTitleBar/qml"
import "../MainExplorer/qml"
import "../MainStatusBar/qml"
import "../LeftDockBar/qml"
import "../Docker/qml"
import "../Dialog/qml"

// The main window: one frameless window holding the title bar, the property strip, the tools
// column, the page view, the status bar, the right dock and the full-window panels, with the
// interface state, the actions, the dialogs and the file dialogs that the other interface
// files reach by id. It registers itself as "zMainWindow", which tells the core the window
// stands; the core's requests reach it through the program's shell ("appShell").
Window {
    id: zMainWindow

    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowMinimizeButtonHint
           | Qt.CustomizeWindowHint
    color: "transparent"
    // Shown once it has registered itself and its dialogs with the core.
    visible: false
    width: minimumWidth
    height: minimumHeight
    minimumWidth: Screen.width > 1600 ? 1600 : 1200
    minimumHeight: Screen.height > 900 ? 900 : 700
    title: (!Document.empty && Document.url.toString() !== "")
           ? Document.documentName() + " - Kestrow" : "Kestrow"

    // The text input that holds the keyboard focus and loses it on a press elsewhere.
    property Item focusInputItem: null

    // The full-window panels that need no open document.
    readonly property var panelsWithoutDocument: ["Welcome", "Help", "Store"]

    function openWelcomeDialog() {
        console.debug("open the welcome dialog")
        welcomeDialog.open()
    }

    // Creates the welcome dialog without showing it, so that openWelcomeDialog() only shows it.
    function prepareWelcomeDialog() {
        welcomeDialog.prepare()
    }

    function showProgress() {
        progressOverlay.active = true
    }

    function hideProgress() {
        progressOverlay.active = false
    }

    function openContextMenu() {
        if (Designer.noSelection)
            contextMenuNoSelection.popup()
        else
            contextMenu.popup()
    }

    function customQuit() {
        Designer.delayQuit()
    }

    function showMaximizedEx() {
        showMaximized()
        width = Screen.width - 1
    }

    function enterStoreByUse(use, backPanel) {
        uiManager.storeInitTab = "全部"
        uiManager.storeBackPanel = backPanel ? backPanel : ""
        uiManager.storeInitUse = use
        uiManager.topPanelName = "Store"
        // The store page has read them while it was created.
        uiManager.storeInitUse = ""
        uiManager.storeInitTab = ""
    }

    function publishPackage(localPackage) {
        if (!User.logined) {
            zDialogSet.openCommonTipDlg({
                msg: "需要登录后方可进行包发布!",
                yesButtonCallback: function() { zDialogSet.openLoginDlg() }
            })
            return
        }
        if (User.name === "") {
            zDialogSet.openCommonOkCancelDialog({
                msg: "需设置用户名才能发布",
                yesButtonLabel: "设置用户名",
                yesButtonCallback: function() {
                    uiManager.storeInitTab = "个人中心"
                    uiManager.topPanelName = "Store"
                }
            })
            return
        }
        if (localPackage.authorId >= 0 && localPackage.authorId !== User.uid) {
            zDialogSet.openCommonTipDlg({ msg: "不能发布其他作者的素材包!" })
            return
        }
        if (localPackage.authorId < 0)
            localPackage.authorId = User.uid
        zDialogSet.openPublishDialog({ name: localPackage.name, localPackage: localPackage })
    }

    function getPopupLayer() {
        return popupLayer
    }

    function getContent() {
        return content
    }

    function onDocumentChanged() {
        uiManager.topPanelName = Document.empty ? "Welcome" : ""
    }

    // Without a document only the panels that need none may show.
    function checkTopPanel() {
        if (Document.empty && panelsWithoutDocument.indexOf(uiManager.topPanelName) < 0)
            uiManager.topPanelName = "Welcome"
    }

    function applyTmOpening() {
        if (uiManager.tmOpening) {
            TmServer.start()
            // A link that cannot listen (its port taken) turns the switch back off; the link
            // dialog shows why.
            if (TmServer.state === 0)
                uiManager.tmOpening = false
        } else {
            TmServer.stop()
        }
    }

    function isEmptyUrl(url) {
        return !url || url.toString() === ""
    }

    // Files dropped on the window: a document opens; a vector file, while a page is open,
    // opens its import dialog; a web image is fetched first; images on the page view become
    // symbols there; elsewhere the first image opens as a new document.
    function dropUrls(urls, x, y) {
        var document = Clipboard.getZisFile(urls)
        if (!isEmptyUrl(document)) {
            zActions.openDocumentWidthUrl(document)
            return
        }
        var vector = Clipboard.getVectorFile(urls)
        if (!isEmptyUrl(vector) && Designer.designPage) {
            zDialogSet.openVectorImportDialog(vector)
            return
        }
        var view = Zekra.contextProperty("zExplorer")
        var page = Designer.designPage
        dropTarget.insideView = !!view && view.visible
                && view.contains(view.mapFromItem(dropArea, x, y))
        dropTarget.pagePoint = page ? page.mapFromItem(dropArea, x, y) : Qt.point(x, y)
        var webImage = Clipboard.getNetworkImage(urls)
        if (!isEmptyUrl(webImage)) {
            dropTarget.waitingForImage = true
            dropImageRequest.downImage(webImage)
            return
        }
        dropLocalUrls(Clipboard.systemTempFilesFilter(urls))
    }

    function dropLocalUrls(urls) {
        if (Designer.designPage && dropTarget.insideView) {
            Clipboard.dropUrls(dropTarget.pagePoint, urls, true)
            return
        }
        var image = Clipboard.getImageFile(urls)
        if (!isEmptyUrl(image))
            zActions.openDocumentWidthUrl(image)
    }

    // The drop area lies beneath all content.
    DropArea {
        id: dropArea
        anchors.fill: parent
        onDropped: {
            if (!drop.hasUrls)
                return
            drop.accept(Qt.CopyAction)
            zMainWindow.dropUrls(drop.urls, drop.x, drop.y)
        }

        QtObject {
            id: dropTarget
            property bool insideView: false
            property point pagePoint
            property bool waitingForImage: false
        }

        // Fetches a dropped web image into the temporary folder; its reply is the local path.
        ZHttpRequest {
            id: dropImageRequest
            onReplyInfoChanged: {
                if (!dropTarget.waitingForImage || replyInfo === "")
                    return
                dropTarget.waitingForImage = false
                zMainWindow.dropLocalUrls([Zekra.fromLocalFile(replyInfo)])
            }
            // A download that ended without a picture leaves nothing to wait for.
            onRequestingChanged: {
                if (!requesting)
                    dropTarget.waitingForImage = false
            }
        }
    }

    // The shadow in the window's margin, drawn only where a compositing manager blends it
    // (without one its translucent pixels would show as a black frame).
    BorderImage {
        anchors.fill: parent
        visible: content.inset > 0
        source: "qrc:/images/window_shadow.png"
        border.left: 6
        border.top: 6
        border.right: 13
        border.bottom: 13
    }

    Rectangle {
        id: content

        readonly property int inset: (uiStyle && uiStyle.isMainWindowMax) || !Zekra.compositing ? 0 : 1
        anchors.fill: parent
        anchors.leftMargin: 6 * inset
        anchors.topMargin: 6 * inset
        anchors.rightMargin: 13 * inset
        anchors.bottomMargin: 13 * inset
        color: "#b2b2b2"
        enabled: uiManager.topPanelName !== "Player"

        ZMainTitleBar {
            id: titleBar
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            enabled: !Explorer.isCreating
        }

        ZPropertyArea {
            id: propertyStrip
            anchors.top: titleBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
        }

        ZCreateToolArea {
            id: toolsColumn
            anchors.left: parent.left
            anchors.top: propertyStrip.bottom
            anchors.bottom: statusBar.top
        }

        ZRightDockerArea {
            id: rightDock
            anchors.right: parent.right
            anchors.top: propertyStrip.bottom
            anchors.bottom: statusBar.top
            visible: uiManager.rightDockerArea !== ""
        }

        ZMainExplorer {
            id: mainExplorer
            anchors.left: toolsColumn.right
            anchors.right: rightDock.visible ? rightDock.left : parent.right
            anchors.top: propertyStrip.bottom
            anchors.bottom: statusBar.top
            visible: !Document.empty
            enabled: !Document.empty && uiManager.topPanelName === ""
        }

        // In the page view's place while no document is open: the ways on.
        ZNoDocumentHint {
            anchors.fill: mainExplorer
            visible: Document.empty
        }

        ZMainStatusBar {
            id: statusBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            enabled: !Document.empty && uiManager.topPanelName === "" && Explorer.isDesignMode
                     && !Explorer.isCreating

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: uiStyle ? uiStyle.splitterColor : "#888888"
            }
        }

        // The help panel covers everything below the title bar and keeps the mouse to itself.
        Rectangle {
            id: helpPanel
            objectName: "helpPanel"
            anchors.fill: parent
            anchors.topMargin: titleBar.height
            visible: uiManager.topPanelName === "Help"
            color: uiStyle ? uiStyle.backgroundColor : "#e7e7e7"

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                hoverEnabled: true
                onWheel: wheel.accepted = true
            }
        }

        Loader {
            id: storeLoader
            objectName: "storeLoader"
            anchors.fill: parent
            active: uiManager.topPanelName === "Store"
            source: "qrc:/Store/qml/ZStoreMain.qml"
        }
    }

    // The interface state that every interface file reads and writes.
    QtObject {
        id: uiManager
        objectName: "uiManager"

        property string topPanelName: "Welcome"
        property string rightDockerArea: ""
        property bool layoutRefPage: false
        property string toolTipInfo: ""
        property bool stageGridViewOpen: false
        property bool tmOpening: false
        property string storeInitTab: "精品推荐"
        property string storeInitSubPanel: ""
        property string storeBackPanel: ""
        property string storeInitUse: ""
        property var storeDetailPackageId
        property bool grid: false
        property bool lockRuler: false
        property bool animationTimeline: false
        property bool actionManagerDlgShow: false
        property bool symbolManagerDlgShow: false
        property bool stageManagerDlgShow: false

        onTopPanelNameChanged: zMainWindow.checkTopPanel()
        onTmOpeningChanged: zMainWindow.applyTmOpening()
    }

    // What the core asks of the window: the wait indicator, the missing fonts' warning and the
    // context menu (the program's shell, set up before the window loads).
    Connections {
        target: typeof appShell !== "undefined" ? appShell : null
        function onProgressShown() {
            zMainWindow.showProgress()
        }
        function onProgressHidden() {
            zMainWindow.hideProgress()
        }
        function onFontWarningRequested(fonts) {
            fontWarinigDialog.open(fonts)
        }
        function onContextMenuRequested() {
            zMainWindow.openContextMenu()
        }
    }

    // A document that the linked phone sends opens as one the user picked: with unsaved
    // changes the save reminder asks first, so the phone cannot discard the user's work.
    Connections {
        target: TmServer
        function onStateChanged() {
            zMainWindow.applyTmOpening()
        }
        function onOpenDocumentRequested(url) {
            zActions.openDocumentWidthUrl(url)
        }
    }

    // Without a document the window keeps its actions while the welcome dialog is closed:
    // each action's own condition decides (New, Open, Quit and the help entries stay on).
    ZActions {
        id: zActions
        enabled: (uiManager.topPanelName === ""
                  || (uiManager.topPanelName === "Welcome" && !welcomeDialog.item))
                 && Explorer.isDesignMode && !Explorer.isCreating
    }

    ZDialogSet {
        id: zDialogSet
        objectName: "zDialogSet"
    }

    // The one way the interface opens web addresses in the system browser.
    ZUrlOpener {
        id: zUrlOpener
        objectName: "zUrlOpener"
    }

    // What the document tells the user: a refused open, files it could not read, a failed save.
    Connections {
        target: Document
        function onWarningMessage(text) {
            zDialogSet.openCommonWarningDlg({ msg: text })
        }
    }

    ZSaveFileDialog {
        id: saveFileDialog
    }

    // Every picture file an export, a "save as picture" or a map sheet's GeoTIFF writes says
    // in the status bar where it went, or that it could not be written.
    Connections {
        target: Designer
        function onSaveAsPictureFinished(url, written) {
            saveFileDialog.reportExport(url, written)
        }
    }

    ZFileDialog {
        id: openDocumentDialog
        objectName: "openDocumentDialog"
        title: qsTr("Open")
        folderKind: "documents"
        selectExisting: true
        nameFilters: {
            var filters = ["所有支持文件(*.zis " + Zekra.supportedReadImage() + ")",
                           "Kestrow文件 (*.zis)"]
            return filters.concat(Zekra.supportedWriteImage())
        }
        onAccepted: zActions.openDocumentWidthUrl(fileUrl)
    }

    ZFileDialog {
        id: canvasPictureDialog
        objectName: "canvasPictureDialog"
        title: qsTr("从图片新建画布")
        folderKind: "pictures"
        selectExisting: true
        nameFilters: ["图片文件 (" + Zekra.supportedReadImage() + ")"]
        onAccepted: zActions.newCanvasFromPictureUrl(fileUrl)
    }

    ZFileDialog {
        id: importGeoDataDialog
        objectName: "importGeoDataDialog"
        title: qsTr("导入地理数据")
        folderKind: "geodata"
        selectExisting: true
        // The third filter is the choice for scanned maps: their black pixels become
        // transparent. Otherwise only a raster's nodata value, alpha band or mask does.
        nameFilters: ["GeoTIFF影像 (*.tif *.tiff)", "矢量数据 (*.shp *.geojson *.gpkg)",
            zActions.scannedMapFilter]
        onAccepted: zActions.importGeoDataUrl(fileUrl,
                                              selectedNameFilter === zActions.scannedMapFilter)
    }

    // A geodata import that failed says why in a message box.
    Connections {
        target: History
        function onGeoImportFailed(message) {
            zDialogSet.openCommonWarningDlg({ msg: message })
        }
    }

    ZFileDialog {
        id: savePictureDialog
        objectName: "savePictureDialog"
        title: qsTr("SaveAsPicture")
        folderKind: "export"
        selectExisting: false

        // The map stage shown by the one selected symbol, or null.
        function selectedMap() {
            var symbols = Designer.symbolSelection
            if (symbols.length !== 1 || !symbols[0])
                return null
            var visual = symbols[0].visual
            return visual && typeof visual.spatialReference === "string" ? visual : null
        }

        // A map sheet is written as a georeferenced TIFF.
        function computeFilters() {
            if (selectedMap())
                return ["GeoTIFF影像 (*.tif *.tiff)"]
            return Zekra.supportedWriteImage()
        }

        // url with the suffix ".tif" unless it ends in ".tif" or ".tiff".
        function geoTiffUrl(url) {
            var text = url.toString()
            return /\.tiff?$/i.test(text) ? text : text + ".tif"
        }

        // One selected symbol goes to the chosen file; several go, one file each, to the
        // chosen folder. A map sheet is written at the resolution its export options choose.
        onAccepted: {
            var map = selectedMap()
            if (map)
                zDialogSet.openExportDialog({
                    url: geoTiffUrl(fileUrl), format: "geotiff", map: map,
                    done: function (url) { saveFileDialog.reportExport(url, true) } })
            else if (Designer.symbolSelection.length === 1)
                Designer.saveAsPicture(fileUrl, false, false)
            else
                Designer.saveAsPicture(fileUrl, false, true)
        }
    }

    ZDialogLoader {
        id: remindDocumentSaveDlg
        objectName: "remindDocumentSaveDlg"
        source: "qrc:/Dialog/qml/ZRemindToSaveDLG.qml"

        // The command ShellCommands holds, with its url or template GUID, for reading.
        readonly property string pendingCommand: ShellCommands.pendingName
        readonly property url needOpenUrl: ShellCommands.pendingUrl
        readonly property string needCreateGuid: ShellCommands.pendingGuid

        // Asks first when creating a document would discard unsaved changes; true when the
        // reminder has taken over.
        function checkCreateNewDocumentNeedSave() {
            return !History.isSaved && !ShellCommands.ask(ShellCommands.New)
        }
    }

    // The save reminder is shown for each command ShellCommands holds until the user answers.
    Connections {
        target: ShellCommands
        function onSaveDecisionNeeded() { remindDocumentSaveDlg.open() }
        function onNewDocumentRequested() { zDialogSet.openCreateNewDocumentDialog() }
        // "确定" takes the entry whose file has gone off the recent list.
        function onRecentDocumentGone(path, question) {
            zDialogSet.openCommonOkCancelDialog({
                msg: question,
                yesButtonCallback: function () { Document.removeRecentDocument(path) }
            })
        }
    }

    ZResourceManagerDialog {
        id: managerDialog
    }

    ZDialogLoader {
        id: favorityDialog
        source: "qrc:/Dialog/qml/ZFavorityDialog.qml"
        onCreated: {
            if (favorityDialog.data && typeof item[favorityDialog.data] === "function")
                item[favorityDialog.data]()
        }
    }

    ZDialogLoader {
        id: fontWarinigDialog
        objectName: "fontWarinigDialog"
        source: "qrc:/Dialog/qml/ZFontWarningDialog.qml"
    }

    ZDialogLoader {
        id: welcomeDialog
        objectName: "welcomeDialog"
        source: "qrc:/Dialog/qml/ZWelcomeDialog.qml"
    }

    ZContextMenu {
        id: contextMenu
    }

    ZContextMenuNoSelection {
        id: contextMenuNoSelection
    }

    // Bubbles and menus put their popups here, above everything but the layers below.
    Item {
        id: popupLayer
        objectName: "popupLayer"
        anchors.fill: parent
    }

    // A press outside the focused text input takes the focus from it and hands the keys back to
    // the page view's tool (its Escape, Delete and arrow keys); every press still reaches its
    // target.
    MouseArea {
        id: focusReleaseLayer
        objectName: "focusReleaseLayer"
        anchors.fill: parent
        z: 10
        visible: zMainWindow.focusInputItem !== null
        hoverEnabled: true
        propagateComposedEvents: true

        function insideInput(x, y) {
            var input = zMainWindow.focusInputItem
            return !!input && input.contains(input.mapFromItem(focusReleaseLayer, x, y))
        }

        onPressed: {
            if (!insideInput(mouse.x, mouse.y)) {
                cursorShape = Qt.ArrowCursor
                zMainWindow.focusInputItem = null
                var tool = Explorer.currentTool
                if (tool && tool.visible)
                    tool.forceActiveFocus()
                else
                    focusReleaseLayer.forceActiveFocus()
            }
            mouse.accepted = false
        }
        onPositionChanged: {
            cursorShape = insideInput(mouse.x, mouse.y) ? Qt.IBeamCursor : Qt.ArrowCursor
            mouse.accepted = false
        }
        onReleased: mouse.accepted = false
        onClicked: mouse.accepted = false
        onDoubleClicked: mouse.accepted = false
        onPressAndHold: mouse.accepted = false
    }

    // For the first half second the window takes no mouse input. The half second is counted
    // on the clock from the moment the window shows: the timer below runs on the animation
    // clock, which falls behind while frames render slowly (a loaded machine, a software
    // renderer) and would keep the window deaf for seconds. Presses and wheel turns after the
    // half second pass through even while the mask still covers the window.
    MouseArea {
        id: startupMask
        objectName: "startupMask"
        width: zMainWindow.width
        height: zMainWindow.height
        z: 11
        acceptedButtons: Qt.AllButtons
        onPressed: mouse.accepted = startupMask.holding()
        onWheel: wheel.accepted = startupMask.holding()

        // Milliseconds since the epoch when the window first showed; 0 before.
        property double shownAt: 0

        function holding() {
            return shownAt === 0 || Date.now() - shownAt < 500
        }

        Connections {
            target: zMainWindow
            function onVisibleChanged() {
                if (zMainWindow.visible && startupMask.shownAt === 0)
                    startupMask.shownAt = Date.now()
            }
        }

        Timer {
            interval: 500
            running: true
            onTriggered: {
                startupMask.width = 0.1
                startupMask.height = 0.1
            }
        }
    }

    Loader {
        id: progressOverlay
        objectName: "progressOverlay"
        anchors.fill: parent
        z: 12
        active: false
        source: "WaitProgress.qml"
    }

    // While geodata is imported, its progress box stands over the wait indicator.
    Loader {
        id: geoImportProgress
        objectName: "geoImportProgress"
        anchors.fill: parent
        z: 13
        active: History.geoImporting
        source: "ZGeoImportProgress.qml"
    }

    Component.onCompleted: {
        Zekra.registerContextProperty("zMainWindow", zMainWindow)
        Zekra.registerContextProperty("zManagerDialog", managerDialog)
        Zekra.registerContextProperty("zFontWarningDialog", fontWarinigDialog)
        uiManager.topPanelName = Document.empty ? "Welcome" : ""
        // The title bar asks for a maximised window where the window has no buttons of its own.
        if (uiStyle.isMainWindowMax)
            showMaximizedEx()
        else
            visible = true
        Document.documentChanged.connect(zMainWindow.onDocumentChanged)
    }

    Component.onDestruction: {
        // The core may already be gone when a test destroys the window.
        if (Document)
            Document.documentChanged.disconnect(zMainWindow.onDocumentChanged)
    }

    onClosing: {
        // The window never closes itself: the designer's queued quit ends the program.
        close.accepted = false
        ShellCommands.ask(ShellCommands.Quit)
    }
}

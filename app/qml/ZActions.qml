import QtQuick 2.5
import QtQuick.Controls 1.4
import Zekra 1.0
import "KnownTemplates.js" as KnownTemplates

// The command vocabulary of the interface: every command as an action with its text, shortcut,
// enabled condition and effect, and the functions that the menus, dialogs and the main window
// share. A command that would discard unsaved changes first passes through the save reminder
// with its pending command. Every action is off while the set itself is disabled (a panel
// covers the page view, the view is not in design mode, or a creator is at work).
//
// Action ids (other files address them as zActions.<id>):
//   File:   newFileAction newCanvasAction newCanvasFromPictureAction selectTemplate
//           openFileAction setPageSizeAction saveAction saveAsAction exportAction
//           importGeoDataAction closeAction mobileLinkAction quitAction
//   Edit:   undoEditAction redoEditAction selectorEditAction editAction returnEditAction
//           lockAction unlockAll showAll hideAction zoomToEditAction selectAllAction
//           invertSelectAction selectSimilarAction cutEditAction copyEditAction
//           copyRasterAction pasteEditAction posNoOffsetPasteEditAction deleteEditAction
//           groupEditAction ungroupEditAction copyAllPatternEditAction pasteFormatAction
//           selectionToImageAction outputSelectionAction preferencesAction
//   Layout: updownMirrorAction leftRightMirrorAction rotate90Action invertRotate90Action
//           rotate180Action equalWidthAction equalHeightAction equalSizeAction
//           alignLeftAction alignHorizontalAction alignRightAction alignTopAction
//           alignVerticalAction alignBottomAction orderTopAction orderBottomAction
//           orderForwardAction orderBackAction horizontalLayoutAction verticalLayoutAction
//           horizontalCenterLayoutAction verticalCenterLayoutAction alignRefPageAction
//           alignUnRefPageAction
//   Shape:  toPathShapeAction simplifyPathAction mergeIntersectShapeAction
//           mergeUniteShapeAction
//           mergeSubtractShapeAction mergeXorShapeAction composeShapeAction
//           uncomposeShapeAction createShapeByBorderAction
//   Effects and morphs: gradientAction mirrorAction dropShadowAction invertedAction
//           perspectiveShadowAction innerGlowActoin outerGlowAction adjustmentAction
//           colorBalanceAction colorFilterAction naturalSaturationAction
//           colorSeparationAction thresholdAction transparencyAction colorReverseAction
//           curveAction colorGradationAction basicsAction stylizeAction mosaicAction
//           radialBlurAction directionBlurAction zoomBlurAction gausBlurAction blurAction
//           edgeTranslucentAction morphAction shearAction curveMorphAction arcMorphAction
//           curveTileAction arcTileAction
//   Favourites: collectAsShapeStyleEditAction addBackgroundToDefaultEditAction
//           collectPhotoFrameAction collectAsEffectAction collectSymbolFavoriteAction
//           saveAsDocumentTemplateAction collectAsBrushShapeAction collectAsMapChartAction
//           manageFavoriteAction
//   View:   zoomInVeiwAction zoomOutViewAction actualPixelViewAction displayAllViewAction
//           wholeWidthViewAction wholeHeightViewAction scalePlateViewAction
//           griddingViewAction lockRulersAction attributeViewAction frameViewAction
//           effectViewAction stageGridViewAction layerManagerViewAction historyViewAction
//   Stages: prevStageAction nextStageAction
//   Account and help: userLoginAction userRegisterAction shortcutAction feedbackAction
//           versionHelpAction aboutZekraAction shopAction reviewAction
//   Not in menus: templateToolAction (F12), canvasPenAction canvasEraseAction
//           canvasMagicEraseAction canvasColorBoxAction canvasCutoutShapeAction
//           canvasSmearAction canvasSelectAction
Item {
    id: actions

    visible: false

    // --- Shared state ---
    readonly property bool hasPage: !!Designer.designPage
    // The design page is a stage, not the inside of a group being edited.
    readonly property bool pageIsStage: hasPage && Designer.designPage.isStage
    readonly property int symbolCount: Designer.symbolSelection.length
    readonly property bool editIsShape: !!Designer.editSymbol && Designer.editSymbol.isShapeVisual
    readonly property bool singleSymbol: Designer.singleSelection
                                         && Designer.selectionType === "Symbol"
    // The page view's reference layer with the ruler, grid and ruler-lock switches.
    readonly property var explorerRef: (typeof mainExplorer !== "undefined" && mainExplorer)
                                       ? mainExplorer.reference : null

    // Alignment and distribution: page-relative while exactly one object is selected.
    readonly property bool alignEnable: !Designer.noSelection
                                        && (pageIsStage || !alignRefPageAction.checked)
    readonly property bool layoutEnable: pageIsStage
                                         && ((symbolCount > 2 && Designer.selectionType === "Symbol")
                                             || (symbolCount >= 1 && alignRefPageAction.checked))
    readonly property bool layoutCenterEnable: layoutEnable && !Designer.singleSelection

    // The canvas editor's modes, as its EditorMode numbers.
    readonly property var canvasModes: ({ normal: 0, eraser: 1, smear: 2, select: 3,
                                          mattingPixel: 4, mattingShape: 5, mattingFill: 6 })
    readonly property bool canvasEditing: !!Explorer.currentTool
                                          && Explorer.currentTool.name === "Canvas Editor"

    // --- Shared functions ---
    // The document commands go through ShellCommands, which asks the save reminder first
    // when the document has unsaved changes.
    function newDocument() {
        if (!remindDocumentSaveDlg.checkCreateNewDocumentNeedSave())
            zDialogSet.openCreateNewDocumentDialog()
    }

    function createDocument(guid) {
        ShellCommands.ask(ShellCommands.FromTemplate, guid)
    }

    function openDocument() {
        openDocumentDialog.open()
    }

    // A request of the menus that the history refused has changed nothing: the status bar
    // says why, as it shows the program's other messages, rather than the log alone. done is
    // the history's answer, which is given back.
    function tellRefusal(done, reason) {
        if (!done)
            Logger.showInfo(reason)
        return done
    }

    // The mobile link dialog, held by the dialog set's account loader (it is no document's).
    function openMobileLinkDialog() {
        zDialogSet.accountLoader.setSourceEx("qrc:/Dialog/qml/ZMobileLinkDialog.qml")
    }

    // The size of a new canvas document: the default portrait page.
    readonly property size newCanvasSize: Qt.size(720, 1024)

    // A new document holding one transparent canvas of the default page size.
    function newCanvas() {
        ShellCommands.ask(ShellCommands.Canvas, newCanvasSize)
    }

    // A new document holding one canvas with a copy of the picture url, of its size; a file
    // that is no readable picture leaves the open document as it is.
    function newCanvasFromPictureUrl(url) {
        ShellCommands.ask(ShellCommands.Canvas, url)
    }

    // Opens a document or, for an image, a new document made from it. The core runs the open
    // (Designer.requestOpen): a document is read and judged first, before anything asks to save
    // or closes the open document; one that cannot be read is refused (the core says why); one
    // that reads only in part asks here whether to open it all the same, naming what is
    // damaged ("否" leaves everything as it was); then, with unsaved changes, the save reminder
    // asks. opened, when given, is called when the open went on without the reminder.
    function openDocumentWidthUrl(url, opened) {
        // An earlier request still waiting ends (given up) inside requestOpen; the questions of
        // this one may come inside it too.
        openRequest.active = false
        openRequest.reminded = false
        openRequest.active = Designer.requestOpen(url)
        openRequest.opened = openRequest.active ? opened : null
    }

    // The questions of the open under way, and its end.
    Connections {
        id: openRequest
        target: Designer

        // An open asked for here is under way (not one from the command line or the phone).
        property bool active: false
        property var opened: null
        property bool reminded: false

        function onOpenNeedsDamageConfirmation(summary) {
            // A yes goes on; "否", Escape and the cross give the open up.
            zDialogSet.messageLoader.setSourceEx(zDialogSet.messageDialogSource, {
                title: "警告",
                msg: "文件部分内容已损坏（" + summary + "），仍要打开吗？",
                yesButtonLabel: "是",
                cancelButtonLabel: "否",
                disableCancel: false,
                yesButtonCallback: function () { Designer.answerOpen(true) }
            })
            var question = zDialogSet.messageLoader.item
            if (question)
                question.cancelButtonClicked.connect(function () { Designer.answerOpen(false) })
        }
        // ShellCommands holds the open and asks for the save reminder.
        function onOpenNeedsSaveDecision() {
            openRequest.reminded = true
        }
        function onOpenFinished(ok, message) {
            var opened = openRequest.opened
            var asked = openRequest.active
            openRequest.active = false
            openRequest.opened = null
            if (!ok || !asked || openRequest.reminded)
                return
            uiManager.topPanelName = ""
            if (typeof opened === "function")
                opened()
        }
    }

    function saveDocument() {
        if (Document.url.toString() !== "")
            History.save("")
        else
            saveFileDialog.openAsSaveDocument(true)
    }

    function saveAsDocument() {
        saveFileDialog.openAsSaveAsDocument(true)
    }

    function exportDocument() {
        saveFileDialog.openAsExportDocument(true)
    }

    function importGeoData() {
        importGeoDataDialog.open()
    }

    // The geodata dialog's choice for scanned maps, whose black pixels become transparent.
    readonly property string scannedMapFilter: "扫描地图，黑色透明 (*.tif *.tiff)"

    // A vector file (by the clipboard's rule for dropped files) goes through its import
    // dialog; anything else goes to the raster import, which tells the user itself why a
    // file it refuses (no projection, unreadable) was not imported. blackTransparent (the
    // scanned maps' choice) makes the raster's black pixels transparent.
    function importGeoDataUrl(url, blackTransparent) {
        if (Clipboard.getVectorFile([url]).toString() !== "") {
            zDialogSet.openVectorImportDialog(url)
            return
        }
        History.importGeoImageFile(url, blackTransparent === true)
    }

    function closeDocument() {
        ShellCommands.ask(ShellCommands.Close)
    }

    function selectionTarget() {
        return Designer.selectionType === "Stage" ? "Stage" : "Symbol"
    }

    function selectAll() {
        Designer.selectAll(selectionTarget())
    }

    function invertSelect() {
        Designer.invertSelect(selectionTarget())
    }

    function cut() {
        Clipboard.cut()
    }

    function copy() {
        Clipboard.copy()
    }

    function paste() {
        Clipboard.paste()
    }

    // A tool that edits inside a symbol (control points, for example) deletes its own content.
    function deleteSelection() {
        var tool = Explorer.currentTool
        if (tool && tool.enableDelete())
            tool.deleteContent()
        else
            History.removeSelection()
    }

    // One selected symbol goes to a new picture file; several go to a chosen folder.
    function savePicture() {
        if (Designer.symbolSelection.length === 1) {
            // A plain script array: the dialog passes its filters on as a string list.
            var filters = savePictureDialog.computeFilters()
            var copied = []
            for (var i = 0; i < filters.length; ++i)
                copied.push(filters[i])
            savePictureDialog.nameFilters = copied
            savePictureDialog.selectFolder = false
            savePictureDialog.selectExisting = false
        } else {
            savePictureDialog.selectFolder = true
        }
        savePictureDialog.open()
    }

    // Adds the effect before the element being edited; a second trigger with the same template
    // right after the first adds nothing.
    function appendEffect(guid) {
        History.addSymbolEffect(Designer.editSymbol, guid, Designer.editElement, true)
    }

    // Collects into a favourites package of collectType; without one, offers to create it.
    function collectDecide(collectFunc, collectType) {
        if (Resource.packagesList(collectType).length === 0) {
            zDialogSet.openCommonOkCancelDialog({
                msg: "未创建该类型的素材包，点击确定打开创建窗口！",
                yesButtonCallback: function() { managerDialog.openWithType(collectType) }
            })
            return
        }
        favorityDialog.data = collectFunc
        favorityDialog.open()
    }

    // Writes a property of symbols directly, outside the undo history.
    function setOnSymbols(symbols, name, value) {
        for (var i = 0; i < symbols.length; ++i) {
            if (symbols[i])
                symbols[i][name] = value
        }
    }

    function pageSymbols() {
        return hasPage ? Designer.designPage.symbolChildren : []
    }

    function zoomBy(factor) {
        Explorer.pageZoomRatio = Explorer.pageZoomRatio * factor
    }

    // --- File ---
    property Action newFileAction: Action {
        text: qsTr("New")
        shortcut: "Ctrl+N"
        enabled: actions.enabled
        onTriggered: actions.newDocument()
    }
    property Action newCanvasAction: Action {
        text: qsTr("新建画布")
        enabled: actions.enabled
        onTriggered: actions.newCanvas()
    }
    property Action newCanvasFromPictureAction: Action {
        text: qsTr("从图片新建画布…")
        enabled: actions.enabled
        onTriggered: canvasPictureDialog.open()
    }
    property Action selectTemplate: Action {
        text: qsTr("从模板新建")
        enabled: actions.enabled
        onTriggered: zMainWindow.openWelcomeDialog()
    }
    property Action openFileAction: Action {
        text: qsTr("Open")
        shortcut: "Ctrl+O"
        enabled: actions.enabled
        onTriggered: actions.openDocument()
    }
    property Action setPageSizeAction: Action {
        text: qsTr("Set Page Size")
        enabled: actions.enabled && actions.hasPage
        onTriggered: zDialogSet.openSetPageSizeDialog()
    }
    property Action saveAction: Action {
        text: qsTr("Save")
        shortcut: "Ctrl+S"
        // A document with no place of its own (new, or one the linked phone sent, whose file
        // lies in the private temporary folder and goes when it closes) can always be saved:
        // its first Save asks where.
        enabled: actions.enabled && actions.hasPage
                 && (!History.isSaved || Document.url.toString() === "")
        onTriggered: actions.saveDocument()
    }
    property Action saveAsAction: Action {
        text: qsTr("SaveAs")
        shortcut: "Ctrl+Shift+S"
        enabled: actions.enabled && actions.hasPage
        onTriggered: actions.saveAsDocument()
    }
    property Action exportAction: Action {
        text: qsTr("导出")
        shortcut: "Ctrl+E"
        enabled: actions.enabled && actions.hasPage
        onTriggered: actions.exportDocument()
    }
    property Action importGeoDataAction: Action {
        text: qsTr("导入地理数据…")
        enabled: actions.enabled && actions.hasPage
        onTriggered: actions.importGeoData()
    }
    property Action closeAction: Action {
        text: qsTr("Close")
        shortcut: "Ctrl+W"
        enabled: actions.enabled && actions.hasPage
        onTriggered: actions.closeDocument()
    }
    // The link with the mobile app: its dialog holds the switch and the code to scan.
    property Action mobileLinkAction: Action {
        text: qsTr("手机互联")
        enabled: actions.enabled
        onTriggered: actions.openMobileLinkDialog()
    }
    // Goes through the window's close request, which asks about unsaved changes.
    property Action quitAction: Action {
        text: qsTr("Quit")
        shortcut: "Ctrl+Q"
        enabled: actions.enabled
        onTriggered: zMainWindow.close()
    }

    // --- Edit ---
    // Undo and redo name the step they take: "撤销：水平翻转", or plain "撤销" with none.
    function stepActionText(action, step) {
        return step ? action + "：" + step : action
    }
    property Action undoEditAction: Action {
        text: actions.stepActionText("撤销", History.undoText)
        shortcut: "Ctrl+Z"
        enabled: actions.enabled && History.canUndo
        onTriggered: History.undo()
    }
    property Action redoEditAction: Action {
        text: actions.stepActionText("重做", History.redoText)
        shortcut: "Ctrl+Y"
        enabled: actions.enabled && History.canRedo
        onTriggered: History.redo()
    }
    property Action selectorEditAction: Action {
        text: qsTr("Selector")
        shortcut: "F2"
        enabled: actions.enabled && actions.hasPage
        onTriggered: Selector.isUsing = true
    }
    property Action editAction: Action {
        text: qsTr("Edit")
        shortcut: "F3"
        enabled: actions.enabled && Designer.enableEnter(Designer.editElement)
        onTriggered: Designer.enterEdit()
    }
    property Action returnEditAction: Action {
        text: qsTr("Return")
        shortcut: "F4"
        enabled: actions.enabled && actions.hasPage
        onTriggered: Designer.leaveEdit()
    }
    // Locking, unlocking, hiding and showing are view states, kept out of the undo history.
    property Action lockAction: Action {
        text: qsTr("锁定")
        shortcut: "Alt+L"
        enabled: actions.enabled && actions.symbolCount > 0
        onTriggered: {
            actions.setOnSymbols(Designer.symbolSelection, "locked", true)
            Designer.unselectAll()
        }
    }
    property Action unlockAll: Action {
        text: qsTr("全部解锁")
        enabled: actions.enabled && actions.hasPage
        onTriggered: actions.setOnSymbols(actions.pageSymbols(), "locked", false)
    }
    property Action showAll: Action {
        text: qsTr("全部显示")
        enabled: actions.enabled && actions.hasPage
        onTriggered: actions.setOnSymbols(actions.pageSymbols(), "visibleVs", true)
    }
    property Action hideAction: Action {
        text: qsTr("隐藏")
        shortcut: "Alt+H"
        enabled: actions.enabled && actions.symbolCount > 0
        onTriggered: {
            actions.setOnSymbols(Designer.symbolSelection, "visibleVs", false)
            Designer.unselectAll()
        }
    }
    property Action zoomToEditAction: Action {
        text: qsTr("缩放到符号")
        shortcut: "Ctrl+2"
        enabled: actions.enabled && !!Designer.editSymbol
        onTriggered: Explorer.zoomToSymbol(Designer.editSymbol)
    }
    property Action selectAllAction: Action {
        text: qsTr("Select All")
        shortcut: "Ctrl+A"
        enabled: actions.enabled && ((!!Designer.designPage && Designer.designPage.childrenCount > 0)
                                     || Designer.selectionType === "Stage")
        onTriggered: actions.selectAll()
    }
    property Action invertSelectAction: Action {
        text: qsTr("Invert Select")
        shortcut: "Ctrl+I"
        enabled: actions.enabled && !Designer.noSelection
        onTriggered: actions.invertSelect()
    }
    property Action selectSimilarAction: Action {
        text: qsTr("选择相似")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: Designer.selectSimilar()
    }
    property Action cutEditAction: Action {
        text: qsTr("Cut")
        shortcut: "Ctrl+X"
        enabled: actions.enabled && Clipboard.canCut
        onTriggered: actions.cut()
    }
    property Action copyEditAction: Action {
        text: qsTr("Copy")
        shortcut: "Ctrl+C"
        enabled: actions.enabled && Clipboard.canCopy
        onTriggered: actions.copy()
    }
    property Action copyRasterAction: Action {
        text: qsTr("CopyRaster")
        shortcut: "Ctrl+Alt+C"
        enabled: actions.enabled && actions.hasPage && !Designer.multiSelection
        onTriggered: Clipboard.copyRaster()
    }
    property Action pasteEditAction: Action {
        text: qsTr("Paste")
        shortcut: "Ctrl+V"
        enabled: actions.enabled && actions.hasPage && Clipboard.canPaste
        onTriggered: actions.paste()
    }
    property Action posNoOffsetPasteEditAction: Action {
        text: qsTr("Origin Position Paste")
        shortcut: "Ctrl+Alt+V"
        enabled: actions.enabled && actions.hasPage && Clipboard.canPasteSymbol
        onTriggered: Clipboard.paste(false)
    }
    property Action deleteEditAction: Action {
        text: qsTr("Delete")
        shortcut: "Delete"
        // The canvas editor clears its selected pixels; its selection is not the designer's.
        enabled: actions.enabled && (!Designer.noSelection || actions.canvasEditing)
        onTriggered: actions.deleteSelection()
    }
    property Action groupEditAction: Action {
        text: qsTr("Group")
        shortcut: "Ctrl+G"
        enabled: actions.enabled && actions.symbolCount > 0
        onTriggered: History.composeComponent("")
    }
    property Action ungroupEditAction: Action {
        text: qsTr("Ungroup")
        shortcut: "Shift+U"
        enabled: actions.enabled && Designer.enableSplit(Designer.symbolSelection)
        onTriggered: actions.tellRefusal(History.splitComponent(Designer.symbolSelection),
                                         "所选符号中没有可以取消组合的组")
    }
    property Action copyAllPatternEditAction: Action {
        text: qsTr("复制格式")
        shortcut: "Ctrl+Shift+C"
        enabled: actions.enabled && Clipboard.canCopyFormat
        onTriggered: Clipboard.copyFormat()
    }
    // Listed by no menu: the shortcut pastes a copied format onto the selection.
    property Action pasteFormatAction: Action {
        text: qsTr("PasteFormat")
        shortcut: "Ctrl+Shift+V"
        enabled: actions.enabled && actions.hasPage && Clipboard.canPasteFormat
                 && actions.symbolCount > 0
        onTriggered: Clipboard.paste()
    }
    // The core does not rasterise symbols: the command is shown and does nothing.
    property Action selectionToImageAction: Action {
        text: qsTr("Rasterize symbol")
        shortcut: "Ctrl+R"
        enabled: actions.enabled && actions.singleSymbol
        onTriggered: History.rasterizeSymbol(Designer.designPage, Designer.symbolSelection[0])
    }
    property Action outputSelectionAction: Action {
        text: qsTr("Output selection to picture")
        shortcut: "Ctrl+P"
        enabled: actions.enabled && Designer.selectionType === "Symbol"
        onTriggered: actions.savePicture()
    }
    // The program's settings: how many steps the undo history keeps.
    property Action preferencesAction: Action {
        text: "首选项…"
        enabled: actions.enabled
        onTriggered: zDialogSet.openPreferencesDialog()
    }

    // --- Layout (through the undo history) ---
    property Action updownMirrorAction: Action {
        text: qsTr("垂直翻转")
        enabled: actions.enabled && Designer.enableFlip(Designer.symbolSelection)
        onTriggered: History.mirror("UpDown")
    }
    property Action leftRightMirrorAction: Action {
        text: qsTr("水平翻转")
        enabled: actions.enabled && Designer.enableFlip(Designer.symbolSelection)
        onTriggered: History.mirror("LeftRight")
    }
    property Action rotate90Action: Action {
        text: qsTr("顺时针旋转90度")
        enabled: actions.enabled && actions.symbolCount > 0
        onTriggered: History.rotateSymbols(90)
    }
    property Action invertRotate90Action: Action {
        text: qsTr("逆时针旋转90度")
        enabled: actions.enabled && actions.symbolCount > 0
        onTriggered: History.rotateSymbols(-90)
    }
    property Action rotate180Action: Action {
        text: qsTr("旋转180度")
        enabled: actions.enabled && actions.symbolCount > 0
        onTriggered: History.rotateSymbols(180)
    }
    property Action equalWidthAction: Action {
        text: qsTr("等宽")
        enabled: actions.enabled && actions.symbolCount > 0
        onTriggered: History.equalSelection("width")
    }
    property Action equalHeightAction: Action {
        text: qsTr("等高")
        enabled: actions.enabled && actions.symbolCount > 0
        onTriggered: History.equalSelection("height")
    }
    property Action equalSizeAction: Action {
        text: qsTr("等尺寸")
        enabled: actions.enabled && actions.symbolCount > 0
        onTriggered: History.equalSelection("")
    }
    property Action alignLeftAction: Action {
        text: qsTr("Align Left")
        shortcut: "Ctrl+Shift+L"
        enabled: actions.enabled && actions.alignEnable
        onTriggered: History.alignSelection("Left", alignRefPageAction.checked)
    }
    property Action alignHorizontalAction: Action {
        text: qsTr("Align Horizontal")
        enabled: actions.enabled && actions.alignEnable
        onTriggered: History.alignSelection("Horizontal", alignRefPageAction.checked)
    }
    property Action alignRightAction: Action {
        text: qsTr("Align Right")
        shortcut: "Ctrl+Shift+R"
        enabled: actions.enabled && actions.alignEnable
        onTriggered: History.alignSelection("Right", alignRefPageAction.checked)
    }
    property Action alignTopAction: Action {
        text: qsTr("Align Top")
        shortcut: "Ctrl+Shift+T"
        enabled: actions.enabled && actions.alignEnable
        onTriggered: History.alignSelection("Top", alignRefPageAction.checked)
    }
    property Action alignVerticalAction: Action {
        text: qsTr("Align Vertical")
        enabled: actions.enabled && actions.alignEnable
        onTriggered: History.alignSelection("Vertical", alignRefPageAction.checked)
    }
    property Action alignBottomAction: Action {
        text: qsTr("Align Bottom")
        enabled: actions.enabled && actions.alignEnable
        onTriggered: History.alignSelection("Bottom", alignRefPageAction.checked)
    }
    property Action orderTopAction: Action {
        text: qsTr("Order to top")
        shortcut: "Ctrl+Shift+PgUp"
        enabled: actions.enabled && Designer.selectionType === "Symbol"
                 && Designer.enableTop(Designer.symbolSelection)
        onTriggered: History.orderSelection("Top")
    }
    property Action orderBottomAction: Action {
        text: qsTr("Order to bottom")
        shortcut: "Ctrl+Shift+PgDown"
        enabled: actions.enabled && Designer.selectionType === "Symbol"
                 && Designer.enableBottom(Designer.symbolSelection)
        onTriggered: History.orderSelection("Bottom")
    }
    property Action orderForwardAction: Action {
        text: qsTr("Order to forward")
        shortcut: "Ctrl+PgUp"
        enabled: actions.enabled && Designer.selectionType === "Symbol"
                 && Designer.enableForward(Designer.symbolSelection)
        onTriggered: History.orderSelection("Forward")
    }
    property Action orderBackAction: Action {
        text: qsTr("Order to back")
        shortcut: "Ctrl+PgDown"
        enabled: actions.enabled && Designer.selectionType === "Symbol"
                 && Designer.enableBack(Designer.symbolSelection)
        onTriggered: History.orderSelection("Back")
    }
    property Action horizontalLayoutAction: Action {
        text: qsTr("水平等间距分布")
        enabled: actions.enabled && actions.layoutEnable
        onTriggered: History.layoutSelection("Horizontal", alignRefPageAction.checked)
    }
    property Action verticalLayoutAction: Action {
        text: qsTr("垂直等间距分布")
        enabled: actions.enabled && actions.layoutEnable
        onTriggered: History.layoutSelection("Vertical", alignRefPageAction.checked)
    }
    property Action horizontalCenterLayoutAction: Action {
        text: qsTr("水平均匀分布")
        enabled: actions.enabled && actions.layoutCenterEnable
        onTriggered: History.layoutSelection("HorizontalCenter", alignRefPageAction.checked)
    }
    property Action verticalCenterLayoutAction: Action {
        text: qsTr("垂直均匀分布")
        enabled: actions.enabled && actions.layoutCenterEnable
        onTriggered: History.layoutSelection("VerticalCenter", alignRefPageAction.checked)
    }
    // One selected object always aligns with the page, whatever the stored choice.
    property Action alignRefPageAction: Action {
        text: qsTr("对齐文档")
        checkable: true
        checked: uiManager.layoutRefPage || Designer.singleSelection
        enabled: actions.enabled && actions.pageIsStage
        onTriggered: {
            uiManager.layoutRefPage = !uiManager.layoutRefPage
            checked = Qt.binding(function() {
                return uiManager.layoutRefPage || Designer.singleSelection
            })
        }
    }
    property Action alignUnRefPageAction: Action {
        text: qsTr("对齐所选对象")
        checkable: true
        checked: !alignRefPageAction.checked
        enabled: actions.enabled && Designer.multiSelection && actions.pageIsStage
        onTriggered: {
            uiManager.layoutRefPage = !uiManager.layoutRefPage
            checked = Qt.binding(function() { return !alignRefPageAction.checked })
        }
    }

    // --- Shape ---
    property Action toPathShapeAction: Action {
        text: qsTr("编辑顶点")
        enabled: actions.enabled && Designer.singleSelection && actions.editIsShape
        onTriggered: actions.tellRefusal(History.shapeToPath(), "没有选中一个可以编辑顶点的形状")
    }
    // Leaves out the points of the selected path that hardly change its outline; a path with
    // none to leave out stays as it is and the status bar says so.
    property Action simplifyPathAction: Action {
        text: qsTr("简化路径")
        enabled: actions.enabled && Designer.singleSelection && actions.editIsShape
        onTriggered: actions.tellRefusal(History.simplifyPath(), "路径没有可以省去的点")
    }
    // Shapes that cannot be combined: symbols that are no shapes, or a combination that
    // leaves no outline (the intersection of shapes that do not meet).
    readonly property string composeRefused: "所选符号中没有形状，或合并后没有轮廓：形状未改变"
    property Action mergeIntersectShapeAction: Action {
        text: qsTr("交集")
        enabled: actions.enabled && Designer.multiSelection
        onTriggered: actions.tellRefusal(History.composeShape(0), actions.composeRefused)
    }
    property Action mergeUniteShapeAction: Action {
        text: qsTr("并集")
        enabled: actions.enabled && Designer.multiSelection
        onTriggered: actions.tellRefusal(History.composeShape(1), actions.composeRefused)
    }
    property Action mergeSubtractShapeAction: Action {
        text: qsTr("差集")
        enabled: actions.enabled && Designer.multiSelection
        onTriggered: actions.tellRefusal(History.composeShape(2), actions.composeRefused)
    }
    property Action mergeXorShapeAction: Action {
        text: qsTr("异集")
        enabled: actions.enabled && Designer.multiSelection
        onTriggered: actions.tellRefusal(History.composeShape(3), actions.composeRefused)
    }
    property Action composeShapeAction: Action {
        text: qsTr("合并")
        shortcut: "Ctrl+Shift+G"
        enabled: actions.enabled && Designer.multiSelection && !!Designer.firstSelected
                 && !!Designer.firstSelected.isShapeVisual
        onTriggered: actions.tellRefusal(History.composeShape(), actions.composeRefused)
    }
    property Action uncomposeShapeAction: Action {
        text: qsTr("拆分")
        shortcut: "Ctrl+Shift+U"
        enabled: actions.enabled && actions.singleSymbol && actions.editIsShape
        onTriggered: actions.tellRefusal(History.uncomposeShape(), "这个形状没有可以拆开的部分")
    }
    property Action createShapeByBorderAction: Action {
        text: qsTr("提取轮廓")
        shortcut: "Alt+S"
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: History.createShapeBySymbol(Designer.symbolSelection[0])
    }

    // --- Effects and morphs: each adds its effect template to the one selected symbol ---
    property Action gradientAction: Action {
        text: qsTr("gradient")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.gradientEffect)
    }
    property Action mirrorAction: Action {
        text: qsTr("mirror")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.mirrorEffect)
    }
    property Action dropShadowAction: Action {
        text: qsTr("DropShadow")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.dropShadowEffect)
    }
    property Action invertedAction: Action {
        text: qsTr("Inverted")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.reflectionEffect)
    }
    property Action perspectiveShadowAction: Action {
        text: qsTr("PerspectiveShadow")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.slantedShadowEffect)
    }
    property Action innerGlowActoin: Action {
        text: qsTr("inner glow")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.innerGlowEffect)
    }
    property Action outerGlowAction: Action {
        text: qsTr("outer glow")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.outerGlowEffect)
    }
    property Action adjustmentAction: Action {
        text: qsTr("adjustment")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.basicAdjustmentEffect)
    }
    property Action colorBalanceAction: Action {
        text: qsTr("ColorBalance")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.colorBalanceEffect)
    }
    property Action colorFilterAction: Action {
        text: qsTr("ColorFilter")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.colorFilterEffect)
    }
    property Action naturalSaturationAction: Action {
        text: qsTr("NaturalSaturation")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.naturalSaturationEffect)
    }
    property Action colorSeparationAction: Action {
        text: qsTr("ColorSeparation")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.colorSeparationEffect)
    }
    property Action thresholdAction: Action {
        text: qsTr("threshold")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.thresholdEffect)
    }
    property Action transparencyAction: Action {
        text: qsTr("transparency")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.transparencyEffect)
    }
    property Action colorReverseAction: Action {
        text: qsTr("ColorReverse")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.colorReverseEffect)
    }
    property Action curveAction: Action {
        text: qsTr("Curve")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.toneCurveEffect)
    }
    property Action colorGradationAction: Action {
        text: qsTr("ColorGradation")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.levelsEffect)
    }
    property Action basicsAction: Action {
        text: qsTr("basics")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.basicStylesEffect)
    }
    property Action stylizeAction: Action {
        text: qsTr("Stylize")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.stylizeEffect)
    }
    property Action mosaicAction: Action {
        text: qsTr("Mosaic")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.mosaicEffect)
    }
    property Action radialBlurAction: Action {
        text: qsTr("RadialBlur")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.swirlEffect)
    }
    property Action directionBlurAction: Action {
        text: qsTr("DirectionBlur")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.directionalBlurEffect)
    }
    property Action zoomBlurAction: Action {
        text: qsTr("ZoomBlur")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.zoomBlurEffect)
    }
    property Action gausBlurAction: Action {
        text: qsTr("GausBlur")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.gaussianBlurEffect)
    }
    property Action blurAction: Action {
        text: qsTr("Blur")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.radialBlurEffect)
    }
    property Action edgeTranslucentAction: Action {
        text: qsTr("EdgeTranslucent")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.featherEffect)
    }
    property Action morphAction: Action {
        text: qsTr("自由变换")
        shortcut: "Shift+T"
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.freeTransformMorph)
    }
    property Action shearAction: Action {
        text: qsTr("投影变换")
        shortcut: "Ctrl+T"
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.projectiveTransformMorph)
    }
    property Action curveMorphAction: Action {
        text: qsTr("CurveMorph")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.curveMorph)
    }
    property Action arcMorphAction: Action {
        text: qsTr("ArcMorph")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.arcMorph)
    }
    property Action curveTileAction: Action {
        text: qsTr("CurveTile")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.curveTileMorph)
    }
    property Action arcTileAction: Action {
        text: qsTr("ArcTile")
        enabled: actions.enabled && Designer.singleSelection
        onTriggered: actions.appendEffect(KnownTemplates.arcTileMorph)
    }

    // --- Favourites ---
    property Action collectAsShapeStyleEditAction: Action {
        text: qsTr("Collect as Shape Style")
        enabled: actions.enabled && actions.singleSymbol && actions.editIsShape
        onTriggered: actions.collectDecide("setCollectShapeStyle", Resource.PT_ShapeStyle)
    }
    property Action addBackgroundToDefaultEditAction: Action {
        text: qsTr("Add Background to Default")
        enabled: actions.enabled && actions.hasPage && Designer.selectionType !== "Symbol"
        onTriggered: actions.collectDecide("setCollectBackground", Resource.PT_Background)
    }
    property Action collectPhotoFrameAction: Action {
        text: qsTr("Collect Photo Frame")
        enabled: actions.enabled && actions.singleSymbol && !!Designer.editSymbol
                 && Designer.editSymbol.isPhotoFrame
        onTriggered: actions.collectDecide("setCollectPhotoFrame", Resource.PT_PhotoFrame)
    }
    property Action collectAsEffectAction: Action {
        text: qsTr("Collect as effect")
        enabled: actions.enabled && actions.singleSymbol && !!Designer.editSymbol
                 && !!Designer.editSymbol.effect
        onTriggered: actions.collectDecide("setCollectEffect", Resource.PT_Effect)
    }
    property Action collectSymbolFavoriteAction: Action {
        text: qsTr("Collect Symbol")
        enabled: actions.enabled && actions.singleSymbol
        onTriggered: actions.collectDecide("setCollectSymbol", Resource.PT_Symbol)
    }
    property Action saveAsDocumentTemplateAction: Action {
        text: qsTr("Collect Template")
        enabled: actions.enabled && actions.hasPage
        onTriggered: actions.collectDecide("setCollectDocument", Resource.PT_DocumentTemplate)
    }
    property Action collectAsBrushShapeAction: Action {
        text: qsTr("Collect as brush shape")
        enabled: actions.enabled && actions.singleSymbol
        onTriggered: actions.collectDecide("setCollectBrushShape", Resource.PT_BrushShape)
    }
    // A group's shapes become the outlines of a region map for map charts, named as the shapes.
    property Action collectAsMapChartAction: Action {
        text: qsTr("Collect as Map Chart")
        enabled: actions.enabled && actions.singleSymbol && !!Designer.editSymbol
                 && Designer.editSymbol.isPageVisual
        onTriggered: actions.collectDecide("setCollectMapChart", Resource.PT_MapChart)
    }
    property Action manageFavoriteAction: Action {
        text: qsTr("Manage")
        enabled: actions.enabled
        onTriggered: managerDialog.open()
    }

    // --- View ---
    property Action zoomInVeiwAction: Action {
        text: qsTr("Zoom In")
        shortcut: "Ctrl+="
        enabled: actions.enabled
        onTriggered: actions.zoomBy(1.25)
    }
    property Action zoomOutViewAction: Action {
        text: qsTr("Zoom Out")
        shortcut: "Ctrl+-"
        enabled: actions.enabled
        onTriggered: actions.zoomBy(0.8)
    }
    property Action actualPixelViewAction: Action {
        text: qsTr("Actual Pixel")
        shortcut: "Ctrl+1"
        enabled: actions.enabled
        onTriggered: Explorer.pageZoomRatio = 1
    }
    property Action displayAllViewAction: Action {
        text: qsTr("Display All")
        shortcut: "Ctrl+0"
        enabled: actions.enabled
        onTriggered: Explorer.pageZoomRatio = Explorer.fittnessPageZoomRatio
    }
    property Action wholeWidthViewAction: Action {
        text: qsTr("Whole Width")
        enabled: actions.enabled
        onTriggered: Explorer.pageZoomRatio = Explorer.fittnessPageZoomRatioX
    }
    property Action wholeHeightViewAction: Action {
        text: qsTr("Whole Height")
        enabled: actions.enabled
        onTriggered: Explorer.pageZoomRatio = Explorer.fittnessPageZoomRatioY
    }
    // The reference layer's switches: a trigger inverts the layer's flag, which the check mark
    // then follows again.
    property Action scalePlateViewAction: Action {
        text: qsTr("Ruler")
        shortcut: "Ctrl+;"
        checkable: true
        checked: !!actions.explorerRef && actions.explorerRef.visibleRuler
        enabled: actions.enabled
        onTriggered: {
            if (actions.explorerRef)
                actions.explorerRef.visibleRuler = !actions.explorerRef.visibleRuler
            checked = Qt.binding(function() {
                return !!actions.explorerRef && actions.explorerRef.visibleRuler
            })
        }
    }
    property Action griddingViewAction: Action {
        text: qsTr("Grid")
        shortcut: "Ctrl+'"
        checkable: true
        checked: !!actions.explorerRef && actions.explorerRef.visibleGrid
        enabled: actions.enabled
        onTriggered: {
            if (actions.explorerRef)
                actions.explorerRef.visibleGrid = !actions.explorerRef.visibleGrid
            checked = Qt.binding(function() {
                return !!actions.explorerRef && actions.explorerRef.visibleGrid
            })
        }
    }
    property Action lockRulersAction: Action {
        text: qsTr("Lock Rulers")
        shortcut: "Ctrl+Alt+;"
        checkable: true
        checked: !!actions.explorerRef && actions.explorerRef.lockRuler
        enabled: actions.enabled
        onTriggered: {
            if (actions.explorerRef)
                actions.explorerRef.lockRuler = !actions.explorerRef.lockRuler
            checked = Qt.binding(function() {
                return !!actions.explorerRef && actions.explorerRef.lockRuler
            })
        }
    }
    // The attribute, frame and effect panels are not part of this interface: their switches
    // only hold their check mark.
    property Action attributeViewAction: Action {
        text: qsTr("Attribute")
        shortcut: "F5"
        checkable: true
        enabled: actions.enabled
    }
    property Action frameViewAction: Action {
        text: qsTr("Frame")
        shortcut: "F6"
        checkable: true
        enabled: actions.enabled && !!Designer.editSymbol
    }
    property Action effectViewAction: Action {
        text: qsTr("Effect")
        shortcut: "F7"
        checkable: true
        enabled: actions.enabled && !!Designer.editSymbol
    }
    // The stage grid takes the place of the page view while it is open.
    property Action stageGridViewAction: Action {
        text: qsTr("页面")
        shortcut: "F8"
        checkable: true
        checked: uiManager.stageGridViewOpen
        enabled: actions.enabled && !Document.empty
        onTriggered: {
            uiManager.stageGridViewOpen = !uiManager.stageGridViewOpen
            checked = Qt.binding(function() { return uiManager.stageGridViewOpen })
        }
    }
    // The layer manager is the layer list of the right dock.
    property Action layerManagerViewAction: Action {
        text: qsTr("Layer Manager")
        shortcut: "F10"
        checkable: true
        checked: uiManager.rightDockerArea === "layer"
        enabled: actions.enabled
        onTriggered: {
            uiManager.rightDockerArea = uiManager.rightDockerArea === "layer" ? "" : "layer"
            checked = Qt.binding(function() { return uiManager.rightDockerArea === "layer" })
        }
    }
    // The history panel of the right dock: the steps of the undo history, to jump between.
    property Action historyViewAction: Action {
        text: "历史记录"
        shortcut: "F9"
        checkable: true
        checked: uiManager.rightDockerArea === "history"
        enabled: actions.enabled
        onTriggered: {
            uiManager.rightDockerArea = uiManager.rightDockerArea === "history" ? "" : "history"
            checked = Qt.binding(function() { return uiManager.rightDockerArea === "history" })
        }
    }

    // --- Stages ---
    // The stages in the order the user steps through them: the main stage, then the others.
    readonly property int currentStagePlace: Document.allStages.indexOf(Designer.currentStage)
    property Action prevStageAction: Action {
        text: qsTr("上一页")
        shortcut: "PgUp"
        enabled: actions.enabled && actions.currentStagePlace > 0
        onTriggered: Designer.currentStage = Document.allStages[actions.currentStagePlace - 1]
    }
    property Action nextStageAction: Action {
        text: qsTr("下一页")
        shortcut: "PgDown"
        enabled: actions.enabled && actions.currentStagePlace >= 0
                 && actions.currentStagePlace < Document.allStages.length - 1
        onTriggered: Designer.currentStage = Document.allStages[actions.currentStagePlace + 1]
    }

    // --- Account and help ---
    property Action userLoginAction: Action {
        text: User.logined ? qsTr("Exit Login") : qsTr("Login")
        enabled: actions.enabled
        onTriggered: {
            // Logging out asks first, as the store's "退出登录" does.
            if (User.logined)
                zDialogSet.openCommonOkCancelDialog({
                    msg: "确定退出登录吗？",
                    yesButtonCallback: function() { User.logout() }
                })
            else
                zDialogSet.openLoginDlg()
        }
    }
    property Action userRegisterAction: Action {
        text: qsTr("Register")
        enabled: actions.enabled
        onTriggered: zDialogSet.openRegisterDlg()
    }
    property Action shortcutAction: Action {
        text: qsTr("short cut")
        enabled: actions.enabled
        onTriggered: zDialogSet.openShortcutDialog()
    }
    property Action feedbackAction: Action {
        text: qsTr("Feedback")
        enabled: actions.enabled
        onTriggered: zDialogSet.openUserFeedbackDialog()
    }
    property Action versionHelpAction: Action {
        text: qsTr("Version")
        enabled: actions.enabled
        onTriggered: zDialogSet.openVersionInfoDialog()
    }
    property Action aboutZekraAction: Action {
        text: qsTr("关于Kestrow")
        enabled: actions.enabled
        onTriggered: zDialogSet.openAboutDialog()
    }
    // Only the account the store's server names its reviewer sees the entry.
    property Action reviewAction: Action {
        text: qsTr("审核素材包")
        enabled: actions.enabled && User.logined && User.reviewer
        onTriggered: zDialogSet.openReviewPage()
    }

    property Action shopAction: Action {
        text: qsTr("素材中心")
        enabled: actions.enabled
        onTriggered: {
            uiManager.storeInitTab = "精品推荐"
            uiManager.topPanelName = "Store"
        }
    }

    // --- Not in menus ---
    // Makes the creator of one template the current tool while a page is open to create on;
    // without such a creator the current tool stays.
    property Action templateToolAction: Action {
        shortcut: "F12"
        enabled: actions.enabled && actions.hasPage
        onTriggered: {
            var creator = Resource.queryTemplateCreator(KnownTemplates.hiddenCommandTool)
            if (creator)
                Explorer.currentTool = creator
        }
    }

    // The modes of the raster canvas editor, while it is the current tool.
    function setCanvasMode(mode) {
        if (canvasEditing)
            Explorer.currentTool.mode = mode
    }

    function canvasModeIs(mode) {
        return canvasEditing && Explorer.currentTool.mode === mode
    }

    property Action canvasPenAction: Action {
        text: qsTr("画笔")
        checkable: true
        checked: actions.canvasModeIs(actions.canvasModes.normal)
        enabled: actions.enabled && actions.canvasEditing
        onTriggered: {
            actions.setCanvasMode(actions.canvasModes.normal)
            checked = Qt.binding(function() { return actions.canvasModeIs(actions.canvasModes.normal) })
        }
    }
    property Action canvasEraseAction: Action {
        text: qsTr("橡皮擦")
        checkable: true
        checked: actions.canvasModeIs(actions.canvasModes.eraser)
        enabled: actions.enabled && actions.canvasEditing
        onTriggered: {
            actions.setCanvasMode(actions.canvasModes.eraser)
            checked = Qt.binding(function() { return actions.canvasModeIs(actions.canvasModes.eraser) })
        }
    }
    property Action canvasMagicEraseAction: Action {
        text: qsTr("魔术橡皮擦")
        checkable: true
        checked: actions.canvasModeIs(actions.canvasModes.mattingPixel)
        enabled: actions.enabled && actions.canvasEditing
        onTriggered: {
            actions.setCanvasMode(actions.canvasModes.mattingPixel)
            checked = Qt.binding(function() {
                return actions.canvasModeIs(actions.canvasModes.mattingPixel)
            })
        }
    }
    property Action canvasColorBoxAction: Action {
        text: qsTr("色桶")
        checkable: true
        checked: actions.canvasModeIs(actions.canvasModes.mattingFill)
        enabled: actions.enabled && actions.canvasEditing
        onTriggered: {
            actions.setCanvasMode(actions.canvasModes.mattingFill)
            checked = Qt.binding(function() {
                return actions.canvasModeIs(actions.canvasModes.mattingFill)
            })
        }
    }
    property Action canvasCutoutShapeAction: Action {
        text: qsTr("抠形状")
        checkable: true
        checked: actions.canvasModeIs(actions.canvasModes.mattingShape)
        enabled: actions.enabled && actions.canvasEditing
        onTriggered: {
            actions.setCanvasMode(actions.canvasModes.mattingShape)
            checked = Qt.binding(function() {
                return actions.canvasModeIs(actions.canvasModes.mattingShape)
            })
        }
    }
    property Action canvasSmearAction: Action {
        text: qsTr("涂抹")
        checkable: true
        checked: actions.canvasModeIs(actions.canvasModes.smear)
        enabled: actions.enabled && actions.canvasEditing
        onTriggered: {
            actions.setCanvasMode(actions.canvasModes.smear)
            checked = Qt.binding(function() { return actions.canvasModeIs(actions.canvasModes.smear) })
        }
    }
    property Action canvasSelectAction: Action {
        text: qsTr("选区")
        checkable: true
        checked: actions.canvasModeIs(actions.canvasModes.select)
        enabled: actions.enabled && actions.canvasEditing
        onTriggered: {
            actions.setCanvasMode(actions.canvasModes.select)
            checked = Qt.binding(function() {
                return actions.canvasModeIs(actions.canvasModes.select)
            })
        }
    }
}

import QtQuick 2.5
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Zekra 1.0

// The main window's menu bar. Its menus hold no logic of their own: every entry shows an
// action of zActions, which brings its text, shortcut, enabled and check state.
MenuBar {
    id: menuBar

    // Something is selected and the first selected symbol is a shape; the other selected
    // symbols do not count.
    readonly property bool firstSelectedIsShape: !Designer.noSelection && !!Designer.firstSelected
                                                 && !!Designer.firstSelected.isShapeVisual

    style: MenuBarStyle {
        background: Item { }

        itemDelegate: Rectangle {
            id: titleCell
            implicitWidth: titleText.implicitWidth + 30
            implicitHeight: uiStyle.menuHeight
            opacity: styleData.enabled ? 1 : 0.5
            color: styleData.open ? "#cccccc" : styleData.selected ? "gray" : "transparent"

            // The bar marks a title open when it is pressed, also when its menu then does not
            // show (the menu was disabled at that moment, or its popup did not come up); such
            // a mark swallows every further click on the title, which stays highlighted with
            // no menu. A title marked open without its menu for a moment is closed again
            // (through the menu's aboutToHide, on which the bar clears the mark), so the next
            // click opens the menu.
            readonly property var titleMenu: menuBar.menus[styleData.index]
            readonly property bool openWithoutMenu: styleData.open && !!titleMenu
                                                    && !titleMenu.__popupVisible
            Timer {
                interval: 300
                running: titleCell.openWithoutMenu
                onTriggered: {
                    if (titleCell.openWithoutMenu)
                        titleCell.titleMenu.aboutToHide()
                }
            }

            Text {
                id: titleText
                anchors.centerIn: parent
                text: formatMnemonic(styleData.text, styleData.underlineMnemonic)
                color: styleData.selected && styleData.enabled && !styleData.open ? "white"
                                                                                  : "black"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: uiStyle.basicFontSize
            }
        }
    }

    ZMenu {
        objectName: "fileMenu"
        title: "文件"
        MenuItem { action: zActions.newFileAction }
        MenuItem { action: zActions.newCanvasAction }
        MenuItem { action: zActions.newCanvasFromPictureAction }
        MenuItem { action: zActions.selectTemplate }
        MenuItem { action: zActions.openFileAction }
        ZMenuRecentFiles { objectName: "recentFilesMenu" }
        MenuItem { action: zActions.setPageSizeAction }
        MenuSeparator { }
        MenuItem { action: zActions.saveAction }
        MenuItem { action: zActions.saveAsAction }
        MenuItem { action: zActions.exportAction }
        MenuItem { action: zActions.importGeoDataAction }
        MenuSeparator { }
        MenuItem { action: zActions.closeAction }
        MenuItem { action: zActions.mobileLinkAction }
        MenuItem { action: zActions.quitAction }
    }

    ZMenu {
        objectName: "editMenu"
        title: "编辑"
        enabled: !Document.empty
        MenuItem { action: zActions.undoEditAction }
        MenuItem { action: zActions.redoEditAction }
        MenuSeparator { }
        MenuItem { action: zActions.selectorEditAction }
        MenuItem { action: zActions.editAction }
        MenuItem { action: zActions.returnEditAction }
        MenuSeparator { }
        MenuItem { action: zActions.selectAllAction }
        MenuItem { action: zActions.invertSelectAction }
        MenuItem { action: zActions.selectSimilarAction }
        MenuSeparator { }
        MenuItem { action: zActions.cutEditAction }
        MenuItem { action: zActions.copyEditAction }
        MenuItem { action: zActions.copyRasterAction }
        MenuItem { action: zActions.copyAllPatternEditAction }
        MenuItem { action: zActions.pasteEditAction }
        MenuItem { action: zActions.posNoOffsetPasteEditAction }
        MenuItem { action: zActions.deleteEditAction }
        MenuSeparator { }
        MenuItem { action: zActions.groupEditAction }
        MenuItem { action: zActions.ungroupEditAction }
        MenuSeparator { }
        MenuItem { action: zActions.selectionToImageAction }
        MenuItem { action: zActions.outputSelectionAction }
        MenuSeparator { }
        MenuItem { action: zActions.preferencesAction }
    }

    ZMenu {
        objectName: "layoutMenu"
        title: "布局"
        enabled: !Document.empty
        MenuItem { action: zActions.equalWidthAction }
        MenuItem { action: zActions.equalHeightAction }
        MenuItem { action: zActions.equalSizeAction }
        MenuSeparator { }
        MenuItem { action: zActions.rotate90Action }
        MenuItem { action: zActions.invertRotate90Action }
        MenuItem { action: zActions.rotate180Action }
        MenuItem { action: zActions.leftRightMirrorAction }
        MenuItem { action: zActions.updownMirrorAction }
        MenuSeparator { }
        MenuItem { action: zActions.alignLeftAction }
        MenuItem { action: zActions.alignHorizontalAction }
        MenuItem { action: zActions.alignRightAction }
        MenuSeparator { }
        MenuItem { action: zActions.alignTopAction }
        MenuItem { action: zActions.alignVerticalAction }
        MenuItem { action: zActions.alignBottomAction }
        MenuSeparator { }
        MenuItem { action: zActions.orderTopAction }
        MenuItem { action: zActions.orderBottomAction }
        MenuItem { action: zActions.orderForwardAction }
        MenuItem { action: zActions.orderBackAction }
        MenuSeparator { }
        MenuItem { action: zActions.horizontalLayoutAction }
        MenuItem { action: zActions.verticalLayoutAction }
        MenuItem { action: zActions.horizontalCenterLayoutAction }
        MenuItem { action: zActions.verticalCenterLayoutAction }
        MenuSeparator { }
        MenuItem { action: zActions.alignRefPageAction }
        MenuItem { action: zActions.alignUnRefPageAction }
    }

    ZMenu {
        objectName: "shapeMenu"
        title: "形状"
        enabled: !Document.empty && menuBar.firstSelectedIsShape
        MenuItem { action: zActions.toPathShapeAction }
        MenuItem { action: zActions.simplifyPathAction }
        MenuSeparator { }
        MenuItem { action: zActions.mergeIntersectShapeAction }
        MenuItem { action: zActions.mergeUniteShapeAction }
        MenuItem { action: zActions.mergeSubtractShapeAction }
        MenuItem { action: zActions.mergeXorShapeAction }
        MenuSeparator { }
        MenuItem { action: zActions.composeShapeAction }
        MenuItem { action: zActions.uncomposeShapeAction }
        MenuSeparator { }
        MenuItem { action: zActions.createShapeByBorderAction }
    }

    ZMenu {
        objectName: "filterMenu"
        title: "滤镜"
        enabled: !Document.empty && Designer.singleSelection
        MenuItem { action: zActions.gradientAction }
        MenuItem { action: zActions.mirrorAction }
        MenuItem { action: zActions.dropShadowAction }
        MenuItem { action: zActions.invertedAction }
        MenuItem { action: zActions.perspectiveShadowAction }
        MenuItem { action: zActions.innerGlowActoin }
        MenuItem { action: zActions.outerGlowAction }
        MenuSeparator { }
        MenuItem { action: zActions.adjustmentAction }
        MenuItem { action: zActions.colorBalanceAction }
        MenuItem { action: zActions.colorFilterAction }
        MenuItem { action: zActions.naturalSaturationAction }
        MenuItem { action: zActions.colorSeparationAction }
        MenuItem { action: zActions.thresholdAction }
        MenuItem { action: zActions.transparencyAction }
        MenuItem { action: zActions.colorReverseAction }
        MenuItem { action: zActions.curveAction }
        MenuItem { action: zActions.colorGradationAction }
        MenuSeparator { }
        MenuItem { action: zActions.basicsAction }
        MenuItem { action: zActions.stylizeAction }
        MenuItem { action: zActions.mosaicAction }
        ZMenu {
            objectName: "blurMenu"
            title: "模糊"
            MenuItem { action: zActions.radialBlurAction }
            MenuItem { action: zActions.directionBlurAction }
            MenuItem { action: zActions.zoomBlurAction }
            MenuItem { action: zActions.gausBlurAction }
        }
        MenuItem { action: zActions.blurAction }
        MenuItem { action: zActions.edgeTranslucentAction }
    }

    ZMenu {
        objectName: "morphMenu"
        title: "变形"
        enabled: !Document.empty && Designer.singleSelection
        MenuItem { action: zActions.morphAction }
        MenuItem { action: zActions.shearAction }
        MenuSeparator { }
        MenuItem { action: zActions.curveMorphAction }
        MenuItem { action: zActions.arcMorphAction }
        MenuItem { action: zActions.curveTileAction }
        MenuItem { action: zActions.arcTileAction }
    }

    ZMenu {
        objectName: "collectMenu"
        title: "收藏"
        MenuItem { action: zActions.collectAsShapeStyleEditAction }
        MenuItem { action: zActions.addBackgroundToDefaultEditAction }
        MenuItem { action: zActions.collectPhotoFrameAction }
        MenuItem { action: zActions.collectAsEffectAction }
        MenuItem { action: zActions.collectSymbolFavoriteAction }
        MenuItem { action: zActions.saveAsDocumentTemplateAction }
        MenuItem { action: zActions.collectAsBrushShapeAction }
        MenuItem { action: zActions.collectAsMapChartAction }
        MenuSeparator { }
        MenuItem { action: zActions.manageFavoriteAction }
    }

    ZMenu {
        objectName: "viewMenu"
        title: "窗口"
        enabled: !Document.empty
        MenuItem { action: zActions.zoomInVeiwAction }
        MenuItem { action: zActions.zoomOutViewAction }
        MenuSeparator { }
        MenuItem { action: zActions.actualPixelViewAction }
        MenuItem { action: zActions.displayAllViewAction }
        MenuItem { action: zActions.wholeWidthViewAction }
        MenuItem { action: zActions.wholeHeightViewAction }
        MenuSeparator { }
        MenuItem { action: zActions.scalePlateViewAction }
        MenuItem { action: zActions.griddingViewAction }
        MenuItem { action: zActions.lockRulersAction }
        MenuSeparator { }
        MenuItem { action: zActions.stageGridViewAction }
        MenuItem { action: zActions.layerManagerViewAction }
        MenuItem { action: zActions.historyViewAction }
    }

    ZMenu {
        objectName: "helpMenu"
        title: "帮助"
        MenuItem { action: zActions.userLoginAction }
        MenuItem {
            action: zActions.userRegisterAction
            visible: !User.logined
        }
        MenuItem { action: zActions.shortcutAction }
        MenuItem { action: zActions.aboutZekraAction }
        MenuItem { action: zActions.shopAction }
        MenuItem {
            objectName: "reviewMenuItem"
            action: zActions.reviewAction
            visible: User.logined && User.reviewer
        }
    }
}

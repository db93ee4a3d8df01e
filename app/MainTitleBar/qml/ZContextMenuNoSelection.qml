import QtQuick 2.5
import QtQuick.Controls 1.4
import Zekra 1.0

// The page view's context menu while nothing is selected: pasting, showing and unlocking
// everything, the view and the page size. Every entry shows an action of zActions.
ZMenu {
    id: menu

    MenuItem { action: zActions.copyRasterAction }
    MenuItem { action: zActions.pasteEditAction }
    MenuItem { action: zActions.posNoOffsetPasteEditAction }
    MenuSeparator { }
    MenuItem { action: zActions.showAll }
    MenuItem { action: zActions.unlockAll }
    MenuSeparator { }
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
    MenuItem { action: zActions.setPageSizeAction }
    MenuSeparator { }
    MenuItem { action: zActions.addBackgroundToDefaultEditAction }
    MenuItem { action: zActions.saveAsDocumentTemplateAction }
}

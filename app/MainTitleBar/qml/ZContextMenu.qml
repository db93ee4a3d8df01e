import QtQuick 2.5
import QtQuick.Controls 1.4
import Zekra 1.0

// The page view's context menu while something is selected. Every entry shows an action of
// zActions; the group entries and the separators around them show only while something is
// selected, the separators around the picture entries only while exactly one object is.
ZMenu {
    id: menu

    MenuItem { action: zActions.editAction }
    MenuItem { action: zActions.returnEditAction }
    MenuItem { action: zActions.zoomToEditAction }
    MenuSeparator { }
    MenuItem { action: zActions.selectAllAction }
    MenuItem { action: zActions.invertSelectAction }
    MenuItem { action: zActions.selectSimilarAction }
    MenuItem { action: zActions.hideAction }
    MenuItem { action: zActions.lockAction }
    MenuSeparator { }
    MenuItem { action: zActions.cutEditAction }
    MenuItem { action: zActions.copyEditAction }
    MenuItem { action: zActions.copyRasterAction }
    MenuItem { action: zActions.copyAllPatternEditAction }
    MenuItem { action: zActions.pasteEditAction }
    MenuItem { action: zActions.posNoOffsetPasteEditAction }
    MenuItem { action: zActions.deleteEditAction }
    MenuSeparator { visible: !Designer.noSelection }
    MenuItem {
        action: zActions.groupEditAction
        visible: !Designer.noSelection
    }
    MenuItem {
        action: zActions.ungroupEditAction
        visible: !Designer.noSelection
    }
    MenuItem {
        action: zActions.composeShapeAction
        text: "形状合并"
    }
    MenuItem {
        action: zActions.uncomposeShapeAction
        text: "形状拆分"
    }
    MenuSeparator { visible: !Designer.noSelection }
    MenuItem {
        action: zActions.morphAction
        text: "自由变换"
    }
    MenuItem {
        action: zActions.shearAction
        text: "投影变换"
    }
    MenuSeparator { visible: Designer.singleSelection }
    MenuItem { action: zActions.selectionToImageAction }
    MenuItem { action: zActions.outputSelectionAction }
    MenuItem { action: zActions.toPathShapeAction }
    MenuItem { action: zActions.createShapeByBorderAction }
    MenuSeparator { visible: Designer.singleSelection }
    MenuItem { action: zActions.collectSymbolFavoriteAction }
    MenuItem { action: zActions.collectAsBrushShapeAction }
}

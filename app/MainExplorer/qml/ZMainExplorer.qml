import QtQuick 2.5
import Zekra 1.0

// The page view frame: the core's page view with the chequerboard behind the page and, over
// it, the reference layer (rulers, guides, grid). Both register themselves with the core as
// "zExplorer" and "explorerRef" once they exist.
Item {
    id: frame

    readonly property alias explorer: pageView
    readonly property alias reference: explorerRef

    clip: true

    ZExplorer {
        id: pageView
        objectName: "zExplorer"
        anchors.fill: parent
        visible: !uiManager.stageGridViewOpen
        Component.onCompleted: Zekra.registerContextProperty("zExplorer", pageView)

        // The chequerboard behind a transparent page, framed one pixel outside the page.
        Rectangle {
            z: -1
            x: pageView.pageOffsetX - 1
            y: pageView.pageOffsetY - 1
            width: pageView.pageWidth + 2
            height: pageView.pageHeight + 2
            color: "transparent"
            border.color: Qt.rgba(0, 0, 0, Designer.designPage === Designer.currentStage ? 1 : 0.5)
            Image {
                x: 1
                y: 1
                width: pageView.pageWidth
                height: pageView.pageHeight
                source: "qrc:/images/transparent.png"
                fillMode: Image.Tile
            }
        }
    }

    ZExplorerReferece {
        id: explorerRef
        objectName: "explorerRef"
        anchors.fill: pageView
        z: 1
        visible: pageView.isDesignMode && !uiManager.stageGridViewOpen
        visibleRuler: false
        visibleGrid: false
        lockRuler: false
        Component.onCompleted: Zekra.registerContextProperty("explorerRef", explorerRef)
    }
}

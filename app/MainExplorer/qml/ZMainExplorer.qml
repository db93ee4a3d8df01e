import QtQuick 2.5
import Zekra 1.0

// The page view frame: the core's page view with the chequerboard behind the page and, over
// it, the reference layer (rulers, guides, grid) with the ruler unit corner, and the floating
// layout toolbar. The page view and the reference layer register themselves with the core as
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

        // The ruler unit corner: shows the unit of the rulers and opens the unit menu.
        Rectangle {
            id: unitCorner
            objectName: "unitCorner"
            width: 20
            height: 20
            visible: explorerRef.visibleRuler
            color: unitArea.pressed ? "darkgrey" : unitArea.containsMouse ? "grey" : "transparent"
            border.color: "lightgrey"

            property var unitSelector: null

            Text {
                anchors.centerIn: parent
                text: ["px", "in", "cm", "mm"][uiStyle.currentMeasurement] || ""
                font.pixelSize: 10
            }

            MouseArea {
                id: unitArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    if (!unitCorner.unitSelector) {
                        var component = Qt.createComponent(
                                    "qrc:/MainExplorer/qml/ZMeasureUnitSelector.qml")
                        unitCorner.unitSelector = component.createObject(unitCorner, {
                            parentItem: unitCorner,
                            popupByItem: unitCorner
                        })
                        if (!unitCorner.unitSelector) {
                            console.warn(component.errorString())
                            return
                        }
                    }
                    unitCorner.unitSelector.show(unitCorner.width, unitCorner.height)
                }
            }
        }
    }

    // The layout toolbar, centred at the top edge while symbols are selected with the
    // selection tool.
    ZLiteToolbar {
        id: liteToolbar
        objectName: "liteToolbar"
        anchors.horizontalCenter: parent.horizontalCenter
        y: -1
        z: 2
        visible: Designer.symbolSelection.length > 0 && Selector.isUsing
    }
}

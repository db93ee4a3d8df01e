import QtQuick 2.5
import Zekra 1.0
import "../../qml/KnownTemplates.js" as KnownTemplates

// The page part of the property strip: the design page's opacity and size, its background
// thumbnail and the properties of the background's kind.
Item {
    id: pageArea

    readonly property var page: Designer.designPage
    readonly property var background: page && page.background ? page.background : null
    readonly property var unitNames: ["像素", "英寸", "厘米", "毫米"]
    readonly property var unitDecimals: [0, 2, 2, 1]
    readonly property int unit: uiStyle.currentMeasurement >= 0 && uiStyle.currentMeasurement <= 3
                                ? uiStyle.currentMeasurement : 0

    function mergeIdOf(editStartTime) {
        return editStartTime === false || editStartTime === undefined || editStartTime === null
                ? -1 : editStartTime
    }

    ZMeasurementTransform {
        id: widthTransform
        measurement: uiStyle.currentMeasurement
        minPixelSize: 0
        maxPixelSize: Document.maxPixelWidth
        pixelSize: pageArea.page ? Math.round(pageArea.page.width) : 0
    }
    ZMeasurementTransform {
        id: heightTransform
        measurement: uiStyle.currentMeasurement
        minPixelSize: 0
        maxPixelSize: Document.maxPixelHeight
        pixelSize: pageArea.page ? Math.round(pageArea.page.height) : 0
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 15
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        spacing: 30

        Column {
            width: 280
            spacing: 8

            ZText {
                text: "文档"
                font.bold: true
            }

            Row {
                spacing: 6
                height: 24

                ZText {
                    height: parent.height
                    text: "不透明度："
                }
                ZSlider {
                    objectName: "pageOpacitySlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 140
                    minimumValue: 0
                    maximumValue: 1
                    stepSize: 0.01
                    bindingValue: pageArea.page ? pageArea.page.opacity : 1
                    onUpdateValue: {
                        if (pageArea.page)
                            History.modifyItemAttributeMerge(pageArea.page, "opacity", newValue,
                                                             pageArea.mergeIdOf(editStartTime))
                    }
                }
                ZIntInput {
                    objectName: "pageOpacityInput"
                    width: 60
                    height: 24
                    minimumValue: 0
                    maximumValue: 100
                    showPercentLabel: true
                    text: pageArea.page ? String(Math.round(pageArea.page.opacity * 100)) : "100"
                    onUpdateValue: {
                        var opacity = newValue / 100
                        if (pageArea.page && opacity !== pageArea.page.opacity)
                            History.modifyItemAttributeMerge(pageArea.page, "opacity", opacity,
                                                             pageArea.mergeIdOf(editStartTime))
                    }
                }
            }

            Row {
                objectName: "pageSizeRow"
                spacing: 6
                height: 24
                visible: !!pageArea.page && pageArea.page === Designer.currentStage

                ZText {
                    height: parent.height
                    text: "宽高："
                }
                ZText {
                    id: sizeText
                    objectName: "pageSizeText"
                    height: parent.height
                    font.underline: true
                    text: widthTransform.value.toFixed(pageArea.unitDecimals[pageArea.unit])
                          + " x " + heightTransform.value.toFixed(pageArea.unitDecimals[pageArea.unit])

                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -5
                        cursorShape: Qt.PointingHandCursor
                        onClicked: zDialogSet.openSetPageSizeDialog()
                    }
                }
                ZText {
                    height: parent.height
                    text: pageArea.unitNames[pageArea.unit]
                    font.family: uiStyle.littleFontFamily
                    font.pixelSize: uiStyle.littleFontSize
                }
            }
        }

        Column {
            width: 80
            spacing: 8

            ZText {
                text: "背景"
                font.bold: true
            }
            ZBackgroundThumbnail {
                id: thumbnail
                objectName: "backgroundThumbnail"
                background: pageArea.background
                onClicked: backgroundPickerLoader.popup()
            }
        }

        Loader {
            id: backgroundProperties
            objectName: "backgroundProperties"
            width: Math.max(0, pageArea.width - x - 15)
            height: parent.height
            asynchronous: true
            source: pageArea.background
                    && pageArea.background.templateGuid === KnownTemplates.pictureBackground
                    ? "qrc:/Docker/qml/ZImageBackgroundProperty.qml"
                    : "qrc:/Docker/qml/ZColorBackgroundProperty.qml"
        }
    }

    // The background picker, opened under the thumbnail.
    ZTopArrowBubbleLoader {
        id: backgroundPickerLoader
        objectName: "backgroundPickerLoader"
        source: "qrc:/Docker/qml/ZBubbleBackgroundPicker.qml"
        contentItem: thumbnail
        offsetY: 2
    }
}

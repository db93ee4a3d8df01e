import QtQuick 2.5
import Zekra 1.0
import "../../qml"

// The crop tool of the page view. Setting isUsing installs it as the page view's current
// tool; the tools column owns the one instance.
//
// The user frames a rectangle of the current stage and turns it into a picture: put back on
// the page as a new symbol, opened as a new document or saved to an image file. The rectangle
// is kept in stage coordinates (__outputPosition) and shown in the tool's own coordinates,
// which are the page view's (__showPosition); the view copy follows every move of the view.
// Outside the rectangle the page is darkened, twelve handles resize it, a drag inside moves
// it and a drag outside pans the page under it. Right after installation a drag inside the
// rectangle (which then covers the whole stage) draws a new one.
ZTool {
    id: clipper
    name: "RectangleClipper"

    // The crop rectangle and its handles; the tool forwards its gestures to it.
    ZCropFrame {
        id: cropFrame
        view: Explorer
    }
    // The crop rectangle in stage coordinates, never narrower or lower than 1.
    readonly property alias __outputPosition: cropFrame.output
    // The same rectangle in the tool's (the page view's) coordinates.
    readonly property alias __showPosition: cropFrame.shown
    // True from installation until the user first changes the rectangle.
    readonly property alias __isInitSize: cropFrame.initialSize
    // The aspect lock of the command bar.
    property alias __lockRatio: cropFrame.lockRatio
    // The object held by the mouse: a handle's name, "rect" (the crop rectangle), "area"
    // (outside everything) or "" when nothing is pressed.
    property string __pressedObject: ""
    property real __lastX: -1
    property real __lastY: -1
    // The stage whose clipping the installation turned on.
    property QtObject __clippedStage: null

    readonly property string __hintText: "按住Shift以中心为原点缩放，按住Control进行高宽等比约束"


    // The object under (x, y): a handle, "rect", "bar" (the command bar, with withBar) or
    // "area".
    function objectAt(x, y, withBar) {
        var found = cropFrame.objectAt(x, y)
        if (found === "area" && withBar && x > commandBar.x && x < commandBar.x + commandBar.width
                && y > commandBar.y && y < commandBar.y + commandBar.height)
            return "bar"
        return found
    }

    // --- Results ---

    function clipToPicture() {
        Designer.clipStageByRect(cropFrame.grabRect(), "", clipButton, "clipComplete")
    }

    function clipAndOpen() {
        Designer.clipStageByRect(cropFrame.grabRect(), "", openButton, "clipComplete")
    }

    function saveToFile() {
        var formats = Zekra.supportedWriteImage()
        var filters = []
        for (var i = 0; i < formats.length; ++i)
            filters.push(String(formats[i]))
        saveDialog.nameFilters = filters
        saveDialog.selectedNameFilter = filters.length > 0 ? filters[0] : ""
        saveDialog.open()
    }

    // --- Install and uninstall ---

    onInstall: {
        var stage = Designer.currentStage
        cropFrame.reset(stage ? Qt.size(stage.width, stage.height) : Qt.size(1, 1))
        __pressedObject = ""
        rubberBand.visible = false
        mainArea.forceActiveFocus()
        __clippedStage = stage
        if (stage)
            stage.clip = true
        if (typeof uiManager !== "undefined" && uiManager)
            uiManager.toolTipInfo = __hintText
        Designer.unselectAll()
        var reference = Zekra.contextProperty("explorerRef")
        if (reference)
            reference.z = -1
    }

    onUninstall: {
        __pressedObject = ""
        __lastX = -1
        __lastY = -1
        rubberBand.visible = false
        presetBubble.dismissPopup()
        var reference = Zekra.contextProperty("explorerRef")
        if (reference)
            reference.z = 1
        if (typeof uiManager !== "undefined" && uiManager)
            uiManager.toolTipInfo = ""
        if (__clippedStage)
            __clippedStage.clip = false
        else if (Designer.currentStage)
            Designer.currentStage.clip = false
        __clippedStage = null
    }

    // Everything the tool shows; hidden while it is not installed (it then sits in the tools
    // column).
    Item {
        id: content
        anchors.fill: parent
        visible: clipper.isUsing

        // The darkened page outside the crop rectangle.
        Rectangle {
            x: 0
            y: 0
            width: content.width
            height: Math.max(0, clipper.__showPosition.y)
            color: Qt.rgba(0, 0, 0, 0.75)
        }
        Rectangle {
            x: 0
            y: clipper.__showPosition.y + clipper.__showPosition.height
            width: content.width
            height: Math.max(0, content.height - y)
            color: Qt.rgba(0, 0, 0, 0.75)
        }
        Rectangle {
            x: 0
            y: clipper.__showPosition.y
            width: Math.max(0, clipper.__showPosition.x)
            height: clipper.__showPosition.height
            color: Qt.rgba(0, 0, 0, 0.75)
        }
        Rectangle {
            x: clipper.__showPosition.x + clipper.__showPosition.width
            y: clipper.__showPosition.y
            width: Math.max(0, content.width - x)
            height: clipper.__showPosition.height
            color: Qt.rgba(0, 0, 0, 0.75)
        }

        // The crop rectangle's frame and centre mark.
        Rectangle {
            id: frame
            objectName: "clipperFrame"
            x: clipper.__showPosition.x - 1
            y: clipper.__showPosition.y - 1
            width: clipper.__showPosition.width + 2
            height: clipper.__showPosition.height + 2
            color: "transparent"
            border.color: "white"
            border.width: 1

            Rectangle {
                anchors.centerIn: parent
                width: 16
                height: 4
                color: "black"
                border.color: "white"
                border.width: 1
            }
            Rectangle {
                anchors.centerIn: parent
                width: 4
                height: 16
                color: "black"
                border.color: "white"
                border.width: 1
            }
            Rectangle {
                anchors.centerIn: parent
                width: 10
                height: 10
                radius: 5
                color: "black"
                border.color: "white"
                border.width: 1
            }
        }

        Repeater {
            model: cropFrame
            Rectangle {
                readonly property rect place: model.rect
                x: place.x
                y: place.y
                width: place.width
                height: place.height
                color: "black"
            }
        }

        // The tool's input: handles, rectangle, panning, wheel zoom and keys.
        MouseArea {
            id: mainArea
            objectName: "clipperMouseArea"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton

            onPressed: {
                forceActiveFocus()
                clipper.__pressedObject = clipper.objectAt(mouse.x, mouse.y, false)
                clipper.__lastX = mouse.x
                clipper.__lastY = mouse.y
            }
            onPositionChanged: {
                var pressed = clipper.__pressedObject
                if (pressed === "") {
                    var hovered = clipper.objectAt(mouse.x, mouse.y, true)
                    Explorer.setCursor(hovered === "bar" ? ZExplorer.CT_SYSTEMNORMAL
                                                         : cropFrame.handleCursor(hovered), true)
                    return
                }
                var dx = mouse.x - clipper.__lastX
                var dy = mouse.y - clipper.__lastY
                clipper.__lastX = mouse.x
                clipper.__lastY = mouse.y
                if (dx === 0 && dy === 0)
                    return
                if (pressed === "area") {
                    cropFrame.panBy(dx, dy)
                    return
                }
                cropFrame.dragHandle(pressed, dx, dy,
                                   (mouse.modifiers & Qt.ControlModifier) || clipper.__lockRatio,
                                   (mouse.modifiers & Qt.ShiftModifier) !== 0)
            }
            onReleased: clipper.__pressedObject = ""
            onCanceled: clipper.__pressedObject = ""
            onExited: Explorer.setCursor(ZExplorer.CT_SYSTEMNORMAL, true)
            onDoubleClicked: {
                if (clipper.objectAt(mouse.x, mouse.y, true) === "rect")
                    clipper.clipToPicture()
            }
            onWheel: {
                var delta = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.angleDelta.x
                if (delta === 0)
                    return
                Explorer.zoomPageAt(Explorer.pageZoomRatio * (delta > 0 ? 1.25 : 0.8),
                                    Qt.point(wheel.x, wheel.y))
            }

            Keys.onPressed: {
                switch (event.key) {
                case Qt.Key_Left: cropFrame.growShown(1, 0, -1, 0, false); break
                case Qt.Key_Right: cropFrame.growShown(-1, 0, 1, 0, false); break
                case Qt.Key_Up: cropFrame.growShown(0, 1, 0, -1, false); break
                case Qt.Key_Down: cropFrame.growShown(0, -1, 0, 1, false); break
                }
                event.accepted = true
            }
            Keys.onReleased: event.accepted = true
        }

        // The first rectangle: while the rectangle is the initial one, a drag inside it draws
        // a new one with a rubber band.
        MouseArea {
            id: initArea
            objectName: "clipperInitArea"
            x: clipper.__showPosition.x
            y: clipper.__showPosition.y
            width: clipper.__showPosition.width
            height: clipper.__showPosition.height
            enabled: clipper.__isInitSize
            visible: enabled
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton

            property point origin: Qt.point(0, 0)

            onEntered: Explorer.setCursor(ZExplorer.CT_CLIPPER, true)
            onPositionChanged: {
                if (!pressed) {
                    Explorer.setCursor(ZExplorer.CT_CLIPPER, true)
                    return
                }
                var p = mapToItem(content, mouse.x, mouse.y)
                rubberBand.x = Math.min(origin.x, p.x)
                rubberBand.y = Math.min(origin.y, p.y)
                rubberBand.width = Math.abs(p.x - origin.x)
                rubberBand.height = Math.abs(p.y - origin.y)
            }
            onPressed: {
                mainArea.forceActiveFocus()
                origin = mapToItem(content, mouse.x, mouse.y)
                rubberBand.x = origin.x
                rubberBand.y = origin.y
                rubberBand.width = 0
                rubberBand.height = 0
                rubberBand.visible = true
            }
            onReleased: {
                rubberBand.visible = false
                cropFrame.drawShown(Qt.rect(rubberBand.x, rubberBand.y, rubberBand.width,
                                            rubberBand.height))
            }
            onCanceled: rubberBand.visible = false
        }

        Rectangle {
            id: rubberBand
            objectName: "clipperRubberBand"
            visible: false
            color: "transparent"
            border.color: "black"
            border.width: 1
        }

        // The command bar, centred at the top.
        Rectangle {
            id: commandBar
            objectName: "clipperCommandBar"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 0
            width: barRow.width + 40
            height: barRow.height + 16
            color: "#F4F4F4"
            border.color: "#8D8D8D"
            border.width: 1

            // Presses on the panel itself stay on the bar.
            MouseArea {
                anchors.fill: parent
                onDoubleClicked: {}
            }

            Row {
                id: barRow
                anchors.centerIn: parent
                spacing: 20

                Text {
                    id: presetLink
                    objectName: "clipperPresetSizes"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "预设尺寸"
                    color: "#333333"
                    font.family: uiStyle.basicFontFamily
                    font.pixelSize: 14
                    font.underline: presetArea.containsMouse
                    font.bold: presetArea.pressed
                    MouseArea {
                        id: presetArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: presetBubble.show(0, presetLink.height)
                    }
                }
                ZLabelIntInput {
                    id: widthInput
                    objectName: "clipperWidth"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "宽度："
                    value: Math.ceil(clipper.__outputPosition.width)
                    minimumValue: 1
                    maximumValue: Document.maxPixelWidth
                    canSetMeasurement: true
                    onUpdateValue: cropFrame.setCropWidth(newValue)
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Image {
                        objectName: "clipperLock"
                        width: 24
                        height: 18
                        source: clipper.__lockRatio ? "qrc:/images/lock.png"
                                                    : "qrc:/images/unLock.png"
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: clipper.__lockRatio = !clipper.__lockRatio
                        }
                    }
                    Image {
                        objectName: "clipperSwap"
                        width: 24
                        height: 18
                        source: swapArea.pressed ? "qrc:/images/exchangePress.png"
                                                 : "qrc:/images/exchange.png"
                        MouseArea {
                            id: swapArea
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: cropFrame.swapSize()
                        }
                    }
                }
                ZLabelIntInput {
                    id: heightInput
                    objectName: "clipperHeight"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "高度："
                    value: Math.ceil(clipper.__outputPosition.height)
                    minimumValue: 1
                    maximumValue: Document.maxPixelHeight
                    canSetMeasurement: true
                    onUpdateValue: cropFrame.setCropHeight(newValue)
                }
                ZSampleDialogButton {
                    id: clipButton
                    objectName: "clipperToPicture"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "裁剪为图片"
                    onClicked: clipper.clipToPicture()
                    // The picture becomes a new symbol at the stage's centre; the selection
                    // tool takes over. A failed grab (empty url) leaves everything as it is.
                    function clipComplete(url) {
                        if (!url || String(url) === "")
                            return
                        var stage = Designer.currentStage
                        var centre = stage ? Qt.point(stage.width / 2, stage.height / 2)
                                           : Qt.point(0, 0)
                        Clipboard.dropUrls(centre, [url], true)
                        Selector.isUsing = true
                    }
                }
                ZSampleDialogButton {
                    id: openButton
                    objectName: "clipperOpen"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "裁剪并打开"
                    onClicked: clipper.clipAndOpen()
                    // The picture opens as a new document. A failed grab leaves the document.
                    function clipComplete(url) {
                        if (!url || String(url) === "")
                            return
                        zActions.openDocumentWidthUrl(url)
                    }
                }
                ZSampleDialogButton {
                    objectName: "clipperSave"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "保存到文件"
                    onClicked: clipper.saveToFile()
                }
            }
        }
    }

    // The preset sizes: the chosen size about the rectangle's centre.
    ZDefaultSizeTemplates {
        id: presetBubble
        objectName: "clipperPresetBubble"
        parentItem: presetLink
        popupByItem: presetLink
        onItemSelected: cropFrame.setCentredSize(size.width, size.height)
    }

    ZFileDialog {
        id: saveDialog
        objectName: "clipperSaveDialog"
        title: qsTr("SaveAsPicture")
        folderKind: "export"
        selectExisting: false
        property url target

        // The clip's answer: the file written, or an empty url when it could not be.
        function clipWritten(written) {
            reportExport(String(written) !== "" ? written : target, String(written) !== "")
        }

        onAccepted: {
            var filter = selectedNameFilter !== "" ? selectedNameFilter
                                                   : (nameFilters.length > 0 ? nameFilters[0] : "")
            // A name without the filter's suffix gets it, so that the picture is found again
            // by its type.
            target = ExportRequest.withFilterSuffix(fileUrl, filter)
            Designer.clipStageByRect(cropFrame.grabRect(), target, saveDialog, "clipWritten")
        }
    }
}

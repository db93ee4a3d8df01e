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

    // The crop rectangle in stage coordinates, never narrower or lower than 1.
    property rect __outputPosition: Qt.rect(0, 0, 1, 1)
    // The same rectangle in the tool's (the page view's) coordinates.
    property rect __showPosition: Qt.rect(0, 0, 1, 1)
    // True from installation until the user first changes the rectangle.
    property bool __isInitSize: true
    // The aspect lock of the command bar.
    property bool __lockRatio: false
    // The object held by the mouse: a handle's name, "rect" (the crop rectangle), "area"
    // (outside everything) or "" when nothing is pressed.
    property string __pressedObject: ""
    property real __lastX: -1
    property real __lastY: -1
    // The stage whose clipping the installation turned on.
    property QtObject __clippedStage: null

    readonly property int __handleThin: 5
    readonly property int __handleLong: 20
    readonly property string __hintText: "按住Shift以中心为原点缩放，按住Control进行高宽等比约束"

    // Hit-test order of the handles; the crop rectangle comes after them.
    readonly property var __handleNames: ["left", "leftTop", "leftBottom", "right", "rightTop",
        "rightBottom", "top", "topLeft", "topRight", "bottom", "bottomLeft", "bottomRight"]

    // --- The rectangle ---

    function __setOutput(x, y, w, h) {
        __outputPosition = Qt.rect(x, y, Math.max(1, w), Math.max(1, h))
        __updateShowPosition()
    }

    function __updateShowPosition() {
        var r = __outputPosition
        var topLeft = Explorer.mapFromStage(Qt.point(r.x, r.y))
        var bottomRight = Explorer.mapFromStage(Qt.point(r.x + r.width, r.y + r.height))
        __showPosition = Qt.rect(topLeft.x, topLeft.y, bottomRight.x - topLeft.x,
                                 bottomRight.y - topLeft.y)
    }

    // Changes the rectangle in view terms: the view rectangle grown by the four amounts is
    // mapped into the stage. With aboutCentre only its size is taken, about the old centre.
    function moveShowPosition(left, top, right, bottom, aboutCentre) {
        var v = __showPosition
        var topLeft = Explorer.mapToStage(Qt.point(v.x - left, v.y - top))
        var bottomRight = Explorer.mapToStage(Qt.point(v.x + v.width + right,
                                                       v.y + v.height + bottom))
        var w = bottomRight.x - topLeft.x
        var h = bottomRight.y - topLeft.y
        if (aboutCentre) {
            var r = __outputPosition
            var cx = r.x + r.width / 2
            var cy = r.y + r.height / 2
            w = Math.max(1, w)
            h = Math.max(1, h)
            __setOutput(cx - w / 2, cy - h / 2, w, h)
        } else {
            __setOutput(topLeft.x, topLeft.y, w, h)
        }
        __isInitSize = false
    }

    // A new size about the rectangle's centre.
    function __setCentredSize(w, h) {
        var r = __outputPosition
        w = Math.max(1, w)
        h = Math.max(1, h)
        __setOutput(r.x + r.width / 2 - w / 2, r.y + r.height / 2 - h / 2, w, h)
        __isInitSize = false
    }

    // The command bar's width; with the aspect lock the height follows in proportion.
    function setCropWidth(w) {
        var r = __outputPosition
        w = Math.max(1, w)
        __setCentredSize(w, __lockRatio ? r.height * w / r.width : r.height)
    }

    // The command bar's height; with the aspect lock the width follows in proportion.
    function setCropHeight(h) {
        var r = __outputPosition
        h = Math.max(1, h)
        __setCentredSize(__lockRatio ? r.width * h / r.height : r.width, h)
    }

    function swapSize() {
        __setCentredSize(__outputPosition.height, __outputPosition.width)
    }

    // --- Handles ---

    // The handle's rectangle in the tool's coordinates.
    function handleRect(name) {
        var r = __showPosition
        var t = __handleThin, l = __handleLong
        var right = r.x + r.width, bottom = r.y + r.height
        switch (name) {
        case "left": return Qt.rect(r.x - t, r.y + r.height / 2 - l / 2, t, l)
        case "right": return Qt.rect(right, r.y + r.height / 2 - l / 2, t, l)
        case "top": return Qt.rect(r.x + r.width / 2 - l / 2, r.y - t, l, t)
        case "bottom": return Qt.rect(r.x + r.width / 2 - l / 2, bottom, l, t)
        case "leftTop": return Qt.rect(r.x - t, r.y - t, t, l)
        case "leftBottom": return Qt.rect(r.x - t, bottom + t - l, t, l)
        case "rightTop": return Qt.rect(right, r.y - t, t, l)
        case "rightBottom": return Qt.rect(right, bottom + t - l, t, l)
        case "topLeft": return Qt.rect(r.x - t, r.y - t, l, t)
        case "topRight": return Qt.rect(right + t - l, r.y - t, l, t)
        case "bottomLeft": return Qt.rect(r.x - t, bottom, l, t)
        case "bottomRight": return Qt.rect(right + t - l, bottom, l, t)
        }
        return Qt.rect(0, 0, 0, 0)
    }

    function handleCursor(name) {
        switch (name) {
        case "left": case "right": return ZExplorer.CT_HORIZONTALSCALE
        case "top": case "bottom": return ZExplorer.CT_VERTICALSCALE
        case "leftTop": case "rightBottom": case "topLeft": case "bottomRight":
            return ZExplorer.CT_RIGHTSCALE
        case "rect": return ZExplorer.CT_MOVE
        case "area": return ZExplorer.CT_PAN
        }
        return ZExplorer.CT_LEFTSCALE
    }

    function __strictlyInside(r, x, y) {
        return x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height
    }

    // The object under (x, y): a handle, "rect", "bar" (the command bar, with withBar) or
    // "area".
    function objectAt(x, y, withBar) {
        for (var i = 0; i < __handleNames.length; ++i) {
            if (__strictlyInside(handleRect(__handleNames[i]), x, y))
                return __handleNames[i]
        }
        if (__strictlyInside(__showPosition, x, y))
            return "rect"
        if (withBar && __strictlyInside(Qt.rect(commandBar.x, commandBar.y, commandBar.width,
                                                commandBar.height), x, y))
            return "bar"
        return "area"
    }

    // Drags the named handle (or "rect") by (dx, dy) view pixels. keepAspect makes the other
    // axis follow in the rectangle's proportion; aboutCentre doubles the displacement along
    // the resized axes and keeps the centre.
    function dragHandle(name, dx, dy, keepAspect, aboutCentre) {
        var r = __showPosition
        var ratio = r.width !== 0 ? r.height / r.width : 1
        var inverse = r.height !== 0 ? r.width / r.height : 1
        // For a corner, the larger displacement leads; sign +1 when the opposite corner stays
        // in place with both amounts growing together, -1 when they grow oppositely.
        function corner(sign) {
            if (!keepAspect)
                return
            if (Math.abs(dx) > Math.abs(dy))
                dy = sign * dx * ratio
            else
                dx = sign * dy * inverse
        }
        var a
        switch (name) {
        case "rect":
            moveShowPosition(-dx, -dy, dx, dy, false)
            return
        case "left":
            dy = keepAspect ? dx * ratio : 0
            a = [-dx, -dy / 2, 0, -dy / 2]
            break
        case "right":
            dy = keepAspect ? dx * ratio : 0
            a = [0, dy / 2, dx, dy / 2]
            break
        case "top":
            dx = keepAspect ? dy * inverse : 0
            a = [-dx / 2, -dy, -dx / 2, 0]
            break
        case "bottom":
            dx = keepAspect ? dy * inverse : 0
            a = [dx / 2, 0, dx / 2, dy]
            break
        case "leftTop": case "topLeft":
            corner(1)
            a = [-dx, -dy, 0, 0]
            break
        case "leftBottom": case "bottomLeft":
            corner(-1)
            a = [-dx, 0, 0, dy]
            break
        case "rightTop": case "topRight":
            corner(-1)
            a = [0, -dy, dx, 0]
            break
        case "rightBottom": case "bottomRight":
            corner(1)
            a = [0, 0, dx, dy]
            break
        default:
            return
        }
        if (aboutCentre)
            moveShowPosition(2 * a[0], 2 * a[1], 2 * a[2], 2 * a[3], true)
        else
            moveShowPosition(a[0], a[1], a[2], a[3], false)
    }

    // Pans the page by (dx, dy) view pixels; the rectangle keeps its place on screen, so
    // another part of the stage comes under it.
    function panBy(dx, dy) {
        Explorer.setPagePosition(Explorer.pageZoomRatio, Explorer.pageOffsetX + dx,
                                 Explorer.pageOffsetY + dy)
        moveShowPosition(dx, dy, -dx, -dy, false)
    }

    // --- Results ---

    // The grab as a rectangle of whole stage pixels.
    function __grabRect() {
        var r = __outputPosition
        return Qt.rect(Math.round(r.x), Math.round(r.y), Math.max(1, Math.round(r.width)),
                       Math.max(1, Math.round(r.height)))
    }

    function clipToPicture() {
        Designer.clipStageByRect(__grabRect(), "", clipButton, "clipComplete")
    }

    function clipAndOpen() {
        Designer.clipStageByRect(__grabRect(), "", openButton, "clipComplete")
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
        if (stage)
            __setOutput(0, 0, stage.width, stage.height)
        else
            __setOutput(0, 0, 1, 1)
        __isInitSize = true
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

    Connections {
        target: Explorer
        function onViewPositionChanged() { clipper.__updateShowPosition() }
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
            model: clipper.__handleNames
            Rectangle {
                readonly property rect place: clipper.handleRect(modelData)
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
                                                         : clipper.handleCursor(hovered), true)
                    return
                }
                var dx = mouse.x - clipper.__lastX
                var dy = mouse.y - clipper.__lastY
                clipper.__lastX = mouse.x
                clipper.__lastY = mouse.y
                if (dx === 0 && dy === 0)
                    return
                if (pressed === "area") {
                    clipper.panBy(dx, dy)
                    return
                }
                clipper.dragHandle(pressed, dx, dy,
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
                case Qt.Key_Left: clipper.moveShowPosition(1, 0, -1, 0, false); break
                case Qt.Key_Right: clipper.moveShowPosition(-1, 0, 1, 0, false); break
                case Qt.Key_Up: clipper.moveShowPosition(0, 1, 0, -1, false); break
                case Qt.Key_Down: clipper.moveShowPosition(0, -1, 0, 1, false); break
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
                var topLeft = Explorer.mapToStage(Qt.point(rubberBand.x, rubberBand.y))
                var bottomRight = Explorer.mapToStage(
                    Qt.point(rubberBand.x + rubberBand.width, rubberBand.y + rubberBand.height))
                clipper.__setOutput(Math.min(topLeft.x, bottomRight.x),
                                    Math.min(topLeft.y, bottomRight.y),
                                    Math.abs(bottomRight.x - topLeft.x),
                                    Math.abs(bottomRight.y - topLeft.y))
                clipper.__isInitSize = false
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
                    onUpdateValue: clipper.setCropWidth(newValue)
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
                            onClicked: clipper.swapSize()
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
                    onUpdateValue: clipper.setCropHeight(newValue)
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
        onItemSelected: clipper.__setCentredSize(size.width, size.height)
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
            Designer.clipStageByRect(clipper.__grabRect(), target, saveDialog, "clipWritten")
        }
    }
}

import QtQuick 2.5
import Zekra 1.0

// The picture properties of the page background, in a horizontally flickable row: the picture
// and its fill style, the colour overlay, and the blur with its x and y lengths and their lock.
// Every change goes through the undo history except the lock, which the background's attribute
// object keeps itself (changeLockState).
Flickable {
    id: imageProperty

    readonly property var background: Designer.designPage && Designer.designPage.background
                                      ? Designer.designPage.background : null
    readonly property var attributes: background ? background.attributeObject : null
    readonly property string fillStyle: attributes && attributes.fillStyle
                                        ? attributes.fillStyle : "Fill"
    readonly property bool blurLocked: !!attributes && !!attributes.enableBlurLock
    // The fill styles with their buttons' pictures and tool tips.
    readonly property var fillStyles: [
        { style: "Fill", icon: "fill.png", tip: "填充" },
        { style: "Suit", icon: "suit.png", tip: "自适应" },
        { style: "Stretch", icon: "stretch.png", tip: "拉伸" },
        { style: "Tile", icon: "tile.png", tip: "重复" },
        { style: "Center", icon: "center.png", tip: "居中" }
    ]

    contentWidth: propertyRow.width
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    function mergeIdOf(editStartTime) {
        return editStartTime === false || editStartTime === undefined || editStartTime === null
                ? -1 : editStartTime
    }

    function blurValue(axis) {
        var length = attributes ? attributes.blurLength : undefined
        var value = length ? length[axis] : undefined
        return typeof value === "number" && isFinite(value) ? Math.round(value) : 10
    }

    function setPictureSource(path) {
        if (background)
            History.modifyItemAttribute(background, "pagePictureSource", Zekra.fromLocalFile(path))
    }

    function setFillStyle(style) {
        if (background && style !== fillStyle)
            History.modifyItemAttribute(background, "fillStyle", style)
    }

    function setAttribute(name, value) {
        if (background)
            History.modifyItemAttribute(background, name, value)
    }

    function setOverlayColor(newColor, merge, mergeId) {
        if (!background)
            return
        if (merge)
            History.modifyItemAttributeMerge(background, "overlayColor", newColor,
                                             mergeIdOf(mergeId))
        else
            History.modifyItemAttribute(background, "overlayColor", newColor)
    }

    // A new blur length along x or y: nothing when it is the current one; with the lock on
    // both lengths take it.
    function setBlur(axis, value, editStartTime) {
        if (!attributes)
            return
        var current = attributes.blurLength
        if (value === current[axis])
            return
        var length
        if (blurLocked)
            length = Qt.point(value, value)
        else if (axis === "x")
            length = Qt.point(value, current.y)
        else
            length = Qt.point(current.x, value)
        History.modifyItemAttributeMerge(background, "blurLength", length,
                                         mergeIdOf(editStartTime))
    }

    // The lock is kept by the attribute object itself, outside the undo history.
    function setBlurLock(locked) {
        if (attributes)
            attributes.changeLockState(locked)
    }

    Row {
        id: propertyRow
        height: parent.height
        spacing: 30

        Column {
            spacing: 8

            ZText {
                text: "图片"
                font.bold: true
            }
            Row {
                height: 28

                ZResourcePathModifier {
                    objectName: "picturePath"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 200
                    fileName: imageProperty.attributes && imageProperty.attributes.pagePictureSource
                              ? imageProperty.attributes.pagePictureSource.toString() : ""
                    nameFilters: ["图片文件 ( " + Zekra.supportedReadImage() + ")"]
                    acceptCallback: function(path) { imageProperty.setPictureSource(path) }
                }
                Item {
                    width: 20
                    height: 1
                }
                Row {
                    spacing: 2

                    Repeater {
                        model: imageProperty.fillStyles

                        ZToolButton {
                            objectName: "fillStyle" + modelData.style
                            width: 28
                            height: 28
                            checkable: true
                            checked: imageProperty.fillStyle === modelData.style
                            iconSource: ":/Docker/images/FillType/" + modelData.icon
                            tooltip: modelData.tip
                            onClicked: imageProperty.setFillStyle(modelData.style)
                        }
                    }
                }
            }
        }

        Column {
            spacing: 8

            ZCheckBox {
                objectName: "colorOverlayCheck"
                label: "颜色覆盖"
                checked: !!imageProperty.attributes && !!imageProperty.attributes.enableColorOverlay
                onUpdateChecked: imageProperty.setAttribute("enableColorOverlay", newValue)
            }
            ZColorPicker {
                objectName: "overlayColorPicker"
                width: 240
                height: 25
                visible: !!imageProperty.attributes && !!imageProperty.attributes.enableColorOverlay
                showAlpha: true
                color: imageProperty.attributes && imageProperty.attributes.overlayColor
                       ? imageProperty.attributes.overlayColor : "white"
                onUpdateColor: imageProperty.setOverlayColor(newColor, merge, mergeId)
            }
        }

        Column {
            spacing: 8

            ZCheckBox {
                objectName: "blurCheck"
                label: "模糊"
                checked: !!imageProperty.attributes && !!imageProperty.attributes.enableBlur
                onUpdateChecked: imageProperty.setAttribute("enableBlur", newValue)
            }
            Row {
                objectName: "blurRows"
                visible: !!imageProperty.attributes && !!imageProperty.attributes.enableBlur
                spacing: 4

                Column {
                    id: blurInputs
                    spacing: 6

                    ZSliderLabelIntInput {
                        id: blurX
                        objectName: "blurXInput"
                        width: 200
                        label: "X："
                        labelIsInRow: true
                        minimumValue: 0
                        maximumValue: 100
                        value: imageProperty.blurValue("x")
                        onUpdateValue: imageProperty.setBlur("x", newValue, editStartTime)
                    }
                    ZSliderLabelIntInput {
                        id: blurY
                        objectName: "blurYInput"
                        width: 200
                        label: "Y："
                        labelIsInRow: true
                        minimumValue: 0
                        maximumValue: 100
                        value: imageProperty.blurValue("y")
                        onUpdateValue: imageProperty.setBlur("y", newValue, editStartTime)
                    }
                }
                // The bracket joining the two rows; a click on it unlocks them.
                Canvas {
                    id: bracket
                    objectName: "blurBracket"
                    width: 10
                    height: blurInputs.height
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        var top = blurX.height / 2
                        var bottom = blurY.y + blurY.height / 2
                        ctx.strokeStyle = "#909090"
                        ctx.lineWidth = 3.5
                        ctx.beginPath()
                        ctx.moveTo(0, top)
                        ctx.lineTo(width - 2, top)
                        ctx.lineTo(width - 2, bottom)
                        ctx.lineTo(0, bottom)
                        ctx.stroke()
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: imageProperty.setBlurLock(false)
                    }
                }
                ZLockButton {
                    objectName: "blurLockButton"
                    anchors.verticalCenter: blurInputs.verticalCenter
                    isLocked: imageProperty.blurLocked
                    onUpdateLocked: imageProperty.setBlurLock(newValue)
                }
            }
        }
    }
}

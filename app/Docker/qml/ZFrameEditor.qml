import QtQuick 2.5
import Zekra 1.0
import "../../qml"
import "../../qml/KnownTemplates.js" as KnownTemplates

// The frame editor: the frame's kind (stamp, stretched or centred photo frame, or mask frame),
// its pictures with the links that choose them, and the frame's own attribute editor. The
// last chosen main and mask pictures are remembered, so switching the kind carries them over.
Item {
    id: frameEditor

    readonly property var currentFrame: visible && Designer.editSymbol ? Designer.editSymbol.frame
                                                                       : null
    readonly property var attributes: currentFrame ? currentFrame.attributeObject : null
    readonly property bool isPhotoFrame: !!currentFrame
                                         && currentFrame.templateGuid === KnownTemplates.photoFrame
    readonly property url mainImage: urlOf(attributes, isPhotoFrame ? "frame" : "image")
    readonly property url maskImage: isPhotoFrame ? urlOf(attributes, "maskFrame") : ""

    // The last main and mask pictures that were not empty.
    property url rememberedMainImage: ""
    property url rememberedMaskImage: ""
    // The kind in force: "stamp", "stretch", "center", "mask" or "".
    property string checkedKind: ""
    property Item hostedEditor: null
    // Which link opened the file dialog: "main" or "mask".
    property string __pickFor: ""

    onMainImageChanged: if (mainImage.toString() !== "") rememberedMainImage = mainImage
    onMaskImageChanged: if (maskImage.toString() !== "") rememberedMaskImage = maskImage
    onCurrentFrameChanged: refresh()
    onVisibleChanged: if (visible) refresh()

    Connections {
        target: frameEditor.attributes
        ignoreUnknownSignals: true
        function onTileModeChanged() { frameEditor.updateCheckStates() }
    }

    // A picture attribute of object, or the empty URL without one.
    function urlOf(object, name) {
        var value = object ? object[name] : undefined
        return value === undefined || value === null ? "" : value
    }

    function kindOf(frame) {
        if (!frame)
            return ""
        if (frame.templateGuid === KnownTemplates.maskFrame)
            return "mask"
        if (frame.templateGuid !== KnownTemplates.photoFrame || !frame.attributeObject)
            return ""
        var mode = frame.attributeObject.tileMode
        return mode === 2 ? "stamp" : mode === 0 ? "stretch" : mode === -1 ? "center" : ""
    }

    function updateCheckStates() {
        checkedKind = kindOf(currentFrame)
    }

    // Recomputes the check states and hosts the frame's attribute editor (the frame becomes the
    // designer's edit element), or makes the symbol's visual the edit element without a frame.
    function refresh() {
        updateCheckStates()
        if (!visible)
            return
        if (hostedEditor && hostedEditor.parent === attributeArea)
            hostedEditor.parent = null
        hostedEditor = null
        var symbol = Designer.editSymbol
        if (currentFrame) {
            Designer.editElement = currentFrame
            var editor = currentFrame.attributeEditor
            if (editor) {
                editor.parent = attributeArea
                editor.anchors.fill = attributeArea
                hostedEditor = editor
            }
        } else if (symbol) {
            Designer.editElement = symbol.visual
        }
    }

    // Makes the frame a photo frame of tile mode t as one undo step.
    function setPhotoFrame(tileMode) {
        var symbol = Designer.editSymbol
        if (!symbol)
            return
        var main = rememberedMainImage
        var mask = rememberedMaskImage
        History.beginMacro("Create ImageFrame")
        if (!symbol.frame || symbol.frame.templateGuid !== KnownTemplates.photoFrame) {
            History.modifySymbolFrame(symbol, KnownTemplates.photoFrame)
            var created = symbol.frame
            if (created) {
                History.modifyItemAttribute(created.attributeObject, "sourceOrderUp",
                                            main.toString() !== "" && created.isSolidImage(main))
                History.modifyItemAttribute(created.attributeObject, "borderScale",
                                            created.getDefaultBorderScale())
            }
        }
        var frame = symbol.frame
        if (frame) {
            if (main.toString() !== "")
                History.modifyItemAttribute(frame.attributeObject, "frame", main)
            if (mask.toString() !== "")
                History.modifyItemAttribute(frame.attributeObject, "maskFrame", mask)
            History.modifyItemAttribute(frame.attributeObject, "tileMode", tileMode)
        }
        History.endMacro()
    }

    // Makes the frame a mask frame over the remembered main picture as one undo step.
    function setMaskFrame() {
        var symbol = Designer.editSymbol
        if (!symbol)
            return
        var main = rememberedMainImage
        History.beginMacro("modify mask frame")
        History.modifySymbolFrame(symbol, KnownTemplates.maskFrame)
        if (symbol.frame && main.toString() !== "")
            History.modifyItemAttribute(symbol.frame.attributeObject, "image", main)
        History.endMacro()
    }

    function chooseKind(kind, tileMode) {
        if (kind === checkedKind) {
            updateCheckStates()
            return
        }
        if (kind === "mask")
            setMaskFrame()
        else
            setPhotoFrame(tileMode)
        updateCheckStates()
    }

    // A picture chosen for the main link ("main") or the mask link ("mask").
    function pictureChosen(which, url) {
        if (!currentFrame || !attributes)
            return
        if (which === "main")
            History.modifyItemAttribute(attributes, isPhotoFrame ? "frame" : "image", url)
        else if (isPhotoFrame)
            History.modifyItemAttribute(attributes, "maskFrame", url)
    }

    function pickPicture(which) {
        __pickFor = which
        pictureDialog.open()
    }

    ZFileDialog {
        id: pictureDialog
        objectName: "framePictureDialog"
        title: "选取蒙版图片"
        folderKind: "pictures"
        selectExisting: true
        nameFilters: ["图片文件 ( " + Zekra.supportedReadImage() + ")"]
        onAccepted: frameEditor.pictureChosen(frameEditor.__pickFor, fileUrl)
    }

    Row {
        id: kindRow
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10

        Repeater {
            model: [
                { "kind": "stamp", "tile": 2, "icon": "photoRepeat.png", "tip": "邮票型边框" },
                { "kind": "stretch", "tile": 0, "icon": "photoStretch.png", "tip": "拉伸型边框" },
                { "kind": "center", "tile": -1, "icon": "photoCenter.png", "tip": "居中型边框" },
                { "kind": "mask", "tile": 0, "icon": "maskFrame.png", "tip": "蒙版边框" }
            ]
            ZToolButton {
                objectName: "frameKind_" + modelData.kind
                checkable: true
                checked: frameEditor.checkedKind === modelData.kind
                iconSource: "qrc:/LeftDockBar/images/LeftDockBar/" + modelData.icon
                tooltip: modelData.tip
                onClicked: frameEditor.chooseKind(modelData.kind, modelData.tile)
            }
        }
    }

    Row {
        id: previewRow
        objectName: "previewRow"
        anchors.top: kindRow.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: frameEditor.width * 0.02
        visible: !!frameEditor.currentFrame

        Column {
            spacing: 4
            Rectangle {
                width: frameEditor.width * (frameEditor.isPhotoFrame ? 0.45 : 0.8)
                height: width * 9 / 16
                border.color: "black"
                border.width: 1
                clip: true
                Image {
                    anchors.fill: parent
                    anchors.margins: 1
                    source: "qrc:/images/transparent.png"
                    fillMode: Image.Tile
                }
                Image {
                    anchors.fill: parent
                    anchors.margins: 1
                    source: frameEditor.mainImage
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
            }
            Text {
                objectName: "mainPictureLink"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "选择边框蒙板"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: 12
                font.underline: true
                color: mainLink.pressed ? "grey" : mainLink.containsMouse ? "#404040" : "black"
                MouseArea {
                    id: mainLink
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: frameEditor.pickPicture("main")
                }
            }
        }

        Column {
            spacing: 4
            visible: frameEditor.isPhotoFrame
            Rectangle {
                width: frameEditor.width * 0.45
                height: width * 9 / 16
                border.color: "black"
                border.width: 1
                clip: true
                Image {
                    anchors.fill: parent
                    anchors.margins: 1
                    source: "qrc:/images/transparent.png"
                    fillMode: Image.Tile
                }
                Image {
                    anchors.fill: parent
                    anchors.margins: 1
                    source: frameEditor.maskImage
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
            }
            Text {
                objectName: "maskPictureLink"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "选择裁剪蒙板"
                font.family: uiStyle.basicFontFamily
                font.pixelSize: 12
                font.underline: true
                color: maskLink.pressed ? "grey" : maskLink.containsMouse ? "#404040" : "black"
                MouseArea {
                    id: maskLink
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: frameEditor.pickPicture("mask")
                }
            }
        }
    }

    Item {
        id: attributeArea
        objectName: "frameAttributeArea"
        anchors.top: previewRow.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        visible: !!frameEditor.currentFrame && frameEditor.currentFrame.isValidFrame
        clip: true
    }
}

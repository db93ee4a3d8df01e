import QtQuick 2.5
import Zekra 1.0
import "../../qml/KnownTemplates.js" as KnownTemplates

// The colour properties of the page background: the title and a swatch showing the plain
// colour, the gradient, or the chequerboard when the page has no background object. The swatch
// opens the colour bubble, whose choices go through the undo history: the colour, the gradient
// values and stops, and the kind (none, plain colour, gradient), which replaces the background.
Column {
    id: colorProperty

    // The gradient styles in the order of their type numbers.
    readonly property var gradientStyles: ["线性", "辐射", "角度", "对称"]
    // The gradient type names the colour bubble reports, in the same order.
    readonly property var gradientTypeNames: ["Linear", "Radial", "Angle", "Symmetric"]

    readonly property var page: Designer.designPage
    readonly property var background: page && page.background ? page.background : null
    readonly property var attributes: background ? background.attributeObject : null
    readonly property bool isPlainColor:
        !!background && background.templateGuid === KnownTemplates.colorBackground
    readonly property bool isGradient:
        !!background && background.templateGuid === KnownTemplates.gradientBackground
    // The plain colour, read from the background itself so that it never mixes the kind of
    // one background with the attributes of another while the background is replaced.
    readonly property color plainColor: {
        var shown = page && page.background ? page.background : null
        var values = shown && shown.templateGuid === KnownTemplates.colorBackground
                ? shown.attributeObject : null
        return values && values.color !== undefined ? values.color : "transparent"
    }
    // The gradient values with their defaults, for the swatch.
    readonly property string gradientStyle: isGradient && attributes
                                            ? styleOrDefault(attributes.gradientStyle) : "线性"
    readonly property real gradientAngle: isGradient && attributes
                                          ? numberOr(attributes.gradientAngle, 90) : 90
    readonly property real colorsIndent: isGradient && attributes
                                         ? numberOr(attributes.colorsIndent, 100) : 100
    readonly property var location: isGradient && attributes && attributes.location
                                    ? attributes.location : Qt.vector2d(0, 0)

    spacing: 8

    function numberOr(value, fallback) {
        return typeof value === "number" && isFinite(value) ? value : fallback
    }

    function styleOrDefault(style) {
        return typeof style === "string" && style !== "" ? style : "线性"
    }

    function mergeIdOf(mergeId) {
        return mergeId === false || mergeId === undefined || mergeId === null ? -1 : mergeId
    }

    // Writes one attribute of the background: as its own undo step for the merge id -1, else
    // as a step of the continuous edit with that id.
    function writeAttribute(name, value, mergeId) {
        if (mergeId === -1)
            History.modifyItemAttribute(background, name, value)
        else
            History.modifyItemAttributeMerge(background, name, value, mergeId)
    }

    // The gradient data list of an attribute object of the gradient background: the type
    // number, the angle, the indent, the location's x and y, then position and colour of each
    // stop in order. Missing values take their defaults: style "线性", angle 90, location
    // (0, 0), indent 100.
    function gradientDataOf(attributeObject) {
        if (!attributeObject)
            return []
        var type = gradientStyles.indexOf(styleOrDefault(attributeObject.gradientStyle))
        var where = attributeObject.location ? attributeObject.location : Qt.vector2d(0, 0)
        var data = [Math.max(0, type), numberOr(attributeObject.gradientAngle, 90),
                    numberOr(attributeObject.colorsIndent, 100), numberOr(where.x, 0),
                    numberOr(where.y, 0)]
        var model = attributeObject.gradientModel
        var stops = model && model.gradients ? model.gradients : []
        for (var i = 0; i < stops.length; ++i)
            data.push(stops[i].position, stops[i].color)
        return data
    }

    // The gradient data of the design page's background; empty unless it is a gradient.
    function gradientData() {
        return isGradient ? gradientDataOf(attributes) : []
    }

    function refreshGradientData() {
        colorBubble.shapeGradients = gradientData()
    }

    // The gradient style for a type name of the colour bubble; "" for an unknown name.
    function gradientStyleOf(typeName) {
        var index = gradientTypeNames.indexOf(typeName)
        return index >= 0 ? gradientStyles[index] : ""
    }

    // Opens the colour bubble on the background's kind.
    function openBubble() {
        if (!background) {
            colorBubble.showType = 0
        } else if (isPlainColor) {
            colorBubble.showType = 1
            colorBubble.currentColor = attributes.color
        } else if (isGradient) {
            colorBubble.showType = 2
            colorBubble.shapeGradients = gradientData()
        }
        colorBubble.popup()
    }

    // The kind chosen in the bubble: 0 none, 1 plain colour, 2 gradient. The kind in force
    // changes nothing; another one replaces the background.
    function activateShowType(newShowType) {
        if ((newShowType === 0 && !background) || (newShowType === 1 && isPlainColor)
                || (newShowType === 2 && isGradient))
            return
        if (newShowType !== 0 && newShowType !== 1 && newShowType !== 2) {
            console.debug("unknow background type")
            return
        }
        var guids = [KnownTemplates.transparentBackground, KnownTemplates.colorBackground,
                     KnownTemplates.gradientBackground]
        // Only a stage has a background; a group's page gets none.
        if (!page || page.background === undefined)
            return
        var created = History.modifyPageBackground(page, guids[newShowType])
        if (newShowType === 1 && created && created.attributeObject)
            colorBubble.currentColor = created.attributeObject.color
        else if (newShowType === 2)
            refreshGradientData()
    }

    function changeColor(newColor, merge, mergeId) {
        if (!isPlainColor || !attributes || Qt.colorEqual(attributes.color, newColor))
            return
        if (merge)
            History.modifyItemAttributeMerge(background, "color", newColor, mergeIdOf(mergeId))
        else
            History.modifyItemAttribute(background, "color", newColor)
    }

    function changeColors(colors, mergeId) {
        if (!isGradient)
            return
        History.modifyBackgroundGradient(background, colors, mergeIdOf(mergeId))
        refreshGradientData()
    }

    function changeLocation(x, y, mergeId) {
        if (!isGradient || !attributes)
            return
        var where = attributes.location
        if (where.x === x && where.y === y)
            return
        writeAttribute("location", Qt.vector2d(x, y), mergeIdOf(mergeId))
        refreshGradientData()
    }

    function changeGradientType(newGradientType) {
        if (!isGradient)
            return
        History.modifyItemAttribute(background, "gradientStyle", gradientStyleOf(newGradientType))
        refreshGradientData()
    }

    function changeGradientNumber(name, newValue, mergeId) {
        if (!isGradient || !attributes || attributes[name] === newValue)
            return
        writeAttribute(name, newValue, mergeIdOf(mergeId))
        refreshGradientData()
    }

    ZText {
        text: "颜色"
        font.bold: true
    }

    Rectangle {
        id: swatch
        objectName: "colorSwatch"
        width: 120
        height: 26
        border.width: 1
        border.color: swatchArea.containsMouse ? "black" : "#898989"
        color: colorProperty.plainColor

        Image {
            anchors.fill: parent
            anchors.margins: 1
            visible: !colorProperty.background
            source: "qrc:/images/transparent.png"
            fillMode: Image.Tile
        }
        ZGradientBackgroundContent {
            objectName: "gradientSwatch"
            anchors.fill: parent
            anchors.margins: 1
            visible: colorProperty.isGradient
            gradientStyle: colorProperty.gradientStyle
            gradientAngle: colorProperty.gradientAngle
            location: colorProperty.location
            colorsIndent: colorProperty.colorsIndent
            gradientModel: colorProperty.isGradient && colorProperty.attributes
                           ? colorProperty.attributes.gradientModel : null
        }
        MouseArea {
            id: swatchArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: colorProperty.openBubble()
        }

        ZColorBubble {
            id: colorBubble
            objectName: "colorBubble"
            parentItem: swatch
            popupByItem: swatch
            showNoUse: true
            showGradient: true
            currentColor: colorProperty.isPlainColor ? colorProperty.plainColor : "white"

            onColorChanged: colorProperty.changeColor(newColor, merge, mergeId)
            onUpdateColors: colorProperty.changeColors(colors, mergeId)
            onUpdateLocationX: colorProperty.changeLocation(x, colorProperty.location.y, mergeId)
            onUpdateLocationY: colorProperty.changeLocation(colorProperty.location.x, y, mergeId)
            onUpdateGradientType: colorProperty.changeGradientType(newGradientType)
            onUpdateColorsAngle: colorProperty.changeGradientNumber("gradientAngle", newValue,
                                                                    mergeId)
            onUpdateColorsIndent: colorProperty.changeGradientNumber("colorsIndent", newValue,
                                                                     mergeId)
            onShowTypeActived: colorProperty.activateShowType(newShowType)
        }
    }
}

import QtQuick 2.5
import Zekra 1.0

// Adds something of the open document to one of the user's resource packages. The shell
// chooses the kind with one of the setCollect... functions before the dialog opens; each sets
// the title and the classification (the kind of package offered) and turns name editing off,
// so the collected item gets an empty name.
ZFramedDialog {
    id: dialog

    property bool editName: false
    property string name: ""
    property string classification: ""
    // The library that collects: the resource library; tests put a recorder in its place.
    property var collector: Resource

    // The package type listed for each classification; "" lists every package.
    readonly property var __typeOf: ({
        "Document": Resource.PT_DocumentTemplate,
        "Background": Resource.PT_Background,
        "Effect": Resource.PT_Effect,
        "PhotoFrame": Resource.PT_PhotoFrame,
        "ShapeFrame": Resource.PT_ShapeFrame,
        "MaskFrame": Resource.PT_MaskFrame,
        "ShapeStyle": Resource.PT_ShapeStyle,
        "MapChartItem": Resource.PT_MapChart,
        "BrushStyleItem": Resource.PT_BrushStyle,
        "BrushShapeItem": Resource.PT_BrushShape,
        "Symbol": Resource.PT_Symbol
    })

    // The packages offered, read again whenever the library's packages change.
    readonly property var packages: {
        var all = Resource.packages
        if (classification === "")
            return all
        var type = __typeOf[classification]
        return type === undefined ? [] : Resource.packagesList(type)
    }

    signal addButtonClicked

    width: 560
    height: editName ? 380 : 330
    caption: title

    acceptStep: function () { dialog.addClicked() }
    cancelStep: function () {
        if (!dialog.visible)
            return
        dialog.cancelButtonClicked()
        dialog.close()
    }

    onVisibleChanged: {
        if (visible)
            contentItem.enabled = true
    }

    // Collects into the chosen package; without a package only closes. The content is
    // disabled first so a second click cannot collect twice.
    function addClicked() {
        if (!dialog.visible || !contentItem.enabled)
            return
        contentItem.enabled = false
        dialog.addButtonClicked()
        var index = packageBox.currentIndex
        var pack = index >= 0 && index < packages.length ? packages[index] : null
        if (pack)
            collect(pack.guid)
        dialog.close()
    }

    // The collect call of the current kind. Kinds that take the edit symbol do nothing without
    // one.
    function collect(guid) {
        var editSymbol = Designer.editSymbol
        switch (classification) {
        case "Document":
            collector.collectDocumentAsTemplate(name, guid)
            break
        case "Background":
            if (Designer.designPage)
                collector.collectBackground(Designer.designPage.background, name, guid)
            break
        case "BrushStyleItem":
            collector.collectBrushStyle(name, guid)
            break
        default:
            if (!editSymbol)
                break
            if (classification === "Effect")
                collector.collectEffectGroup(editSymbol.effect, name, guid)
            else if (classification === "PhotoFrame")
                collector.collectPhotoFrame(editSymbol, name, guid)
            else if (classification === "ShapeFrame")
                collector.collectShape(editSymbol.visual, name, guid)
            else if (classification === "MaskFrame")
                collector.collectMaskFrame(editSymbol, name, guid)
            else if (classification === "ShapeStyle")
                collector.collectShapeStyle(editSymbol.visual, name, guid)
            else if (classification === "MapChartItem")
                collector.collectMapChart(editSymbol, name, guid)
            else if (classification === "BrushShapeItem")
                collector.collectBrushShape(editSymbol.visual, name, guid)
            else if (classification === "Symbol")
                collector.collectSymbol(editSymbol, name, guid, "")
        }
    }

    function setCollect(newTitle, newClassification) {
        title = newTitle
        classification = newClassification
        editName = false
        name = ""
    }

    function setCollectDocument() { setCollect(qsTr("add to document template"), "Document") }
    function setCollectBackground() { setCollect(qsTr("add to background template"), "Background") }
    function setCollectEffect() { setCollect(qsTr("add to effect template"), "Effect") }
    function setCollectPhotoFrame() { setCollect(qsTr("add to photo frame template"), "PhotoFrame") }
    function setCollectShapeFrame() { setCollect(qsTr("add to shape template"), "ShapeFrame") }
    function setCollectMaskFrame() { setCollect(qsTr("add to mask template"), "MaskFrame") }
    function setCollectShapeStyle() { setCollect(qsTr("add to style template"), "ShapeStyle") }
    function setCollectMapChart() { setCollect(qsTr("add to map chart template"), "MapChartItem") }
    function setCollectBrushStyle() { setCollect(qsTr("add to brush style template"), "BrushStyleItem") }
    function setCollectBrushShape() { setCollect(qsTr("add to brush shape template"), "BrushShapeItem") }
    function setCollectSymbol() { setCollect(qsTr("add to symbol template"), "Symbol") }
    function setCollectAll() { setCollect(qsTr("add to symbol template"), "") }

    Grid {
        id: form
        x: 50
        y: 50
        columns: 2
        rowSpacing: 26
        columnSpacing: 20
        verticalItemAlignment: Grid.AlignVCenter

        Text {
            visible: dialog.editName
            text: qsTr("Caption:")
            font.pixelSize: 16
        }
        ZTextInput {
            objectName: "nameField"
            visible: dialog.editName
            width: 260
            text: dialog.editName ? qsTr("unnamed") : ""
            onTextChanged: if (dialog.editName) dialog.name = text
        }
        Text {
            text: qsTr("Classification:")
            font.pixelSize: 16
        }
        ZComboBox {
            id: packageBox
            objectName: "packageBox"
            width: 260

            // Names of the offered packages. The first list selects its first entry; later
            // lists keep the user's choice while it is still inside them.
            property bool __hadList: false
            property int __chosen: -1

            model: {
                var names = []
                for (var i = 0; i < dialog.packages.length; ++i)
                    names.push(dialog.packages[i].name)
                return names
            }
            onModelChanged: {
                if (!__hadList) {
                    __hadList = true
                    __chosen = 0
                }
                currentIndex = __chosen < model.length ? __chosen : -1
            }
            onActivated: __chosen = index
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: form.bottom
        anchors.topMargin: 40
        spacing: 50
        ZDialogButton {
            objectName: "addButton"
            text: qsTr("Add")
            onClicked: dialog.addClicked()
        }
        ZSampleDialogButton {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            onClicked: dialog.cancelStep()
        }
    }
}

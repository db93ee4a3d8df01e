import QtQuick 2.5

// Adds something of the open document to one of the user's resource packages. The shell
// chooses the kind with one of the setCollect... functions before the dialog opens; each sets
// the title and the classification (the kind of package offered).
ZFramedDialog {
    id: dialog

    property bool editName: false
    property string name: ""
    property string classification: ""

    signal addButtonClicked

    width: 560
    height: editName ? 380 : 330
    caption: title

    acceptStep: function () {
        if (!dialog.visible)
            return
        dialog.addButtonClicked()
        dialog.close()
    }
    cancelStep: function () {
        if (!dialog.visible)
            return
        dialog.cancelButtonClicked()
        dialog.close()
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

    Text {
        x: 50
        y: 50
        text: qsTr("Classification:")
        font.pixelSize: 16
    }

    ZDialogButtonRow {
        okLabel: qsTr("Add")
        onOkClicked: dialog.acceptStep()
        onCancelClicked: dialog.cancelStep()
    }
}

// The attribute panel of the text templates. A template's attributeEditor.qml uses it as
//     import Zekra 1.0
//     import "../../../common"
//     TextAttributePanel { }
// It shows the controls of the attributes the target's attribute object has:
//   font         family (from the fonts of the system, Resource.fontFamilies()), pixel size,
//                bold and italic
//   color        the text colour (a row of swatches)
//   alignment    left, centre or right
//   letterSpace  letter spacing in percent of the normal spacing
//   lineSpace    line height in percent of the normal height
// Every change is one undo step (History.modifyItemAttribute on the target).
import QtQuick 2.5
import QtQuick.Controls 1.4
import Zekra 1.0

ZAttributeEditor {
    id: panel
    implicitWidth: 240
    implicitHeight: column.implicitHeight + 20

    readonly property var values: currentValue
    readonly property bool hasFont: !!values && values.font !== undefined
    readonly property bool hasColor: !!values && values.color !== undefined
    readonly property bool hasAlignment: !!values && values.alignment !== undefined
    readonly property bool hasLetterSpace: !!values && values.letterSpace !== undefined
    readonly property bool hasLineSpace: !!values && values.lineSpace !== undefined

    readonly property var swatches: ["#000000", "#ffffff", "#808080", "#d03030", "#f08020",
        "#f0c020", "#30a040", "#2080d0", "#4040c0", "#a040b0"]

    // The families of the system's fonts.
    function families() {
        var list = Resource.fontFamilies()
        var names = []
        for (var i = 0; i < list.length; ++i) {
            if (list[i].type !== "split" && list[i].family !== "")
                names.push(list[i].family)
        }
        return names
    }

    function setValue(name, value) {
        if (panel.target)
            History.modifyItemAttribute(panel.target, name, value)
    }

    // The target's font with one property changed.
    function fontWith(key, value) {
        var f = values.font
        var wanted = { family: f.family, pixelSize: f.pixelSize > 0 ? f.pixelSize : 32,
                     bold: f.bold, italic: f.italic, underline: f.underline }
        wanted[key] = value
        return Qt.font(wanted)
    }

    Column {
        id: column
        x: 10
        y: 10
        width: Math.max(0, panel.width - 20)
        spacing: 8

        Text {
            text: "文字"
            font.bold: true
            font.pixelSize: 14
        }

        ComboBox {
            id: familyBox

            objectName: "familyBox"
            readonly property string family: panel.hasFont ? panel.values.font.family : ""

            // The target's family, chosen again whenever it or the list changes.
            function showFamily() {
                currentIndex = find(family)
            }

            visible: panel.hasFont
            width: parent.width
            model: panel.hasFont ? panel.families() : []
            onFamilyChanged: showFamily()
            onCountChanged: showFamily()
            Component.onCompleted: showFamily()
            onActivated: panel.setValue("font", panel.fontWith("family", textAt(index)))
        }

        Row {
            visible: panel.hasFont
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "字号"
            }
            SpinBox {
                id: sizeBox
                minimumValue: 1
                maximumValue: 999
                value: panel.hasFont ? panel.values.font.pixelSize : 32
                onEditingFinished: {
                    if (panel.hasFont && value !== panel.values.font.pixelSize)
                        panel.setValue("font", panel.fontWith("pixelSize", value))
                }
            }
            CheckBox {
                anchors.verticalCenter: parent.verticalCenter
                text: "粗体"
                checked: panel.hasFont && panel.values.font.bold
                onClicked: panel.setValue("font", panel.fontWith("bold", checked))
            }
            CheckBox {
                anchors.verticalCenter: parent.verticalCenter
                text: "斜体"
                checked: panel.hasFont && panel.values.font.italic
                onClicked: panel.setValue("font", panel.fontWith("italic", checked))
            }
        }

        Flow {
            visible: panel.hasColor
            width: parent.width
            spacing: 4
            Repeater {
                model: panel.swatches
                delegate: Rectangle {
                    readonly property bool chosen:
                        panel.hasColor && Qt.colorEqual(panel.values.color, modelData)

                    width: 18
                    height: 18
                    color: modelData
                    border.width: chosen ? 2 : 1
                    border.color: chosen ? "#2080d0" : "#808080"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: panel.setValue("color", modelData)
                    }
                }
            }
        }

        Row {
            visible: panel.hasAlignment
            spacing: 4
            Repeater {
                model: [{ name: "左", value: Text.AlignLeft }, { name: "中", value: Text.AlignHCenter },
                        { name: "右", value: Text.AlignRight }]
                delegate: Button {
                    width: 40
                    text: modelData.name
                    checkable: true
                    checked: panel.hasAlignment && panel.values.alignment === modelData.value
                    onClicked: panel.setValue("alignment", modelData.value)
                }
            }
        }

        Row {
            visible: panel.hasLetterSpace
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "字距 %"
            }
            SpinBox {
                minimumValue: 10
                maximumValue: 1000
                value: panel.hasLetterSpace ? panel.values.letterSpace : 100
                onEditingFinished: {
                    if (panel.hasLetterSpace && value !== panel.values.letterSpace)
                        panel.setValue("letterSpace", value)
                }
            }
        }

        Row {
            visible: panel.hasLineSpace
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "行高 %"
            }
            SpinBox {
                minimumValue: 10
                maximumValue: 1000
                value: panel.hasLineSpace ? panel.values.lineSpace : 100
                onEditingFinished: {
                    if (panel.hasLineSpace && value !== panel.values.lineSpace)
                        panel.setValue("lineSpace", value)
                }
            }
        }
    }
}

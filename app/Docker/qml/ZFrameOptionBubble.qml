import QtQuick 2.5
import Zekra 1.0
import "../../qml/KnownTemplates.js" as KnownTemplates

// The frame options bubble: the frame editor above the adjustments of the frame (its strength,
// its margins and whether effects apply to it).
ZTopArrowBubble {
    id: bubble

    readonly property var frame: visible && Designer.editSymbol ? Designer.editSymbol.frame : null
    readonly property var attributes: frame ? frame.attributeObject : null
    readonly property bool isPhotoFrame: !!frame && frame.templateGuid === KnownTemplates.photoFrame

    function mergeIdOf(editStartTime) {
        return editStartTime === false || editStartTime === undefined || editStartTime === null
                ? -1 : editStartTime
    }

    // The adjust value: 10 / border scale for a photo frame, else the opacity in percent.
    function adjustValue() {
        if (!frame || !attributes)
            return 0
        if (isPhotoFrame)
            return attributes.borderScale > 0 ? Math.round(10 / attributes.borderScale) : 0
        return Math.round(attributes.opacity * 100)
    }

    function setAdjust(value, editStartTime) {
        if (!frame || !attributes || !(value > 0))
            return
        if (isPhotoFrame)
            History.modifyItemAttributeMerge(attributes, "borderScale", 10 / value,
                                             mergeIdOf(editStartTime))
        else
            History.modifyItemAttributeMerge(attributes, "opacity", value / 100,
                                             mergeIdOf(editStartTime))
    }

    width: 270
    height: 630 + arrowHeight

    ZFrameEditor {
        id: frameEditor
        objectName: "frameEditor"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: adjustments.visible ? adjustments.top : parent.bottom
        anchors.margins: 1
    }

    Column {
        id: adjustments
        objectName: "frameAdjustments"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 15
        width: parent.width - 20
        spacing: 10
        visible: !!bubble.frame && bubble.frame.isValidFrame

        Rectangle {
            width: parent.width
            height: 1
            color: "#555555"
        }
        ZSliderLabelIntInput {
            objectName: "adjustInput"
            width: parent.width
            label: "调节："
            labelIsInRow: true
            minimumValue: 1
            maximumValue: 100
            showPercentLabel: true
            value: bubble.adjustValue()
            onUpdateValue: bubble.setAdjust(newValue, editStartTime)
        }
        ZSliderLabelIntInput {
            objectName: "marginsInput"
            width: parent.width
            label: "边距："
            labelIsInRow: true
            minimumValue: 0
            maximumValue: 200
            canSetMeasurement: true
            value: bubble.frame ? bubble.frame.margins : 0
            onUpdateValue: {
                if (bubble.frame && newValue !== bubble.frame.margins)
                    History.modifyItemAttributeMerge(bubble.frame, "margins", newValue,
                                                     bubble.mergeIdOf(editStartTime))
            }
        }
        ZCheckBox {
            objectName: "applyEffectCheck"
            label: "应用特效"
            checked: !!bubble.frame && bubble.frame.applyEffect
            onUpdateChecked: {
                if (bubble.frame)
                    History.modifyItemAttribute(bubble.frame, "applyEffect", newValue)
            }
        }
    }
}

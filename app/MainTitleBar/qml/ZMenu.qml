import QtQuick 2.5
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// The look shared by the menu bar's menus, their submenus and the page view's context menus:
// a light frame with a grey border, the hovered entry on light grey, labels in the basic
// font (half transparent when disabled), shortcuts right-aligned in the little font and a
// check picture before checked entries. The popup is at most 768 pixels high, or the main
// window's height when that is smaller.
Menu {
    id: menu

    style: MenuStyle {
        __maxPopupHeight: Math.min(768, zMainWindow.height)
        __backgroundColor: uiStyle.backgroundColor
        __borderColor: "#888888"
        __labelColor: "black"
        __selectedLabelColor: "black"
        __disabledLabelColor: "black"
        font.family: uiStyle.basicFontFamily
        font.pixelSize: uiStyle.basicFontSize

        frame: Rectangle {
            color: uiStyle.backgroundColor
            border.width: 1
            border.color: "#888888"
        }

        scrollIndicator: Item { }

        itemDelegate.background: Rectangle {
            color: styleData.selected && styleData.enabled ? "#cccccc" : "transparent"
        }

        itemDelegate.label: Text {
            text: formatMnemonic(styleData.text, styleData.underlineMnemonic)
            color: "black"
            opacity: styleData.enabled ? 1 : 0.5
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
        }

        itemDelegate.shortcut: Text {
            text: styleData.shortcut
            color: "black"
            opacity: styleData.enabled ? 1 : 0.5
            horizontalAlignment: Text.AlignRight
            font.family: uiStyle.littleFontFamily
            font.pixelSize: uiStyle.littleFontSize
        }

        // Fits the space before the label.
        itemDelegate.checkmarkIndicator: Image {
            width: 12
            height: 12
            source: "qrc:/MainTitleBar/images/MainTitleBar/MenuBar/check.png"
            visible: styleData.checked
            opacity: styleData.enabled ? 1 : 0.5
        }
    }
}

// The look shared by the interface's menus: a light panel with a grey border, the hovered entry
// grey, disabled entries faded. Opened with the menu's own __popup(); __popupVisible tells
// whether it is open.
import QtQuick 2.5
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

Menu {
    style: MenuStyle {
        frame: Rectangle {
            color: uiStyle.backgroundColor
            border.color: "#888888"
            border.width: 1
        }
        separator: Item {
            implicitHeight: 5
            Rectangle {
                x: 2
                y: 2
                width: parent.width - 4
                height: 1
                color: "#c0c0c0"
            }
        }
        itemDelegate.background: Rectangle {
            color: styleData.selected && styleData.enabled ? "#cccccc" : "transparent"
        }
        itemDelegate.label: Text {
            text: formatMnemonic(styleData.text, styleData.underlineMnemonic)
            color: "black"
            opacity: styleData.enabled ? 1 : 0.5
            font.family: uiStyle.basicFontFamily
            font.pixelSize: uiStyle.basicFontSize
            verticalAlignment: Text.AlignVCenter
        }
        itemDelegate.shortcut: Text {
            text: styleData.shortcut
            color: "black"
            opacity: styleData.enabled ? 1 : 0.5
            font.family: uiStyle.littleFontFamily
            font.pixelSize: uiStyle.littleFontSize
        }
    }
}

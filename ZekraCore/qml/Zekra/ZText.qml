import QtQuick 2.5

// Text in the interface's basic font, cut with an ellipsis when it does not fit.
Text {
    color: "#333333"
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
    font.family: uiStyle.basicFontFamily
    font.pixelSize: uiStyle.basicFontSize
}

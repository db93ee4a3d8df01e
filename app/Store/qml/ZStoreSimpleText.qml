import QtQuick 2.5

// A plain grey text of the store pages.
Text {
    color: "#68686A"
    elide: Text.ElideRight
    font.family: typeof storeUIManager !== "undefined" && storeUIManager
                 ? storeUIManager.basicFontFamily : ""
    font.pixelSize: 14
}

import QtQuick 2.5

// A black text of the store pages.
Text {
    color: "black"
    font.family: typeof storeUIManager !== "undefined" && storeUIManager
                 ? storeUIManager.basicFontFamily : ""
    font.pixelSize: 16
}

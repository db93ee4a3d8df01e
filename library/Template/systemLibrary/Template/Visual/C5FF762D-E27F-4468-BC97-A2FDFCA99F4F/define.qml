import QtQuick 2.5
import Zekra 1.0

// A point layer: the markers and labels of a large point import on a map sheet, drawn by one
// visual. It is made by the geodata import only (no creator): its points and label style come
// from the import or from a saved document.
ZMapPointLayer {
    function getName() {
        return "点图层"
    }
}

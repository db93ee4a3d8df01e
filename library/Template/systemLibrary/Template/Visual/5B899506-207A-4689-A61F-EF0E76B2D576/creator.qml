import QtQuick 2.5
import Zekra 1.0
import "../../../common"

// Drag the bounding rectangle of the arc's ellipse. The arc is open: it starts as a line
// without fill.
RectCreator {
    enableFill: false
}

import QtQuick 2.5
import Zekra 1.0
import "../../../common"

// Drag the shape's bounding rectangle.
RectCreator {
}

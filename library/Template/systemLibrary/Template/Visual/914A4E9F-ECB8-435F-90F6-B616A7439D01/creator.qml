import QtQuick 2.5
import Zekra 1.0
import "../../../common"

// Click the corners; a double click ends the polygon.
PolylineCreator {
    minimumPoints: 3
}

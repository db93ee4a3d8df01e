// Drags the nine points of the free transform on the page.
import "../../../common"

ControlPointsEditor {
    links: [[0, 1], [1, 2], [3, 4], [4, 5], [6, 7], [7, 8],
            [0, 3], [3, 6], [1, 4], [4, 7], [2, 5], [5, 8]]
}

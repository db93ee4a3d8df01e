// Drags the four corners of the projective transform on the page.
import "../../../common"

ControlPointsEditor {
    links: [[0, 1], [1, 2], [2, 3], [3, 0]]
}

// Click (or drag a rectangle) on the page, then choose the SVG file.
import Zekra 1.0
import "../../../common"

FileCreator {
    nameFilters: [qsTr("SVG pictures") + " (*.svg)", qsTr("All files") + " (*)"]
    title: qsTr("Choose an SVG picture")
}

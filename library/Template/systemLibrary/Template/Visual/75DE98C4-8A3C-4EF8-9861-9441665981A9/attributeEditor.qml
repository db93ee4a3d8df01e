// The map chart's panel: the chart panel's table and look, and the map chart's section with
// the region map, the measures' kinds, the outlines and the names.
import Zekra 1.0
import "../../../common"

ChartAttributeEditor {
    mapChart: true
}

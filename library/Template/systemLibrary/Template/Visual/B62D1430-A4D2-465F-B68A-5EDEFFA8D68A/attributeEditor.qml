// The pie chart's panel: the shared chart panel with the pie's own settings.
import Zekra 1.0
import "../../../common"

ChartAttributeEditor {
    pieChart: true
}

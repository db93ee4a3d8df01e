// The bar chart's panel: the shared chart panel.
import Zekra 1.0
import "../../../common"

ChartAttributeEditor {}

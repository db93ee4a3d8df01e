// Press at the first point, drag, release at the second. An open line starts
// without fill.
import Zekra 1.0
import "../../../common"

TwoPointCreator {
    enableFill: false
}

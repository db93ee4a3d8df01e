// Three clicks: the start, the middle and the end point. The open figure starts
// without fill.
import Zekra 1.0
import "../../../common"

ThreePointCreator {
    enableFill: false
}

import QtQuick 2.5
import Zekra 1.0

// The crop tool of the page view. Setting isUsing installs it as the page view's current
// tool; the tools column owns the one instance.
ZTool {
    id: clipper
    name: "RectangleClipper"
}

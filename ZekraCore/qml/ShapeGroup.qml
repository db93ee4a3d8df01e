// The built-in shape-group visual: a path geometry that the library wraps into a style shape.
import QtQuick 2.5
import Zekra 1.0

ZShapePath {
    function onSetArgs(args) {
    }
}

import QtQuick 2.5
import Zekra 1.0

// The vertical scroll bar of the store: bound to a Flickable and shown while its content is
// taller than the view.
ZScrollBar {
    width: 8
}

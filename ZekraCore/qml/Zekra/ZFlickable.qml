import QtQuick 2.5

// The interface's scrolling area: a Flickable that clips its content and stops at its bounds.
Flickable {
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
}

// The transparent background: the stage shows nothing behind its symbols.
import QtQuick 2.5
import Zekra 1.0

ZBackground {
    ZAttribute {}
}

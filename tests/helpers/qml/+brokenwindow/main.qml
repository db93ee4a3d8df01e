import QtQuick 2.5
import Zekra.Missing 9.9

// A main window that cannot load: its import does not exist.
Item {
}

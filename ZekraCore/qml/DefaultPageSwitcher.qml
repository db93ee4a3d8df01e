// The built-in page switcher: the switch ends as soon as it starts, without a transition.
import QtQuick 2.5
import Zekra 1.0

ZPageSwitcher {
    onStartSwitch: finishSwitch()
}

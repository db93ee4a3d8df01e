// The base of page switchers: the player emits startSwitch() when a page is to be replaced;
// the switcher runs its transition and calls finishSwitch() when it is done, which reports
// switchFinished() back to the player.
import QtQuick 2.5

Item {
    signal startSwitch()
    signal switchFinished()

    function finishSwitch() {
        switchFinished()
    }
}

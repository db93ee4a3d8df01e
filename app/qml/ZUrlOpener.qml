import QtQuick 2.5

// Opens web addresses in the system browser for the interface: only http and https, and only
// those that the caller's check (when given) accepts. Tests put a function into "opener" to
// record the address instead of starting a browser.
QtObject {
    id: urlOpener

    // Called with the address in place of Qt.openUrlExternally when set.
    property var opener: null
    // The last address opened (empty before the first).
    property string lastOpened: ""

    // Opens url when it is an http or https address and accept(url) (when given) is true;
    // returns whether it was opened.
    function open(url, accept) {
        var text = url === undefined || url === null ? "" : String(url)
        if (!/^https?:\/\/[^\s]+$/i.test(text)) {
            console.warn("not opened, not a web address:", text)
            return false
        }
        if (accept && !accept(text)) {
            console.warn("not opened:", text)
            return false
        }
        lastOpened = text
        if (opener)
            opener(text)
        else
            Qt.openUrlExternally(text)
        return true
    }
}

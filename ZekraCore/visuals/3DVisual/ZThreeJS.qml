import QtQuick 2.0
import "three.js" as Lib

// three.js revision 71 as the property `three`. The stock build was written for a browser:
// the properties below are what it may look up of one, so that those look-ups find harmless
// stand-ins (no DOM, no network) rather than failing.
QtObject {
    id: shim

    property var three: Lib.THREE

    // Elements three.js makes for itself when the caller gave none (a canvas for a renderer
    // without one, an image for a texture loader): inert objects that report no context.
    property var document: ({
        createElement: function (tag) {
            return {
                tagName: String(tag).toUpperCase(),
                width: 0,
                height: 0,
                style: {},
                getContext: function () { return null; },
                addEventListener: function () {},
                removeEventListener: function () {}
            };
        }
    })
    property var window: ({})
    property var navigator: ({ userAgent: "Zekra" })
    property var performance: ({ now: function () { return Date.now(); } })
}

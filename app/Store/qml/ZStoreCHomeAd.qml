import QtQuick 2.5
import Zekra 1.0
import "StoreCommon.js" as StoreCommon

// The advert strip of the store's home page: five adverts, one shown at a time and changed
// every `interval` ms, wrapping to the first after the last. The arrows step through them and
// the markers below pick one; either stops the automatic change. The pictures come from the
// store server's own origin under "/other/HomeAd/"; the list of adverts and their links lives
// here. A click on the picture opens a "web" link in the browser, or shows the package of a
// "package" link; an advert without a link does nothing. A picture that does not load leaves
// the strip empty.
Item {
    id: adStrip
    objectName: "storeHomeAd"

    // Each advert: its picture under "/other/HomeAd/", and an optional link with its type.
    // The package links name packages that the demo catalogue creates first (ids 1, 2, 3).
    property var adverts: [
        { picture: "01.jpg", linkType: "package", link: 1 },
        { picture: "02.jpg", linkType: "package", link: 2 },
        { picture: "03.jpg", linkType: "web", link: "https://www.example.org/zekra/" },
        { picture: "04.jpg", linkType: "package", link: 3 },
        { picture: "05.jpg", linkType: "", link: "" }
    ]
    property int currentIndex: 0
    // Time each advert stays, in ms.
    property int interval: 6000
    // Whether the adverts change by themselves; an arrow or a marker turns it off.
    property bool autoChange: true

    // The folder of the advert pictures on the store server; empty while the server's address
    // may not be fetched from, so no picture is asked for.
    readonly property string pictureFolder: {
        var host = NetHelper.packageServiceHost()
        if (!host || StoreCommon.allowedOrigin(host) === null)
            return ""
        if (host.charAt(host.length - 1) === "/")
            host = host.substring(0, host.length - 1)
        return host + "/other/HomeAd/"
    }

    function pictureUrl(index) {
        if (pictureFolder === "" || index < 0 || index >= adverts.length)
            return ""
        return pictureFolder + adverts[index].picture
    }

    function show(index) {
        if (index < 0 || index >= adverts.length)
            return
        autoChange = false
        currentIndex = index
    }

    // Opens the link of the advert at index.
    function openLink(index) {
        var advert = adverts[index]
        if (!advert || advert.link === undefined || advert.link === "")
            return
        if (advert.linkType === "web") {
            zUrlOpener.open(String(advert.link))
        } else if (advert.linkType === "package") {
            storeUIManager.detailPackageId = advert.link
            storeUIManager.showPackageDetail = true
        }
    }

    clip: true

    Timer {
        id: changeTimer
        objectName: "adTimer"
        interval: Math.max(1, adStrip.interval)
        repeat: true
        running: adStrip.autoChange && adStrip.visible && adStrip.adverts.length > 1
        onTriggered: adStrip.currentIndex = (adStrip.currentIndex + 1) % adStrip.adverts.length
    }

    // Every picture is loaded at once, so that a change shows the next one without a wait.
    Repeater {
        model: adStrip.adverts.length
        Image {
            objectName: "adImage"
            anchors.fill: parent
            visible: index === adStrip.currentIndex && status === Image.Ready
            source: adStrip.pictureUrl(index)
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: adStrip.openLink(index)
            }
        }
    }

    Image {
        id: previousButton
        objectName: "adPrevious"
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        source: "qrc:/StoreImg/images/Store/adLeft.png"
        enabled: adStrip.currentIndex > 0
        opacity: enabled ? (previousArea.containsMouse ? 1.0 : 0.7) : 0.25
        MouseArea {
            id: previousArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: adStrip.show(adStrip.currentIndex - 1)
        }
    }

    Image {
        objectName: "adNext"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        source: "qrc:/StoreImg/images/Store/adRight.png"
        enabled: adStrip.currentIndex < adStrip.adverts.length - 1
        opacity: enabled ? (nextArea.containsMouse ? 1.0 : 0.7) : 0.25
        MouseArea {
            id: nextArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: adStrip.show(adStrip.currentIndex + 1)
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        spacing: 8
        Repeater {
            model: adStrip.adverts.length
            Rectangle {
                objectName: "adMarker"
                readonly property bool current: index === adStrip.currentIndex
                width: 30
                height: 10
                color: current ? "#FF7D01" : "#E4E0F9"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: adStrip.show(index)
                }
            }
        }
    }
}

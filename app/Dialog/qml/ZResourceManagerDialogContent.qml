import QtQuick 2.5

// The window of the resource manager: the user's packages by type and the items of the chosen
// package. Closing it unloads it through its loader.
ZFramedDialog {
    id: dialog

    // The package type section that is expanded, and the package that is shown.
    property int packageType: 0
    property var currentPackage: null

    width: 1200
    height: 760
    caption: "管理"

    acceptStep: function () {}
    cancelStep: function () { dialog.close() }

    function openWithType(type) {
        packageType = type
        open()
    }

    function openWithPackage(pack) {
        currentPackage = pack
        open()
    }

    ZDialogButtonRow {
        okLabel: ""
        cancelLabel: qsTr("close")
        onCancelClicked: dialog.cancelStep()
    }
}

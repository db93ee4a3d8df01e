import QtQuick 2.5
import Zekra 1.0

// The window of the resource manager: at the left the user's packages by type, one type
// expanded at a time; at the right the chosen package's icon, name and items. Every change
// goes to the resource library at once; closing saves the library and unloads the window
// through its loader.
ZFramedDialog {
    id: dialog

    // The package shown at the right, and the expanded section's index.
    property var currentPackage: null
    property int expandedIndex: 0
    readonly property var sectionTypes: [
        { title: "模板", type: Resource.PT_DocumentTemplate },
        { title: "背景", type: Resource.PT_Background },
        { title: "素材库", type: Resource.PT_Symbol },
        { title: "边框", type: Resource.PT_PhotoFrame },
        { title: "特效", type: Resource.PT_Effect },
        { title: "形状样式", type: Resource.PT_ShapeStyle },
        { title: "画笔形状", type: Resource.PT_BrushShape },
        // The kinds that only the user's own collecting fills: without their sections a
        // first collect, which offers to create a package here, would lead nowhere.
        { title: "画笔样式", type: Resource.PT_BrushStyle },
        { title: "专题地图", type: Resource.PT_MapChart }
    ]
    // The expanded section, set by expand(): the repeater's count changes before its
    // items exist, so a binding on it could keep null.
    property var expandedSection: null
    // The package type of the expanded section.
    readonly property int packageType: expandedSection ? expandedSection.packageType : 0
    readonly property alias iconChooser: iconChooser
    readonly property string defaultIcon: "qrc:/DefaultResourceIcon/images/DefaultResourceIcon/environment.png"

    width: 1200
    height: 760
    caption: "管理"

    acceptStep: function () {}
    cancelStep: function () { dialog.close() }

    function open() {
        grid.deselectAll()
        for (var i = 0; i < sections.count; ++i)
            sections.itemAt(i).reset()
        expand(0)
        openFramed()
    }

    function openWithPackage(pack) {
        open()
        if (!pack)
            return
        for (var i = 0; i < sections.count; ++i) {
            if (pack.isType(sections.itemAt(i).packageType)) {
                expand(i)
                sections.itemAt(i).selectPackage(pack)
                return
            }
        }
    }

    function openWithType(type) {
        open()
        for (var i = 0; i < sections.count; ++i) {
            if (sections.itemAt(i).packageType === type) {
                expand(i)
                return
            }
        }
    }

    // A name being typed is taken as if Enter had been pressed. The library is saved before
    // the window starts to hide: saving lets the status bar repaint, and a hide that ended in
    // there would unload this window in the middle of the handler that closes it.
    function close() {
        nameLabel.exitEdit()
        currentPackage = null
        Resource.save()
        closeFramed()
    }

    function expand(index) {
        expandedIndex = index
        expandedSection = sections.itemAt(index)
        currentPackage = expandedSection ? expandedSection.currentPackage : null
    }

    function iconOf(pack) {
        if (!pack || pack.icon.toString() === "")
            return defaultIcon
        var icon = pack.icon.toString()
        return /\.png$/i.test(icon) ? icon : icon + ".png"
    }

    function finishRename() {
        var pack = currentPackage
        if (!pack || !expandedSection || !expandedSection.renamePackage(pack, nameLabel.text)) {
            nameLabel.error = true
            nameLabel.enterEdit()
        }
    }

    function askThen(message, action) {
        zDialogSet.openCommonWarningDlg({ msg: message, disableCancel: false,
                                          yesButtonCallback: action })
    }

    function uninstall() {
        var pack = currentPackage
        if (!pack || !expandedSection)
            return
        var section = expandedSection
        askThen("确定要卸载吗？", function () {
            dialog.currentPackage = null
            section.removePackage(pack)
        })
    }

    function deleteSelected() {
        var guids = grid.getSelectItems()
        if (guids.length === 0)
            return
        askThen("确定要删除吗？", function () { grid.deleteItems(guids) })
    }

    function openIconChooser() {
        if (!currentPackage)
            return
        var pack = currentPackage
        iconChooser.active = true
        iconChooser.item.saveButtonCallback = function (url) {
            Resource.modifyPackageIcon(pack, url)
            packageIcon.source = ""
            packageIcon.source = Qt.binding(function () { return dialog.iconOf(dialog.currentPackage) })
        }
        iconChooser.item.openWith(pack.icon.toString() === "" ? "" : iconOf(pack))
    }

    ZResourceManagerDialogCloseButton {
        objectName: "managerCloseButton"
        x: parent.width - width - 8
        y: -dialog.titleHeight + (dialog.titleHeight - height) / 2
        onClicked: dialog.close()
    }

    Column {
        id: sectionColumn
        width: 188
        height: parent.height
        Repeater {
            id: sections
            model: dialog.sectionTypes
            ZResourceManagerPackageList {
                objectName: "packageSection"
                packageType: modelData.type
                title: modelData.title
                expend: index === dialog.expandedIndex
                listHeight: sectionColumn.height - dialog.sectionTypes.length * titleHeight
                onTitleClicked: dialog.expand(index)
                onPackageSelected: {
                    if (expend)
                        dialog.currentPackage = p
                }
                onPackageAdded: nameLabel.enterEdit()
            }
        }
    }

    Rectangle {
        id: right
        x: parent.width - 890
        width: 890
        height: parent.height
        color: "#e9e9e9"

        Rectangle {
            x: 16
            y: 16
            width: 100
            height: 100
            color: "#a9a9a9"
        }
        Rectangle {
            id: iconFrame
            objectName: "packageIconFrame"
            x: 15
            y: 15
            width: 100
            height: 100
            color: "white"
            border.color: activeFocus ? "red" : "transparent"
            activeFocusOnTab: true
            Image {
                id: packageIcon
                anchors.fill: parent
                anchors.margins: 1
                fillMode: Image.PreserveAspectFit
                visible: dialog.currentPackage !== null
                source: dialog.iconOf(dialog.currentPackage)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    iconFrame.forceActiveFocus()
                    dialog.openIconChooser()
                }
            }
            Keys.onReturnPressed: dialog.openIconChooser()
            Keys.onEnterPressed: dialog.openIconChooser()
        }

        ZResourceCategoryNameLabel {
            id: nameLabel
            objectName: "packageNameLabel"
            x: 135
            y: 20
            width: 420
            font.pixelSize: 20
            text: dialog.currentPackage ? dialog.currentPackage.name : ""
            onInputFinished: dialog.finishRename()
        }

        Row {
            x: 135
            y: 75
            spacing: 15
            ZDialogButton {
                objectName: "renameButton"
                text: "重命名"
                enabled: dialog.currentPackage !== null
                onClicked: nameLabel.enterEdit()
            }
            ZDialogButton {
                objectName: "uninstallButton"
                text: "卸载"
                enabled: dialog.currentPackage !== null
                onClicked: dialog.uninstall()
            }
        }

        ZDialogButton {
            objectName: "publishButton"
            anchors.right: parent.right
            anchors.rightMargin: 15
            y: 15
            text: "发布"
            enabled: dialog.currentPackage !== null && Explorer.isDesignMode
            onClicked: {
                var pack = dialog.currentPackage
                dialog.close()
                zMainWindow.publishPackage(pack)
            }
        }

        Rectangle {
            x: 0
            y: 130
            width: parent.width
            height: 1
            color: "#a9a9a9"
        }

        ZResourceManagerItemGridView {
            id: grid
            objectName: "itemGridView"
            x: 0
            y: 131
            width: parent.width
            height: parent.height - y - 30
            resPackage: dialog.currentPackage
            packageType: dialog.packageType
        }

        Rectangle {
            y: parent.height - 30
            width: parent.width
            height: 30
            color: "#e9e9e9"
            Row {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                ZSampleDialogButton {
                    objectName: "selectAllButton"
                    text: "全选"
                    onClicked: grid.selectAll()
                }
                ZSampleDialogButton {
                    objectName: "deselectButton"
                    text: "取消选择"
                    onClicked: grid.deselectAll()
                }
            }
            ZSampleDialogButton {
                objectName: "deleteButton"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "删除"
                onClicked: dialog.deleteSelected()
            }
        }
    }

    // A press outside the name label (beside it, or more than 40 pixels above or below its
    // bottom line) ends the edit; the press itself goes on to what lies under it.
    MouseArea {
        anchors.fill: parent
        z: 100
        enabled: nameLabel.editing
        propagateComposedEvents: true
        onPressed: {
            var p = mapToItem(nameLabel, mouse.x, mouse.y)
            if (p.x < 0 || p.x > nameLabel.width || Math.abs(p.y - nameLabel.height) > 40)
                nameLabel.exitEdit()
            mouse.accepted = false
        }
    }

    Loader {
        id: iconChooser
        active: false
        sourceComponent: Component {
            ZResourceManagerSelectIconDialog {
                onVisibleChanged: if (!visible) iconChooser.active = false
            }
        }
    }
}

import QtQuick 2.5
import Zekra 1.0

// The personal centre tab: one page at a time, chosen by storeUIManager.currentProfileTab
// ("Base" and "BaseModify" the profile, "SaveSetting" the security settings, "ModifyPassword",
// "ModifyMail", "ModifyPhone", "Credits" and "Uploads", whose pages load only while they are
// chosen; "Uploads" is the account's own uploads with their review state). The
// tab starts on "Base" each time it shows. A logout while it shows (a change that ends the
// login, or a login the server no longer knows) leaves it for the list of all packages: its
// pages have nothing to show without an account.
Item {
    id: profile

    readonly property string currentTab: storeUIManager.currentProfileTab

    implicitHeight: Math.max(500, currentPage ? currentPage.implicitHeight : 0)
    height: implicitHeight

    readonly property Item currentPage: {
        switch (currentTab) {
        case "Base":
        case "BaseModify":
            return basePage
        case "SaveSetting":
            return saveSettingPage
        case "ModifyPassword":
            return modifyPasswordPage
        case "ModifyMail":
            return modifyMailPage
        case "ModifyPhone":
            return modifyPhonePage
        case "Credits":
            return creditsLoader.item
        case "Uploads":
            return uploadsLoader.item
        }
        return null
    }

    onVisibleChanged: {
        if (visible)
            storeUIManager.currentProfileTab = "Base"
    }
    Component.onCompleted: {
        if (visible)
            storeUIManager.currentProfileTab = "Base"
    }

    Connections {
        target: User
        function onUserInfoChanged() {
            if (profile.visible && !User.logined)
                zStoreWindow.searchByCondition("")
        }
    }

    ZStoreCPBase {
        id: basePage
        objectName: "storeProfileBase"
        width: parent.width
        visible: profile.currentTab === "Base" || profile.currentTab === "BaseModify"
    }
    ZStoreCPSaveSetting {
        id: saveSettingPage
        objectName: "storeProfileSaveSetting"
        width: parent.width
        visible: profile.currentTab === "SaveSetting"
    }
    ZStoreCPModifyPassword {
        id: modifyPasswordPage
        objectName: "storeProfileModifyPassword"
        width: parent.width
        visible: profile.currentTab === "ModifyPassword"
    }
    ZStoreCPModifyMail {
        id: modifyMailPage
        objectName: "storeProfileModifyMail"
        width: parent.width
        visible: profile.currentTab === "ModifyMail"
    }
    ZStoreCPModifyPhone {
        id: modifyPhonePage
        objectName: "storeProfileModifyPhone"
        width: parent.width
        visible: profile.currentTab === "ModifyPhone"
    }
    Loader {
        id: creditsLoader
        objectName: "storeProfileCreditsLoader"
        width: parent.width
        active: profile.currentTab === "Credits"
        visible: active
        source: "qrc:/Store/qml/ZStoreCPCredits.qml"
    }
    Loader {
        id: uploadsLoader
        objectName: "storeProfileUploadsLoader"
        width: parent.width
        active: profile.currentTab === "Uploads"
        visible: active
        source: "qrc:/Store/qml/ZStoreCPUploads.qml"
    }
}

import QtQuick 2.5
import Zekra 1.0

// The dialog openers of the main window. Three loaders each hold at most one dialog: document
// dialogs, account dialogs and messages.
Item {
    id: dialogSet

    // The message dialog (a warning dialog with only the OK button).
    readonly property url messageDialogSource: "qrc:/imports/Zekra/ZWaringDialogEx.qml"

    // The loaders, for whoever needs the dialog they hold.
    readonly property alias documentLoader: documentLoader
    readonly property alias accountLoader: accountLoader
    readonly property alias messageLoader: messageLoader
    readonly property alias reviewLoader: reviewLoader

    function openPublishDialog(properties) {
        documentLoader.setSourceEx("qrc:/Store/qml/ZPublishDialog.qml", properties)
    }

    function openAboutDialog() {
        documentLoader.setSourceEx("qrc:/Dialog/qml/AboutMe.qml")
    }

    function openShortcutDialog() {
        documentLoader.setSourceEx("qrc:/Dialog/qml/ZShortCutDialog.qml")
    }

    function openSetPageSizeDialog() {
        documentLoader.setSourceEx("qrc:/Dialog/qml/ZSetPageSizeDialog.qml")
    }

    function openPreferencesDialog() {
        documentLoader.setSourceEx("qrc:/Dialog/qml/ZPreferencesDialog.qml")
    }

    function openCreateNewDocumentDialog() {
        documentLoader.setSourceEx("qrc:/Dialog/qml/ZNewDocumentDialog.qml")
    }

    // The import dialog of a vector file (url).
    function openVectorImportDialog(url) {
        documentLoader.setSourceEx("qrc:/Dialog/qml/ZVectorImportDialog.qml", { url: url })
    }

    // The options of an export to the chosen file (ZExportDialog: url, format, map, done).
    function openExportDialog(properties) {
        documentLoader.setSourceEx("qrc:/Dialog/qml/ZExportDialog.qml", properties)
    }

    function openUserFeedbackDialog() {
        accountLoader.setSourceEx("qrc:/Dialog/qml/ZFeedbackDialog.qml")
    }

    function openVersionInfoDialog() {
        accountLoader.setSourceEx("qrc:/Dialog/qml/ZVersionDialog.qml")
    }

    function openRetrievePasswordDlg() {
        accountLoader.setSourceEx("qrc:/Store/qml/ZStoreRetrievePassword.qml")
    }

    function openLoginDlg(properties) {
        accountLoader.setSourceEx("qrc:/Store/qml/ZStoreLogin.qml", properties)
    }

    // The reviewer's page, for the account the server names its reviewer.
    function openReviewPage() {
        reviewLoader.setSourceEx("qrc:/Store/qml/ZStoreReview.qml")
    }

    function openRegisterDlg(properties) {
        accountLoader.setSourceEx("qrc:/Store/qml/ZStoreRegister.qml", properties)
    }

    // The message openers set their own title (and buttons) over what the caller gave.
    function openCommonWarningDlg(properties) {
        var p = properties ? properties : {}
        p.title = "警告"
        messageLoader.setSourceEx(messageDialogSource, p)
    }

    function openCommonTipDlg(properties) {
        var p = properties ? properties : {}
        p.title = "提示"
        messageLoader.setSourceEx(messageDialogSource, p)
    }

    function openCommonOkCancelDialog(properties) {
        var p = properties ? properties : {}
        p.title = "提示"
        p.disableHelp = true
        p.disableCancel = false
        // A caller's own answer stays ("设置用户名" in place of "确定").
        if (!p.yesButtonLabel)
            p.yesButtonLabel = "确定"
        p.cancelButtonLabel = "取消"
        messageLoader.setSourceEx(messageDialogSource, p)
    }

    // A session the server no longer knows, or a refused remembered login: the login dialog
    // says so.
    Connections {
        target: User
        function onSessionExpired() {
            var shown = accountLoader.item
            if (shown && shown.visible && shown.openingTip !== undefined) {
                // The login dialog that sent the remembered login says it itself.
                shown.tipText = "登录已过期，请重新登录"
                return
            }
            dialogSet.openLoginDlg({ openingTip: "登录已过期，请重新登录" })
        }
    }

    ZLoader {
        id: documentLoader
    }

    ZLoader {
        id: accountLoader
    }

    ZLoader {
        id: messageLoader
    }

    ZLoader {
        id: reviewLoader
        objectName: "reviewLoader"
    }
}

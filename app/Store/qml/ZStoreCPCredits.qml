import QtQuick 2.14
import Zekra 1.0
import "StoreCommon.js" as StoreCommon

// The credits pages of the personal centre: a menu of eight entries at the left and the page
// of the checked entry at the right. They open on storeUIManager.creditsInitTab.
Item {
    id: credits

    implicitHeight: panel.y + panel.height + 30

    QtObject {
        id: creditsPanelManager
        objectName: "creditsPanelManager"

        readonly property var entries: ["我的积分", "充值", "提现", "充值记录", "提现记录",
                                        "收益记录", "消费记录", "支付宝绑定"]
        // The page shown.
        property string currentLeftItem: ""
        property color bgColor: "#EEEEEE"
        property color borderColor: "#CCCCCC"

        // Asks the page of entry to read its data again: sent by showPage() when that page
        // shows already (a page reads its data each time it becomes visible).
        signal pageRefresh(string entry)

        // Shows the page of entry; the page reads its data again when it showed already.
        function showPage(entry) {
            if (currentLeftItem === entry)
                pageRefresh(entry)
            else
                currentLeftItem = entry
        }

        // Opens a recharge order's payment page in the browser and the dialog that waits for
        // its payment. Only an https address, or a loopback one, of an order with a bill number
        // is opened; false otherwise.
        function openPayment(link, billNo) {
            if (billNo === undefined || billNo === null || String(billNo) === "")
                return false
            if (!zUrlOpener.open(link, function(url) { return StoreCommon.allowedOrigin(url) !== null }))
                return false
            payDialogLoader.link = String(link)
            payDialogLoader.billNo = String(billNo)
            payDialogLoader.active = true
            return true
        }
    }

    Component.onCompleted: creditsPanelManager.currentLeftItem = storeUIManager.creditsInitTab

    // The title with the page shown, the way back, and the account's balance at the right.
    Row {
        id: titleBar
        y: 18
        spacing: 10

        Text {
            id: title
            objectName: "storeCreditsTitle"
            text: "积分管理"
            color: "#333333"
            font.family: storeUIManager.basicFontFamily
            font.pixelSize: 20
        }
        ZStoreCPText {
            anchors.baseline: title.baseline
            text: "›"
            color: "#AAAAAC"
            font.pixelSize: 18
        }
        ZStoreCPText {
            objectName: "storeCreditsTab"
            anchors.baseline: title.baseline
            text: creditsPanelManager.currentLeftItem
            color: "#68686A"
            font.pixelSize: 16
        }
        Item {
            width: 14
            height: 1
        }
        ZStoreMAText {
            objectName: "storeCreditsBack"
            anchors.baseline: title.baseline
            text: "返回个人资料"
            normalColor: "#2D74C4"
            font.underline: true
            onClicked: storeUIManager.currentProfileTab = "Base"
        }
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.bottom: titleBar.bottom
        spacing: 4
        ZStoreCPText {
            text: "积分余额："
            color: "#68686A"
            font.pixelSize: 14
        }
        ZStoreCPText {
            objectName: "storeCreditsBalance"
            // On 我的积分 the figure is the page's own: "--" while the page shows it unknown.
            text: creditsPanelManager.currentLeftItem === "我的积分"
                  ? overview.figure(String(overview.allCredits)) : String(User.credits)
            color: "#a70000"
            font.pixelSize: 14
            font.bold: true
        }
    }

    Rectangle {
        id: panel
        y: titleBar.y + titleBar.height + 16
        width: parent.width
        height: Math.max(menuColumn.height + 22, 500, pages.height)
        color: "white"
        border.color: creditsPanelManager.borderColor

        Rectangle {
            id: menu
            x: 1
            y: 1
            width: 160
            height: parent.height - 2
            color: creditsPanelManager.bgColor

            // The line between the menu and the page, broken by the checked entry.
            Rectangle {
                x: parent.width - 1
                width: 1
                height: parent.height
                color: creditsPanelManager.borderColor
            }

            Column {
                id: menuColumn
                y: 10
                Repeater {
                    model: creditsPanelManager.entries
                    ZStoreCPCLeftItem {
                        objectName: "storeCreditsEntry" + index
                        width: menu.width
                        text: modelData
                        checked: creditsPanelManager.currentLeftItem === modelData
                        onClicked: creditsPanelManager.showPage(modelData)
                    }
                }
            }
        }

        Item {
            id: pages
            x: menu.width + 30
            width: parent.width - x - 30
            height: Math.max(500, currentPage ? currentPage.implicitHeight + 40 : 0)

            readonly property Item currentPage: {
                var all = [overview, recharge, withdraw, rechargeHistory, withdrawHistory,
                           revenueHistory, purchaseHistory, bindingAlipay]
                var i = creditsPanelManager.entries.indexOf(creditsPanelManager.currentLeftItem)
                return i >= 0 ? all[i] : null
            }

            ZStoreCPCOverview {
                id: overview
                objectName: "storeCreditsOverview"
                y: 20
                width: parent.width
                visible: creditsPanelManager.currentLeftItem === "我的积分"
            }
            ZStoreCPCRecharge {
                id: recharge
                objectName: "storeCreditsRecharge"
                y: 20
                width: parent.width
                visible: creditsPanelManager.currentLeftItem === "充值"
            }
            ZStoreCPCWithdraw {
                id: withdraw
                objectName: "storeCreditsWithdraw"
                y: 20
                width: parent.width
                visible: creditsPanelManager.currentLeftItem === "提现"
            }
            ZStoreCPCRechargeHistory {
                id: rechargeHistory
                objectName: "storeCreditsRechargeHistory"
                y: 20
                width: parent.width
                visible: creditsPanelManager.currentLeftItem === "充值记录"
            }
            ZStoreCPCWithdrawHistory {
                id: withdrawHistory
                objectName: "storeCreditsWithdrawHistory"
                y: 20
                width: parent.width
                visible: creditsPanelManager.currentLeftItem === "提现记录"
            }
            ZStoreCPCRevenueHistory {
                id: revenueHistory
                objectName: "storeCreditsRevenueHistory"
                y: 20
                width: parent.width
                visible: creditsPanelManager.currentLeftItem === "收益记录"
            }
            ZStoreCPCPurchaseHistory {
                id: purchaseHistory
                objectName: "storeCreditsPurchaseHistory"
                y: 20
                width: parent.width
                visible: creditsPanelManager.currentLeftItem === "消费记录"
            }
            ZStoreCPCBindingAlipay {
                id: bindingAlipay
                objectName: "storeCreditsBindingAlipay"
                y: 20
                width: parent.width
                visible: creditsPanelManager.currentLeftItem === "支付宝绑定"
            }
        }
    }

    // The payment dialog: made when a payment opens, gone again once it is hidden.
    Loader {
        id: payDialogLoader
        objectName: "storeCreditsPayDialogLoader"

        property string link: ""
        property string billNo: ""

        active: false
        source: "qrc:/Store/qml/ZStoreCPCPayDialog.qml"
        onLoaded: {
            item.link = link
            item.billNo = billNo
            item.open(null)
        }
        Connections {
            target: payDialogLoader.item
            function onVisibleChanged() {
                if (payDialogLoader.item && !payDialogLoader.item.visible)
                    payDialogLoader.active = false
            }
        }
    }
}

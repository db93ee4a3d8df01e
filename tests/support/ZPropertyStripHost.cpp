#include "ZPropertyStripHost.h"

#include "ZPageViewFixture.h"

#include "document/ZStage.h"
#include "view/ZExplorer.h"

#include <QQuickItem>
#include <QQuickView>

namespace {

const char kHost[] = R"(
import QtQuick 2.5
import Zekra 1.0
import "qrc:/Docker/qml"
Item {
    width: 1000
    height: 102
    QtObject {
        id: zMainWindow
        objectName: "zMainWindow"
        property string storeUse: ""
        function enterStoreByUse(use) { storeUse = use }
    }
    QtObject {
        id: managerDialog
        objectName: "managerDialog"
        property int openedType: -1
        function openWithType(type) { openedType = type }
    }
    QtObject {
        id: zDialogSet
        objectName: "zDialogSet"
        property int pageSizeOpened: 0
        function openSetPageSizeDialog() { ++pageSizeOpened }
    }
    ZPropertyArea {
        objectName: "strip"
        width: parent.width
    }
}
)";

} // namespace

QQuickItem *createPropertyStripHost(ZPageViewFixture &fixture)
{
    QObject *object = fixture.core().createQml(kHost);
    auto *host = qobject_cast<QQuickItem *>(object);
    if (!host) {
        delete object;
        return nullptr;
    }
    host->setParentItem(fixture.window()->contentItem());
    host->setZ(10);
    return host;
}

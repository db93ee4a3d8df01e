#include "ZPropertyStripHost.h"

#include "ZPageViewFixture.h"
#include "ZQuickItems.h"
#include "ZTestPictures.h"

#include "document/ZStage.h"
#include "editing/ZDesigner.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZPopup.h"

#include <QDebug>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// The ids are what the strip's QML resolves, so they must keep these names; the equal objectName
// values serve stub(), which cannot search by id.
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

ZPropertyStripHost::ZPropertyStripHost(ZPageViewFixture &fixture) : m_fixture(fixture) { }

ZPropertyStripHost::~ZPropertyStripHost()
{
    delete m_host;
}

bool ZPropertyStripHost::create()
{
    QObject *object = m_fixture.core().createQml(kHost);
    m_host = qobject_cast<QQuickItem *>(object);
    if (!m_host) {
        // An object that is no QQuickItem leaves m_host null and would have no owner, so it is
        // deleted here; deleting null does nothing.
        delete object;
        return false;
    }
    m_host->setParentItem(m_fixture.window()->contentItem());
    m_host->setZ(10);
    m_strip = findItem(m_host, QStringLiteral("strip"));
    if (!m_strip)
        qWarning() << "the host has no strip";
    return m_strip;
}

void ZPropertyStripHost::destroy()
{
    ZPopup::closeAllPopups();
    m_fixture.tearDownPage();
    delete m_host;
    m_host = nullptr;
    m_strip = nullptr;
}

bool ZPropertyStripHost::setUpPage()
{
    if (!m_strip || !m_fixture.setUpPage())
        return false;
    if (!QTest::qWaitFor([this] { return m_strip->isVisible(); })) {
        qWarning() << "the property strip does not show";
        return false;
    }
    stub("zMainWindow")->setProperty("storeUse", QString());
    stub("managerDialog")->setProperty("openedType", -1);
    return true;
}

void ZPropertyStripHost::tearDownPage()
{
    ZPopup::closeAllPopups();
    // The selection is dropped while the stage and its symbols still exist, before the fixture
    // closes the document.
    designer().unselectAll();
    m_fixture.tearDownPage();
}

QQuickItem *ZPropertyStripHost::child(const char *name) const
{
    return findItem(m_strip, QLatin1String(name));
}

QObject *ZPropertyStripHost::stub(const char *name) const
{
    return m_host ? m_host->findChild<QObject *>(QLatin1String(name)) : nullptr;
}

QString ZPropertyStripHost::saveScreenshotWithPopups(const QString &name)
{
    const QImage image =
        ZTestPictures::windowWithPopups(m_fixture.window(), m_fixture.grabWindow());
    return image.isNull() ? QString() : ZPageViewFixture::saveScreenshot(image, name);
}

// The services that lower rooms declare and start-up installs: while the core runs each one
// answers for the core's own objects, and after shutdown the library's and the designer's are
// removed, so no room reaches a deleted object through them.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDesignSelection.h"
#include "document/ZDocument.h"
#include "document/ZTemplateSource.h"
#include "document/ZTool.h" // ZExplorer.h holds a QPointer<ZTool>
#include "editing/ZDesigner.h"
#include "resource/ZResource.h"
#include "runtime/ZDocumentHost.h"
#include "runtime/ZFontFamilies.h"
#include "runtime/ZGrabHost.h"
#include "runtime/ZPopupHost.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ZPageViewHost.h"

class TestZCoreServices : public QObject
{
    Q_OBJECT

private slots:
    void installedWhileTheCoreRuns()
    {
        ZekraCoreFixture core;
        QVERIFY(core.start());

        QCOMPARE(ZTemplateSource::installed(), static_cast<ZTemplateSource *>(&resource()));
        QCOMPARE(ZFontFamilies::installed(), static_cast<ZFontFamilies *>(&resource()));
        QCOMPARE(ZDesignSelection::installed(), static_cast<ZDesignSelection *>(&designer()));

        QVERIFY(ZDocumentHost::installed());
        QCOMPARE(ZDocumentHost::installed()->documentObject(), static_cast<QObject *>(&document()));
        QCOMPARE(ZDocumentHost::installed()->dpi(), document().dpi());

        QVERIFY(ZPopupHost::installed());

        QVERIFY(ZGrabHost::installed());
        QCOMPARE(ZGrabHost::installed()->stageAt(-1),
                 static_cast<QQuickItem *>(document().getStageAt(-1)));
        QCOMPARE(ZGrabHost::installed()->pageView(), static_cast<QQuickItem *>(explorer()));

        QVERIFY(ZPageViewHost::installed());
        QCOMPARE(ZPageViewHost::installed()->view(), static_cast<QQuickItem *>(explorer()));
        QCOMPARE(ZPageViewHost::installed()->existingView(),
                 static_cast<QQuickItem *>(existingExplorer()));

        core.stop();
        QVERIFY(!ZTemplateSource::installed());
        QVERIFY(!ZFontFamilies::installed());
        QVERIFY(!ZDesignSelection::installed());
    }
};

ZEKRA_TEST_MAIN(TestZCoreServices)
#include "tst_zcoreservices.moc"

// The page view accessor and tool installation.
#include "ZekraTestMain.h"

#include "view/ZExplorer.h"
#include "view/ZPan.h"
#include "view/ZSelector.h"

class TestZExplorer : public QObject
{
    Q_OBJECT

private slots:
    void defaultExplorerUntilSceneMakesOne()
    {
        ZExplorer *fallback = explorer();
        QVERIFY(fallback);
        QCOMPARE(explorer(), fallback);
        QPointer<ZExplorer> guard = fallback;
        {
            ZExplorer scene;
            QCOMPARE(explorer(), &scene);
        }
        // The scene's page view is gone: the default serves again.
        QCOMPARE(explorer(), fallback);
        releaseDefaultExplorer();
        QVERIFY(!guard);
        QVERIFY(explorer());
        releaseDefaultExplorer();
    }

    void currentToolSwitchUninstallsFirst()
    {
        ZExplorer view;
        ZSelector selector;
        ZPan pan;
        QStringList order;
        connect(&selector, &ZTool::install, this, [&] { order << "install selector"; });
        connect(&selector, &ZTool::uninstall, this, [&] { order << "uninstall selector"; });
        connect(&pan, &ZTool::install, this, [&] { order << "install pan"; });
        view.setCurrentTool(&selector);
        view.setCurrentTool(&pan);
        QCOMPARE(order, QStringList({ "install selector", "uninstall selector", "install pan" }));
        QCOMPARE(view.currentTool(), &pan);
        QCOMPARE(pan.parentItem(), &view);
        pan.setParentItem(nullptr);
        selector.setParentItem(nullptr);
    }
};

ZEKRA_TEST_MAIN(TestZExplorer)
#include "tst_zexplorer.moc"

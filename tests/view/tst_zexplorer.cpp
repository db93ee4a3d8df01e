// The page view accessor, tool installation, the page shown and the cursors.
#include "ZekraTestMain.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "view/ZExplorer.h"
#include "view/ZPan.h"
#include "view/ZSelector.h"

#include <QGuiApplication>
#include <QSignalSpy>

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

    void toolChangeSignalsAndIsUsing()
    {
        ZExplorer view;
        view.setSize(QSizeF(300, 200));
        ZSelector selector;
        ZPan pan;
        QSignalSpy viewSpy(&view, &ZExplorer::currentToolChanged);
        QSignalSpy selectorSpy(&selector, &ZTool::isUsingChanged);
        QSignalSpy panSpy(&pan, &ZTool::isUsingChanged);

        selector.setIsUsing(true);
        QVERIFY(selector.isUsing());
        QCOMPARE(selector.size(), QSizeF(300, 200));
        QCOMPARE(viewSpy.count(), 1);
        QCOMPARE(selectorSpy.count(), 1);
        // Installing the current tool again changes nothing.
        view.setCurrentTool(&selector);
        QCOMPARE(viewSpy.count(), 1);

        pan.setIsUsing(true);
        QVERIFY(!selector.isUsing());
        QVERIFY(pan.isUsing());
        QCOMPARE(selectorSpy.count(), 2);
        QCOMPARE(panSpy.count(), 1);
        QCOMPARE(viewSpy.count(), 2);
        // The uninstalled tool leaves the view's items.
        QCOMPARE(selector.parentItem(), nullptr);

        // Uninstalling a tool that is not current does nothing.
        selector.setIsUsing(false);
        QCOMPARE(view.currentTool(), &pan);
        pan.setIsUsing(false);
        QCOMPARE(view.currentTool(), nullptr);
        QCOMPARE(pan.parentItem(), nullptr);
        QCOMPARE(panSpy.count(), 2);
        QCOMPARE(viewSpy.count(), 3);
    }

    void pageShownAndGivenBack()
    {
        ZExplorer view;
        ZSelector selector;
        view.setCurrentTool(&selector);
        QSignalSpy spy(&view, &ZExplorer::pageChanged);
        ZPage first;
        ZPage second;
        view.setPage(&first, true);
        QCOMPARE(view.page(), &first);
        QCOMPARE(first.parentItem(), &view);
        QCOMPARE(first.transformOrigin(), QQuickItem::TopLeft);
        // The page lies below the tool.
        QCOMPARE(view.childItems(), (QList<QQuickItem *>{ &first, &selector }));
        view.setPage(&first, true);
        QCOMPARE(spy.count(), 1);

        view.setPage(&second, false);
        QCOMPARE(first.parentItem(), nullptr);
        QCOMPARE(second.parentItem(), &view);
        // A page moved elsewhere meanwhile is left there.
        QQuickItem elsewhere;
        second.setParentItem(&elsewhere);
        view.setPage(nullptr, true);
        QCOMPARE(view.page(), nullptr);
        QCOMPARE(second.parentItem(), &elsewhere);
        QCOMPARE(spy.count(), 3);

        // A group's page goes back into its symbol.
        ZSymbol group;
        auto *groupPage = new ZPage();
        group.setVisual(groupPage, true);
        view.setPage(groupPage, true);
        QCOMPARE(groupPage->parentItem(), &view);
        view.setPage(nullptr, true);
        QCOMPARE(groupPage->parentItem(), &group);
        second.setParentItem(nullptr);
        view.setCurrentTool(nullptr);
    }

    void overrideCursorIsNeverStacked()
    {
        ZExplorer view;
        view.setCursorOverride(ZExplorer::CT_WAITING);
        view.setCursorOverride(ZExplorer::CT_WAITING);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());

        view.setCursorOverride(ZExplorer::CT_PAN);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
        view.setCursorOverride(ZExplorer::CT_SYSTEMNORMAL);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);

        // A tool's cursor removes the override first.
        view.setCursor(ZExplorer::CT_CLIPPER, true);
        QVERIFY(QGuiApplication::overrideCursor());
        view.setCursor(ZExplorer::CT_SplitVertical, 0.0);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(view.cursor().shape(), Qt::SplitVCursor);
    }
};

ZEKRA_TEST_MAIN(TestZExplorer)
#include "tst_zexplorer.moc"

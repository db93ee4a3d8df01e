// The page view without the core: the accessor, tool installation, the page shown and given
// back, the fit zoom, offsets and their limits, the view update, resizing, the mappings of
// the stage, hiding, and the cursors.
#include "ZTestCompare.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "view/ZExplorer.h"
#include "view/ZPan.h"
#include "view/ZSelector.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

using ZTestCompare::near;

// A page view of 1000 x 800 showing nothing yet.
struct View
{
    // The size is set directly, with no window, and the expected numbers of the tests below rest
    // on it. The view centre is (500, 400), and the fit zoom leaves 50 of each dimension free: a
    // page 2000 wide fits at (1000 - 50) / 2000 = 0.475.
    View() { view.setSize(QSizeF(1000, 800)); }
    // Runs before the member view is destroyed. A page declared after the View in a test is
    // already gone by then, so the view must cope with that. A page that outlives the View, as in
    // deletedWhileFlying, is given back here: it loses its parent item and returns to scale 1.
    ~View()
    {
        view.setCurrentTool(nullptr);
        view.setPage(nullptr, true);
    }
    ZExplorer view;
};

// A tool that counts what the page view does to it.
class CountingTool : public ZTool
{
public:
    // Like the other overrides, this counts and then hands on to ZTool, so the tool still behaves
    // as an ordinary one while it is watched.
    void onInstall(ZExplorer *view) override
    {
        ++installs;
        ZTool::onInstall(view);
    }
    void onUninstall(ZExplorer *view) override
    {
        ++uninstalls;
        ZTool::onUninstall(view);
    }
    void onViewPositionChanged() override
    {
        ++viewChanges;
        ZTool::onViewPositionChanged();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        ++resizes;
        ZTool::resizeEvent(event);
    }
    int installs = 0;
    int uninstalls = 0;
    int viewChanges = 0;
    int resizes = 0;
};

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows for the slot of the same name. The default page view and the override cursor belong to the
// whole application, so a test that touches them has to put them back for the tests after it.
class TestZExplorer : public QObject
{
    Q_OBJECT

private slots:
    // explorer() makes a default page view on demand and returns the same one on later calls. A
    // ZExplorer constructed elsewhere takes its place for as long as it lives.
    void defaultExplorerUntilSceneMakesOne()
    {
        ZExplorer *fallback = explorer();
        QVERIFY(fallback);
        QCOMPARE(explorer(), fallback);
        // The QPointer turns null when the object is destroyed, which proves further down that
        // releasing really deletes the default and does not merely forget it.
        QPointer<ZExplorer> guard = fallback;
        {
            // Constructing a view is enough to make it the one explorer() returns; it needs no
            // window, size or page.
            ZExplorer scene;
            QCOMPARE(explorer(), &scene);
        }
        // The scene's page view is gone: the default serves again.
        QCOMPARE(explorer(), fallback);
        releaseDefaultExplorer();
        QVERIFY(!guard);
        // After a release the next call makes a new default. It is released again so that none is
        // left over for the following tests.
        QVERIFY(explorer());
        releaseDefaultExplorer();
    }

    // The old tool has to be out before the new one comes in, so that two tools are never
    // installed at once. Signal counts could not show this, so the signals write their names into
    // one shared list.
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
        // The current tool becomes a child item of the view, which is how it comes to lie over the
        // page.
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

        // The tool is told of no view here, yet it ends up in the one above: it takes that view's
        // size, and the view reports the change.
        selector.setIsUsing(true);
        QVERIFY(selector.isUsing());
        QCOMPARE(selector.size(), QSizeF(300, 200));
        QCOMPARE(viewSpy.count(), 1);
        QCOMPARE(selectorSpy.count(), 1);
        // Installing the current tool again changes nothing.
        view.setCurrentTool(&selector);
        QCOMPARE(viewSpy.count(), 1);

        // Using one tool pushes the other out. The selector has now signalled twice, once on and
        // once off, while the view signals the switch as one change, with no step through "no
        // tool" in between.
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
        // The selector was already out, so switching it off must not remove the pan, which is
        // still in use.
        QCOMPARE(view.currentTool(), &pan);
        pan.setIsUsing(false);
        QCOMPARE(view.currentTool(), nullptr);
        QCOMPARE(pan.parentItem(), nullptr);
        QCOMPARE(panSpy.count(), 2);
        // Three changes in all: to the selector, to the pan, and to no tool.
        QCOMPARE(viewSpy.count(), 3);
    }

    void pageShownAndGivenBack()
    {
        ZExplorer view;
        ZSelector selector;
        // The tool goes in before any page, so the check of the child order below shows that a
        // page is put beneath a tool that is already there.
        view.setCurrentTool(&selector);
        QSignalSpy spy(&view, &ZExplorer::pageChanged);
        ZPage first;
        ZPage second;
        view.setPage(&first, true);
        QCOMPARE(view.page(), &first);
        QCOMPARE(first.parentItem(), &view);
        // Scaling about the top left corner leaves the page's x and y as the place of that corner
        // at whatever zoom. The mapping "offset + zoom * stage point" depends on it.
        QCOMPARE(first.transformOrigin(), QQuickItem::TopLeft);
        // The page lies below the tool.
        QCOMPARE(view.childItems(), (QList<QQuickItem *> { &first, &selector }));
        view.setPage(&first, true);
        // Showing the page that is already shown is no change and gives no second signal.
        QCOMPARE(spy.count(), 1);

        view.setPage(&second, false);
        // Replacing a page gives the old one back: it had no parent item before it was shown, so
        // it has none afterwards.
        QCOMPARE(first.parentItem(), nullptr);
        QCOMPARE(second.parentItem(), &view);
        // A page moved elsewhere meanwhile is left there.
        QQuickItem elsewhere;
        // The view must check that the page is still its own child before it resets the parent.
        // Otherwise it would pull the page out of the item that has taken it over.
        second.setParentItem(&elsewhere);
        view.setPage(nullptr, true);
        QCOMPARE(view.page(), nullptr);
        QCOMPARE(second.parentItem(), &elsewhere);
        // One signal each for the first page, the second page and no page.
        QCOMPARE(spy.count(), 3);

        // A group's page goes back into its symbol.
        ZSymbol group;
        auto *groupPage = new ZPage();
        // With the page as its visual the symbol is the page's home, and the view has to find its
        // way back to it when the page is given back.
        group.setVisual(groupPage, true);
        view.setPage(groupPage, true);
        QCOMPARE(groupPage->parentItem(), &view);
        view.setPage(nullptr, true);
        QCOMPARE(groupPage->parentItem(), &group);
        second.setParentItem(nullptr);
        view.setCurrentTool(nullptr);
    }

    // Qt keeps override cursors on a stack, and each restore takes off one entry. If the view
    // pushed a new one on every call, a single restore would leave the older one in force.
    void overrideCursorIsNeverStacked()
    {
        ZExplorer view;
        view.setCursorOverride(ZExplorer::CT_WAITING);
        view.setCursorOverride(ZExplorer::CT_WAITING);
        QVERIFY(QGuiApplication::overrideCursor());
        // CT_WAITING comes out as the plain arrow shape, so the check before this one, that an
        // override exists at all, is what tells it from no override.
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        // One restore after two identical calls must empty the stack, which shows that the second
        // call did not add an entry.
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());

        view.setCursorOverride(ZExplorer::CT_PAN);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
        // CT_SYSTEMNORMAL sets no override of its own; it takes the present one away, and the
        // view's own cursor shows again.
        view.setCursorOverride(ZExplorer::CT_SYSTEMNORMAL);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);

        // A tool's cursor removes the override first.
        view.setCursor(ZExplorer::CT_CLIPPER, true);
        QVERIFY(QGuiApplication::overrideCursor());
        // An override hides the cursors of single items, so it has to go before the split cursor
        // set on the view can be seen. This also leaves the application without an override for
        // the later tests.
        view.setCursor(ZExplorer::CT_SplitVertical, 0.0);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(view.cursor().shape(), Qt::SplitVCursor);
    }
    void toolProtocol()
    {
        View v;
        CountingTool tool;
        QSignalSpy changed(&v.view, &ZExplorer::currentToolChanged);
        QSignalSpy using_(&tool, &ZTool::isUsingChanged);
        v.view.setCurrentTool(&tool);
        QCOMPARE(tool.installs, 1);
        // Installing sets width and height in one step, so the tool sees one resize from nothing
        // to 1000 x 800 rather than two.
        QCOMPARE(tool.resizes, 1);
        QCOMPARE(tool.size(), QSizeF(1000, 800));
        QCOMPARE(tool.position(), QPointF(0, 0));
        // The z value keeps the tool above the page, whatever order the two were added in.
        QCOMPARE(tool.z(), 2.0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(using_.count(), 1);

        // The current tool again: nothing at all.
        v.view.setCurrentTool(&tool);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(tool.installs, 1);

        // The tool follows the view's size.
        v.view.setWidth(1200);
        QCOMPARE(tool.width(), 1200.0);
        // The width alone changed, and it gives exactly one more resize.
        QCOMPARE(tool.resizes, 2);

        v.view.setCurrentTool(nullptr);
        QCOMPARE(tool.uninstalls, 1);
        QCOMPARE(using_.count(), 2);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(tool.parentItem(), nullptr);
        QCOMPARE(v.view.currentTool(), nullptr);
        // With no tool left the view is not creating anything, has no creator and counts as being
        // in design mode.
        QVERIFY(!v.view.isCreating());
        QCOMPARE(v.view.creator(), nullptr);
        QVERIFY(v.view.isDesignMode());
    }

    // The fit values of the 1000 x 800 view.
    void fitZoom_data()
    {
        QTest::addColumn<QSizeF>("pageSize");
        QTest::addColumn<double>("fitX");
        QTest::addColumn<double>("fitY");
        QTest::addColumn<double>("fit");
        // Fit X is 950 / 2000 = 0.475 and fit Y is 750 / 1000 = 0.75. The smaller one is the fit
        // zoom, since the larger would push the page over the edge in the other direction.
        QTest::newRow("wide page") << QSizeF(2000, 1000) << 0.475 << 0.75 << 0.475;
        QTest::newRow("small page") << QSizeF(200, 100) << 4.75 << 7.5 << 4.75;
        // Here the height decides: 950 / 100 = 9.5 against 750 / 1500 = 0.5.
        QTest::newRow("tall page") << QSizeF(100, 1500) << 9.5 << 0.5 << 0.5;
        // Dividing by a page size of 0 gives no usable zoom, so the fit falls back to 1.
        QTest::newRow("page without extent") << QSizeF(0, 0) << 1.0 << 1.0 << 1.0;
    }

    void fitZoom()
    {
        QFETCH(QSizeF, pageSize);
        QFETCH(double, fitX);
        QFETCH(double, fitY);
        QFETCH(double, fit);
        View v;
        ZPage page;
        page.setSize(pageSize);
        v.view.setPage(&page, true);
        // The ratios come from divisions that binary fractions cannot hold exactly, so they are
        // compared within a tolerance.
        QVERIFY(near(v.view.fittnessPageZoomRatioX(), fitX, 1e-9));
        QVERIFY(near(v.view.fittnessPageZoomRatioY(), fitY, 1e-9));
        QVERIFY(near(v.view.fittnessPageZoomRatio(), fit, 1e-9));
        // The same value read by its property name, the way QML reads it.
        QVERIFY(near(v.view.property("fittnessPageZoomRatio").toDouble(), fit, 1e-9));
    }

    // A page is shown fitted and centred; noEnlarge keeps a small page at zoom 1.
    void pageShownFitted_data()
    {
        QTest::addColumn<QSizeF>("pageSize");
        QTest::addColumn<bool>("noEnlarge");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("offset");
        // At zoom 0.475 the page measures 950 x 475, so centring leaves (1000 - 950) / 2 = 25 and
        // (800 - 475) / 2 = 162.5.
        QTest::newRow("wide page, no enlarging")
            << QSizeF(2000, 1000) << true << 0.475 << QPointF(25, 162.5);
        QTest::newRow("wide page") << QSizeF(2000, 1000) << false << 0.475 << QPointF(25, 162.5);
        // The fit zoom would be 4.75, but without enlarging the page stays at 200 x 100 and is
        // centred at (400, 350).
        QTest::newRow("small page, no enlarging")
            << QSizeF(200, 100) << true << 1.0 << QPointF(400, 350);
        QTest::newRow("small page enlarged")
            << QSizeF(200, 100) << false << 4.75 << QPointF(25, 162.5);
    }

    void pageShownFitted()
    {
        QFETCH(QSizeF, pageSize);
        QFETCH(bool, noEnlarge);
        QFETCH(double, zoom);
        QFETCH(QPointF, offset);
        View v;
        ZPage page;
        page.setSize(pageSize);
        // A page left turned and moved elsewhere is shown upright.
        page.setRotation(30);
        page.setPosition(QPointF(-70, 900));
        QSignalSpy moved(&v.view, &ZExplorer::viewPositionChanged);
        v.view.setPage(&page, noEnlarge);
        // Rotation, zoom and offset all change while the page is shown, yet the view reports them
        // as one move.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(page.rotation(), 0.0);
        QVERIFY(near(v.view.pageZoomRatio(), zoom, 1e-9));
        QVERIFY(near(v.view.pageOffset(), offset, 1e-9));
        // pageWidth and pageHeight give the size on the view, with the zoom applied, not the
        // page's own size.
        QVERIFY(near(v.view.pageWidth(), pageSize.width() * zoom, 1e-9));
        QVERIFY(near(v.view.pageHeight(), pageSize.height() * zoom, 1e-9));
        // Centred: the view centre shows the page centre.
        QVERIFY(near(v.view.pageCenterOffset(),
                     QPointF(pageSize.width() / 2, pageSize.height() / 2), 1e-9));
    }

    // A page shown or fitted while the view has no room (its window without a size) is fitted
    // and centred when the view gets room; a page zoomed in between keeps its zoom.
    void pageFittedOnceTheViewHasRoom_data()
    {
        // A zoomedTo of 0 means that the row sets no zoom before the view gets its size.
        QTest::addColumn<bool>("fitted");
        QTest::addColumn<double>("zoomedTo");
        QTest::addColumn<double>("zoom");
        QTest::newRow("shown") << false << 0.0 << 0.475;
        QTest::newRow("shown and fitted") << true << 0.0 << 0.475;
        QTest::newRow("zoomed before") << true << 0.5 << 0.5;
    }

    void pageFittedOnceTheViewHasRoom()
    {
        QFETCH(bool, fitted);
        QFETCH(double, zoomedTo);
        QFETCH(double, zoom);
        View v;
        // Takes away the size given by the fixture before the page is shown, so there is nothing
        // to fit into yet.
        v.view.setSize(QSizeF(0, 0));
        ZPage page;
        page.setSize(QSizeF(2000, 1000));
        v.view.setPage(&page, true);
        if (fitted)
            v.view.fitPage(true, false);
        if (zoomedTo > 0)
            v.view.setPageZoomRatio(zoomedTo);
        v.view.setWidth(1000);
        // With a width but still no height there is no room, so the fit has to stay pending. Until
        // then the zoom rests at its lower limit of 0.01, unless the row has set one itself.
        QCOMPARE(v.view.pageZoomRatio(), zoomedTo > 0 ? zoomedTo : 0.01);
        // Now both dimensions are there and the pending fit is carried out. A zoom set in the
        // meantime has cancelled it, so 0.5 stays 0.5.
        v.view.setHeight(800);
        QVERIFY(near(v.view.pageZoomRatio(), zoom, 1e-9));
        if (zoomedTo == 0)
            QVERIFY(near(v.view.pageOffset(), QPointF(25, 162.5), 1e-9));
        // Fitted once: a later resize keeps the page centre as always.
        v.view.setPageZoomRatio(1.0);
        // A fit that was still pending would show here: at 1200 x 800 it would give 1150 / 2000 =
        // 0.575 instead of 1.
        v.view.setWidth(1200);
        QCOMPARE(v.view.pageZoomRatio(), 1.0);
    }

    void zoomIsClamped_data()
    {
        QTest::addColumn<double>("written");
        QTest::addColumn<double>("zoom");
        // The zoom is held between 0.01 and 16, and both limits themselves are allowed.
        QTest::newRow("above the top") << 20.0 << 16.0;
        QTest::newRow("the top") << 16.0 << 16.0;
        QTest::newRow("below the bottom") << 0.001 << 0.01;
        QTest::newRow("the bottom") << 0.01 << 0.01;
        QTest::newRow("negative") << -3.0 << 0.01;
        // NaN compares false with everything, so a plain comparison with the limits would let it
        // through. Infinity is not taken as the upper limit either; both end at 1.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
    }

    void zoomIsClamped()
    {
        QFETCH(double, written);
        QFETCH(double, zoom);
        View v;
        ZPage page;
        page.setSize(QSizeF(2000, 1000));
        v.view.setPage(&page, true);
        // A known zoom to start from; for the rows with NaN and infinity it is also the zoom
        // expected at the end.
        v.view.setPageZoomRatio(1.0);
        const QPointF centre = v.view.pageCenterOffset();
        // Written as the property, as QML writes it.
        QVERIFY(v.view.setProperty("pageZoomRatio", written));
        QCOMPARE(v.view.pageZoomRatio(), zoom);
        // The zoom turns about the view centre.
        QVERIFY(near(v.view.pageCenterOffset(), centre, 1e-9));
        // A zoom that is not finite would spread into the offset through the arithmetic, and the
        // page could no longer be placed.
        QVERIFY(std::isfinite(page.x()) && std::isfinite(page.y()));
    }

    // With fitting, a zoom at or below the fit zoom centres the page whatever the offset; above
    // it the offset is taken as it is.
    void pagePositionFitting_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("written");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("fit zoom") << 0.475 << QPointF(-300, 700) << QPointF(25, 162.5);
        // At 0.2 the page measures 400 x 200, so it is centred at (300, 300) and the written
        // offset is dropped.
        QTest::newRow("below the fit zoom") << 0.2 << QPointF(900, -900) << QPointF(300, 300);
        // Just above the fit zoom of 0.475, so the offset counts again, even though (-300, 700)
        // leaves most of the page outside the view.
        QTest::newRow("above the fit zoom") << 0.5 << QPointF(-300, 700) << QPointF(-300, 700);
        QTest::newRow("far above") << 3.0 << QPointF(12, -34) << QPointF(12, -34);
    }

    void pagePositionFitting()
    {
        QFETCH(double, zoom);
        QFETCH(QPointF, written);
        QFETCH(QPointF, offset);
        View v;
        ZPage page;
        page.setSize(QSizeF(2000, 1000));
        v.view.setPage(&page, true);
        // The last argument turns the fitting on. The call below repeats the same zoom and offset
        // with it off, so the difference comes from that argument alone.
        v.view.setPagePosition(zoom, written.x(), written.y(), true);
        QVERIFY(near(v.view.pageZoomRatio(), zoom, 1e-9));
        QVERIFY(near(v.view.pageOffset(), offset, 1e-9));
        // Without fitting, always as written.
        v.view.setPagePosition(zoom, written.x(), written.y(), false);
        QVERIFY(near(v.view.pageOffset(), written, 1e-9));
    }

    void offsetLimits()
    {
        View v;
        ZPage page;
        page.setSize(QSizeF(2000, 1000));
        v.view.setPage(&page, true);
        v.view.setPageZoomRatio(1.0);
        // Larger than the view: from the far edge to 0.
        QCOMPARE(v.view.minPageOffsetX(), -1000.0);
        QCOMPARE(v.view.maxPageOffsetX(), 0.0);
        QCOMPARE(v.view.minPageOffsetY(), -200.0);
        QCOMPARE(v.view.maxPageOffsetY(), 0.0);
        // Smaller: both limits centre it.
        v.view.setPageZoomRatio(0.2);
        // The page now measures 400 x 200, and (1000 - 400) / 2 and (800 - 200) / 2 both give 300.
        // With equal limits there is no room left to move it.
        QCOMPARE(v.view.minPageOffsetX(), 300.0);
        QCOMPARE(v.view.maxPageOffsetX(), 300.0);
        QCOMPARE(v.view.minPageOffsetY(), 300.0);
        QCOMPARE(v.view.maxPageOffsetY(), 300.0);
    }

    // The offset writers keep the zoom and the other coordinate; every change reaches the
    // tool.
    void offsetWritersNotifyTheTool()
    {
        View v;
        CountingTool tool;
        v.view.setCurrentTool(&tool);
        ZPage page;
        page.setSize(QSizeF(2000, 1000));
        v.view.setPage(&page, true);
        v.view.setPageZoomRatio(2.0);
        QSignalSpy toolSpy(&tool, &ZTool::viewPositionChanged);
        // Installing the tool, showing the page and zooming may already have been counted, so the
        // check below uses the difference from here.
        const int before = tool.viewChanges;
        QVERIFY(v.view.setProperty("pageOffsetX", -40.0));
        QVERIFY(v.view.setProperty("pageOffsetY", -60.0));
        QCOMPARE(v.view.pageOffset(), QPointF(-40, -60));
        QVERIFY(v.view.setProperty("pageOffset", QPointF(-5, -7)));
        QCOMPARE(v.view.pageOffset(), QPointF(-5, -7));
        QCOMPARE(v.view.pageZoomRatio(), 2.0);
        // Three writes give three calls, so writing one coordinate does not announce itself once
        // per axis.
        QCOMPARE(tool.viewChanges - before, 3);
        QCOMPARE(toolSpy.count(), 3);
        // updateView notifies the tool even though neither zoom nor offset has changed; it repeats
        // the news and moves nothing.
        v.view.updateView();
        QCOMPARE(toolSpy.count(), 4);
        QCOMPARE(v.view.pageOffset(), QPointF(-5, -7));
    }

    // Zooming about a view point keeps the stage point under it; centring on a stage point
    // puts it at the view centre.
    void zoomAboutPoints()
    {
        View v;
        ZPage page;
        page.setSize(QSizeF(2000, 1000));
        v.view.setPage(&page, true);
        v.view.setPagePosition(1.5, -120, -80, false);
        const QPointF at(317, 211);
        // The stage point under the view point is (view point - offset) / zoom, here ((317 + 120)
        // / 1.5, (211 + 80) / 1.5), about (291.33, 194).
        const QPointF under = v.view.mapToStage(at);
        v.view.zoomPageAt(4.0, at);
        QCOMPARE(v.view.pageZoomRatio(), 4.0);
        QVERIFY(near(v.view.mapToStage(at), under, 1e-9));
        // The zoom is cut to 16, and the new offset has to be worked out from 16 and not from 40,
        // or the point would slide away from under the cursor position.
        v.view.zoomPageAt(40.0, at);
        QCOMPARE(v.view.pageZoomRatio(), 16.0);
        QVERIFY(near(v.view.mapToStage(at), under, 1e-9));

        // With a point in place of two numbers, the call takes a stage point to centre on, not an
        // offset. The offset becomes 500 - 3 * 700 = -1600 and 400 - 3 * 300 = -500.
        v.view.setPagePosition(3.0, QPointF(700, 300));
        QCOMPARE(v.view.pageZoomRatio(), 3.0);
        QVERIFY(near(v.view.mapFromStage(QPointF(700, 300)), QPointF(500, 400), 1e-9));
        QVERIFY(near(v.view.pageCenterOffset(), QPointF(700, 300), 1e-9));
    }

    // Resizing the view keeps the page centre where it was relative to the view centre.
    void resizingKeepsThePageCentre()
    {
        View v;
        ZPage page;
        page.setSize(QSizeF(2000, 1000));
        v.view.setPage(&page, true);
        v.view.setPagePosition(1.0, -300, -100, false);
        v.view.setWidth(1200);
        // The view centre moved right by half of the added 200, so the offset goes from -300 to
        // -200. The height works the same way: 100 more moves the page down by 50, from -100 to
        // -50.
        QVERIFY(near(v.view.pageOffset(), QPointF(-200, -100), 1e-9));
        v.view.setHeight(900);
        QVERIFY(near(v.view.pageOffset(), QPointF(-200, -50), 1e-9));
        // Moving the view moves nothing inside it.
        v.view.setPosition(QPointF(30, 40));
        QVERIFY(near(v.view.pageOffset(), QPointF(-200, -50), 1e-9));
        QCOMPARE(v.view.pageZoomRatio(), 1.0);
    }

    void withoutPage()
    {
        View v;
        // Created before the calls that follow, to show that without a page none of them reports a
        // move.
        QSignalSpy moved(&v.view, &ZExplorer::viewPositionChanged);
        v.view.setPageZoomRatio(3.0);
        v.view.setPageOffset(QPointF(10, 10));
        v.view.zoomPageAt(2.0, QPointF(5, 5));
        v.view.setPagePosition(2.0, QPointF(5, 5));
        v.view.flyTo(nullptr, 0);
        v.view.updateView();
        QCOMPARE(moved.count(), 0);
        // The zoom written above was not kept: with no page the view answers zoom 1 and offset 0,
        // so its mappings leave points unchanged.
        QCOMPARE(v.view.pageZoomRatio(), 1.0);
        QCOMPARE(v.view.pageOffset(), QPointF(0, 0));
        QCOMPARE(v.view.pageWidth(), 0.0);
        QCOMPARE(v.view.pageHeight(), 0.0);
        QCOMPARE(v.view.minPageOffsetX(), 0.0);
        QCOMPARE(v.view.maxPageOffsetY(), 0.0);
        QCOMPARE(v.view.fittnessPageZoomRatio(), 1.0);
        // With zoom 1 and offset 0 the centre of the view maps to itself.
        QCOMPARE(v.view.pageCenterOffset(), QPointF(500, 400));
        QCOMPARE(v.view.mapToStage(QPointF(3, 4)), QPointF(3, 4));
        QCOMPARE(v.view.mapRectFromStage(QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
        // Without designer there is no design page: page mapping passes the rectangle through.
        QCOMPARE(v.view.mapRectToPage(QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
    }

    void stageMapping()
    {
        View v;
        ZPage page;
        page.setSize(QSizeF(2000, 1000));
        v.view.setPage(&page, true);
        v.view.setPagePosition(2.0, 10, 20, false);
        // View point = offset + zoom * stage point: 10 + 2 * 5 = 20 and 20 + 2 * 5 = 30. The
        // opposite direction subtracts the offset first and then divides.
        QCOMPARE(v.view.mapFromStage(QPointF(5, 5)), QPointF(20, 30));
        QCOMPARE(v.view.mapToStage(QPointF(20, 30)), QPointF(5, 5));
        // A rectangle's corner moves with the offset and the zoom, while its size takes the zoom
        // alone: 10 becomes 20.
        QCOMPARE(v.view.mapRectFromStage(QRectF(0, 0, 10, 10)), QRectF(10, 20, 20, 20));
        QCOMPARE(v.view.mapRectToStage(QRectF(10, 20, 20, 20)), QRectF(0, 0, 10, 10));
    }

    void pageFittedAside()
    {
        View v;
        ZPage shown;
        shown.setSize(QSizeF(2000, 1000));
        v.view.setPage(&shown, true);
        // Puts the shown page at a zoom and offset that fitting would not produce, so any
        // disturbance by the other page would be noticed.
        v.view.setPagePosition(2.0, -100, -100, false);
        ZPage aside;
        aside.setSize(QSizeF(200, 100));
        QSignalSpy moved(&v.view, &ZExplorer::viewPositionChanged);
        v.view.setPageFittnessPosition(&aside);
        // The fit zoom is worked out for the page passed in, 950 / 200 = 4.75, and written
        // straight to that item. It is enlarged here, and the shown page's zoom plays no part.
        QCOMPARE(aside.scale(), 4.75);
        QCOMPARE(aside.transformOrigin(), QQuickItem::TopLeft);
        // Zoomed about the view centre from scale 1 at (0, 0).
        QVERIFY(near(aside.position(), QPointF(500 - 4.75 * 500, 400 - 4.75 * 400), 1e-9));
        QCOMPARE(v.view.page(), &shown);
        QCOMPARE(v.view.pageZoomRatio(), 2.0);
        QCOMPARE(v.view.pageOffset(), QPointF(-100, -100));
        // The move is signalled even though the shown page stayed where it was. A null page is
        // ignored and adds no signal.
        QCOMPARE(moved.count(), 1);
        v.view.setPageFittnessPosition(nullptr);
        QCOMPARE(moved.count(), 1);
    }

    void hidingClearsToolAndPage()
    {
        View v;
        CountingTool tool;
        ZPage page;
        page.setSize(QSizeF(2000, 1000));
        v.view.setCurrentTool(&tool);
        v.view.setPage(&page, true);
        QSignalSpy changed(&v.view, &ZExplorer::currentToolChanged);
        QSignalSpy pageChanged(&v.view, &ZExplorer::pageChanged);
        QHideEvent event;
        // The handler is called directly, because the view is in no window whose hiding would
        // deliver the event.
        v.view.hideEvent(&event);
        QCOMPARE(tool.uninstalls, 1);
        QCOMPARE(tool.parentItem(), nullptr);
        QCOMPARE(v.view.currentTool(), nullptr);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(v.view.page(), nullptr);
        QCOMPARE(pageChanged.count(), 1);
        // The page was fitted at 0.475 while it was shown. It is handed back at scale 1, so that
        // no trace of the view's zoom goes with it.
        QCOMPARE(page.scale(), 1.0);
        QCOMPARE(page.parentItem(), nullptr);
    }

    // A view deleted mid-flight gives its page back; the flight's steps do not outlive it. A
    // flight whose page goes away does nothing more.
    void deletedWhileFlying()
    {
        // Declared outside the block below so that it outlives the view and can be examined
        // afterwards.
        ZPage page;
        page.setSize(QSizeF(300, 200));
        {
            // Made with new so that the test can choose the moment of deletion, in the middle of
            // the flight.
            auto *v = new View;
            v->view.setPage(&page, true);
            v->view.flyToItem(&page, 1000, 0.5);
            QVERIFY(v->view.isFlying());
            // Lets the flight make some steps first, so that it is really under way when the view
            // is deleted.
            QVERIFY(waitForAnimationTicks(2));
            delete v;
        }
        QCOMPARE(page.parentItem(), nullptr);
        QCOMPARE(page.scale(), 1.0);
        // A flight still running would have stepped at these ticks.
        QVERIFY(waitForAnimationTicks(3));
        QCOMPARE(page.scale(), 1.0);

        View v;
        // This time the page is the one to go, so it is made with new and deleted by the test
        // while the view lives on.
        auto *shown = new ZPage();
        shown->setSize(QSizeF(300, 200));
        v.view.setPage(shown, true);
        v.view.flyToItem(shown, 300, 0.5);
        QSignalSpy finished(&v.view, &ZExplorer::flyAnimationFinished);
        QVERIFY(waitForAnimationTicks(2));
        delete shown;
        // The flight still reports its end after the page is gone, so code waiting for that signal
        // is not left hanging.
        QVERIFY(finished.wait(2000));
        // The view has noticed the deletion by itself and holds no pointer to the page that is
        // gone.
        QCOMPARE(v.view.page(), nullptr);
    }

    void movePageProperty()
    {
        View v;
        QSignalSpy spy(&v.view, &ZExplorer::movePageChanged);
        // The first change goes through the property and the later ones through the setter; both
        // end in the same signal.
        QVERIFY(v.view.setProperty("movePage", true));
        QVERIFY(v.view.movePage());
        v.view.setMovePage(true);
        // Setting true a second time is no change, so the count stays at 1.
        QCOMPARE(spy.count(), 1);
        v.view.setMovePage(false);
        QCOMPARE(spy.count(), 2);
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so the code moc
// generates for it is included below, where the class is known.
ZEKRA_TEST_MAIN(TestZExplorer)
#include "tst_zexplorer.moc"

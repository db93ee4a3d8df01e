// The resource manager on the real core and main window, used by mouse and keyboard over
// packages written by the test library builder: its sections, renames, hiding, item deletion
// and reordering, opening on a package, uninstalling and the save on close.
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZTestPackageBuilder.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/ZResource.h"
#include "runtime/ZCompositing.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

using Library = ZTestTemplateLibrary;
using Builder = ZTestPackageBuilder;

// Packages are looked up by these fixed GUIDs because their names change during the run: rename()
// turns "Alpha" into "Gamma" and then "Delta", yet later tests still reach it through kAlpha.
const QString kAlpha = QStringLiteral("A1000000-0000-4000-8000-000000000001");
const QString kBeta = QStringLiteral("A2000000-0000-4000-8000-000000000002");
const QString kStyles = QStringLiteral("A3000000-0000-4000-8000-000000000003");
const QString kTemplates = QStringLiteral("A4000000-0000-4000-8000-000000000004");
// The order matters. The items are written in this order and itemsDeleteAndDrag() expects the
// untouched grid to show them the same way.
const QStringList kItems = { QStringLiteral("B1000000-0000-4000-8000-000000000001"),
                             QStringLiteral("B2000000-0000-4000-8000-000000000002"),
                             QStringLiteral("B3000000-0000-4000-8000-000000000003") };

} // namespace

// The tests share one core, one window and one library and run in declaration order, so what one
// changes the next one sees. hidePackage() looks for the row "Delta" that rename() leaves behind,
// and collectBrushWithoutPackage() needs a library without brush-style packages, so it must come
// before collectTypeHasSection(), which creates one. Check these links before moving, renaming or
// removing a test.
class TestZResourceManagerDialog : public QObject
{
    Q_OBJECT

private slots:
    // The order is fixed: the resource folder is taken from the started core, the packages are
    // written into it, the library is loaded again to read them, and the window is built last, on
    // the library as the tests expect it.
    void initTestCase()
    {
        initProgramResources();
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());

        const QString resources = m_core.resourceFolder();
        QVERIFY(Library::addPackage(resources, kAlpha, QStringLiteral("Alpha"),
                                    QStringLiteral("PT_Background")));
        QVERIFY(Library::addPackage(resources, kBeta, QStringLiteral("Beta"),
                                    QStringLiteral("PT_Background")));
        QVERIFY(Library::addPackage(resources, kStyles, QStringLiteral("Styles"),
                                    QStringLiteral("PT_ShapeStyle")));
        QVERIFY(Library::addPackage(resources, kTemplates, QStringLiteral("Templates"),
                                    QStringLiteral("PT_DocumentTemplate")));
        // The three items go into Alpha alone, so Beta stays an empty background package. They are
        // named "item 1" to "item 3", since i starts at 0.
        const QString backgrounds = Library::packageFolder(resources, kAlpha) + "/Background";
        for (int i = 0; i < kItems.size(); ++i) {
            QVERIFY(Builder::addFavorite(backgrounds, QStringLiteral("Background"),
                                         QStringLiteral("mine"), kItems.at(i),
                                         ZFavorite::FT_BACKGROUND, QStringLiteral("OTHER"),
                                         QStringLiteral("item %1").arg(i + 1)));
        }
        // The packages were written behind the library's back, so it is shut down and initialized
        // again on the same two folders to read them from disk.
        resource().uninitialize();
        QVERIFY(resource().initialize(QUrl::fromLocalFile(m_core.templateFolder()),
                                      QUrl::fromLocalFile(resources)));

        m_window = createMainWindow(m_core.engine());
        QVERIFY(m_window);
        QVERIFY(closeWelcomeDialog(m_window));
    }

    void cleanupTestCase()
    {
        // The window was created on the core's engine, so it has to go before the core stops.
        delete m_window;
        m_window = nullptr;
        document().close();
        m_core.stop();
    }

    // Runs after each test and each data row, also when a failed check has left the test early
    // with dialogs open. A question on top is closed before the manager below it, and the wait for
    // a null item makes the next test start with a newly loaded dialog.
    void cleanup()
    {
        if (evaluate("zDialogSet.messageLoader.item !== null").toBool())
            evaluate("zDialogSet.messageLoader.item.close()");
        if (evaluate("managerDialog.item !== null").toBool())
            evaluate("managerDialog.item.close()");
        QTRY_VERIFY(evaluate("managerDialog.item === null").toBool());
    }

    // The nine sections in their order; the first is expanded and shows no package.
    void sectionsInOrder()
    {
        QQuickWindow *manager = openManager("open()");
        QVERIFY(manager);
        // Titles and types are gathered side by side from the same sections, so a section with the
        // right title but the wrong package type fails as well.
        const QList<QQuickItem *> sections = visibleItems(manager->contentItem(), "packageSection");
        QStringList titles;
        QList<int> types;
        for (QQuickItem *section : sections) {
            titles << section->property("title").toString();
            types << section->property("packageType").toInt();
        }
        QCOMPARE(titles,
                 QStringList({ "模板", "背景", "素材库", "边框", "特效", "形状样式", "画笔形状",
                               "画笔样式", "专题地图" }));
        // The types are bit values and do not rise with the position: the seventh section, "画笔形状",
        // has 2048 and the eighth, "画笔样式", has 1024. collectTypeHasSection_data() pairs the same
        // numbers with the same titles.
        QCOMPARE(types, QList<int>({ 2, 4, 8, 128, 16, 512, 2048, 1024, 4096 }));
        QVERIFY(sections.first()->property("expend").toBool());
        QVERIFY(evaluate("managerDialog.item.currentPackage === null").toBool());
    }

    // Collecting a brush without a brush-style package offers to create one; 确定 opens the
    // manager on the brush-style section, whose add button makes the package that the
    // favourites dialog then offers.
    void collectBrushWithoutPackage()
    {
        // This is the precondition for the question below. initTestCase() writes two background
        // packages, one of shape styles and one of document templates, but none of brush styles.
        QCOMPARE(evaluate("Resource.packagesList(Resource.PT_BrushStyle).length").toInt(), 0);
        evaluate("zActions.collectDecide('setCollectBrushStyle', Resource.PT_BrushStyle)");
        QVERIFY(answerYes(QStringLiteral("未创建该类型的素材包，点击确定打开创建窗口！"),
                          QStringLiteral("提示")));
        QQuickWindow *manager = waitForManager();
        QVERIFY(manager);
        QCOMPARE(evaluate("managerDialog.item.expandedSection.title").toString(),
                 QStringLiteral("画笔样式"));
        QVERIFY(click(manager, findVisible(manager->contentItem(), "addPackageButton")));
        QTRY_COMPARE(evaluate("Resource.packagesList(Resource.PT_BrushStyle).length").toInt(), 1);
        // The list has one entry now, so its element 0 is the package just made; the add button
        // must also have made it the current one.
        QCOMPARE(evaluate("managerDialog.item.currentPackage.guid").toString(),
                 evaluate("Resource.packagesList(Resource.PT_BrushStyle)[0].guid").toString());
        QTest::keyClick(manager, Qt::Key_Escape);
        QTRY_VERIFY(evaluate("managerDialog.item === null").toBool());

        // The same call as before now takes the other path: with a package to collect into, the
        // favourites dialog opens and no question is asked.
        evaluate("zActions.collectDecide('setCollectBrushStyle', Resource.PT_BrushStyle)");
        QTRY_VERIFY(
            evaluate("favorityDialog.item !== null && favorityDialog.item.visible").toBool());
        QVERIFY(evaluate("zDialogSet.messageLoader.item === null").toBool());
        QCOMPARE(evaluate("favorityDialog.item.packages.length").toInt(), 1);
        evaluate("favorityDialog.item.close()");
        QTRY_VERIFY(evaluate("favorityDialog.item === null").toBool());
    }

    // Every kind of package that a collect entry can ask for has its section: opening on the
    // type expands it, and its add button makes a package of that type there.
    void collectTypeHasSection_data()
    {
        // The types are plain numbers because they are pasted into the expressions that the test
        // evaluates. Each row leaves its new package in the library for the tests that follow.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("shape style") << 512 << "形状样式";
        QTest::newRow("background") << 4 << "背景";
        QTest::newRow("photo frame") << 128 << "边框";
        QTest::newRow("effect") << 16 << "特效";
        QTest::newRow("symbol") << 8 << "素材库";
        QTest::newRow("document template") << 2 << "模板";
        QTest::newRow("brush shape") << 2048 << "画笔形状";
        QTest::newRow("brush style") << 1024 << "画笔样式";
        QTest::newRow("map chart") << 4096 << "专题地图";
    }

    void collectTypeHasSection()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        const QString list = QStringLiteral("Resource.packagesList(%1)").arg(type);
        // The count is compared with its value before the click, since the library is already
        // filled. For type 1024, for example, collectBrushWithoutPackage() has left one package,
        // so the click must bring the count to 2.
        const int before = evaluate(list + ".length").toInt();
        QQuickWindow *manager = openManager(QStringLiteral("openWithType(%1)").arg(type));
        QVERIFY(manager);
        QCOMPARE(evaluate("managerDialog.item.expandedSection.title").toString(), title);
        QCOMPARE(evaluate("managerDialog.item.packageType").toInt(), type);
        QVERIFY(click(manager, findVisible(manager->contentItem(), "addPackageButton")));
        QTRY_COMPARE(evaluate(list + ".length").toInt(), before + 1);
        // The type is asked of the current package, which also checks that the add button selected
        // what it made.
        QVERIFY(evaluate("managerDialog.item.currentPackage.isType(" + QString::number(type) + ")")
                    .toBool());
    }

    // A rename to another package's name stays red and editable; the old name is accepted; a
    // new name is stored in the library and the package's index.
    void rename()
    {
        QQuickWindow *manager = openManager("open()");
        QVERIFY(manager);
        // The manager opens with its first section, the templates, expanded, so the rows of the
        // background packages have to be unfolded before one can be clicked.
        QVERIFY(expandSection(manager, "背景"));
        QVERIFY(click(manager, packageRow(manager, "Alpha")));
        QCOMPARE(evaluate("managerDialog.item.currentPackage.guid").toString(), kAlpha);

        // The same label item is kept through the edits below, and its "editing" and "error"
        // properties are read anew at each step.
        QQuickItem *label = findVisible(manager->contentItem(), "packageNameLabel");
        QVERIFY(label);
        QVERIFY(click(manager, findVisible(manager->contentItem(), "renameButton")));
        QVERIFY(label->property("editing").toBool());
        // The text is typed without selecting anything first: starting a rename must leave the old
        // name selected, or the typed letters would be added to it.
        typeText(manager, QStringLiteral("Beta"));
        QTest::keyClick(manager, Qt::Key_Return);
        QVERIFY(label->property("error").toBool());
        QVERIFY(label->property("editing").toBool());
        // The refused name must not have reached the library, whatever the label shows.
        QCOMPARE(packageName(kAlpha), QStringLiteral("Alpha"));

        // The edit is still the one that was refused, so the text is selected by hand to let
        // "Alpha" replace "Beta".
        QTest::keyClick(manager, Qt::Key_A, Qt::ControlModifier);
        typeText(manager, QStringLiteral("Alpha"));
        // The error mark has to go while typing, before Return is pressed. The Return that follows
        // then shows that a package's own name does not count as taken.
        QVERIFY(!label->property("error").toBool());
        QTest::keyClick(manager, Qt::Key_Return);
        QVERIFY(!label->property("error").toBool());
        QVERIFY(!label->property("editing").toBool());

        QVERIFY(click(manager, findVisible(manager->contentItem(), "renameButton")));
        typeText(manager, QStringLiteral("Gamma"));
        QTest::keyClick(manager, Qt::Key_Return);
        QVERIFY(!label->property("editing").toBool());
        QCOMPARE(packageName(kAlpha), QStringLiteral("Gamma"));
        QVERIFY(packageRow(manager, "Gamma"));
        // The index is read from disk while the manager is still open, so a rename is written at
        // once. The deletion of an item, in contrast, reaches the files when the dialog closes.
        const QJsonObject index =
            readJson(Library::packageFolder(m_core.resourceFolder(), kAlpha) + "/index.json");
        QCOMPARE(index.value("name").toString(), QStringLiteral("Gamma"));

        // A name being typed when Escape closes the window is taken.
        QVERIFY(click(manager, findVisible(manager->contentItem(), "renameButton")));
        typeText(manager, QStringLiteral("Delta"));
        QTest::keyClick(manager, Qt::Key_Escape);
        QTRY_VERIFY(evaluate("managerDialog.item === null").toBool());
        QCOMPARE(packageName(kAlpha), QStringLiteral("Delta"));
    }

    // A click in a row's eye column hides the package; the closed eye shows again after the
    // dialog is reopened.
    void hidePackage()
    {
        QQuickWindow *manager = openManager("open()");
        QVERIFY(manager);
        QVERIFY(expandSection(manager, "背景"));
        QQuickItem *row = packageRow(manager, "Beta");
        QVERIFY(row);
        QVERIFY(evaluate("Resource.getPackageByGuid('" + kBeta + "').visible").toBool());
        // Ten pixels from the row's left edge is inside the eye column; a click further right
        // would land on another part of the row.
        QTest::mouseClick(manager, Qt::LeftButton, Qt::NoModifier,
                          row->mapToScene(QPointF(10, row->height() / 2)).toPoint());
        QVERIFY(!evaluate("Resource.getPackageByGuid('" + kBeta + "').visible").toBool());
        // The row is looked up again on each try, so the check does not depend on the list keeping
        // its row items after the change.
        QTRY_VERIFY(eyeOf(packageRow(manager, "Beta")).endsWith("hidden.png"));

        evaluate("managerDialog.item.close()");
        QTRY_VERIFY(evaluate("managerDialog.item === null").toBool());
        // Closing dropped the old dialog, so the window pointer has to be fetched again before it
        // is used.
        manager = openManager("open()");
        QVERIFY(manager);
        QVERIFY(expandSection(manager, "背景"));
        QVERIFY(eyeOf(packageRow(manager, "Beta")).endsWith("hidden.png"));
        // The other background package keeps its open eye, which shows that hiding touched Beta
        // alone. Its name here is the one rename() ended with.
        QVERIFY(eyeOf(packageRow(manager, "Delta")).endsWith("display.png"));
    }

    // With nothing selected "删除" asks nothing. Dragging one of two selected items to another
    // cell moves both in one library move, and the grid shows the library's new order.
    void itemsDeleteAndDrag()
    {
        QQuickWindow *manager =
            openManager("openWithPackage(Resource.getPackageByGuid('" + kAlpha + "'))");
        QVERIFY(manager);
        QCOMPARE(tileGuids(manager), kItems);
        QVERIFY(click(manager, findVisible(manager->contentItem(), "deleteButton")));
        // The question would be loaded at once, or by a call the click queued.
        QCoreApplication::processEvents();
        QVERIFY(evaluate("zDialogSet.messageLoader.item === null").toBool());

        // This is the library's own list behind the grid. Its signal and its items are checked
        // apart from what the grid displays.
        QObject *sub =
            evaluate("Resource.getPackageByGuid('" + kAlpha + "').singleCategory.subCategorize[0]")
                .value<QObject *>();
        QVERIFY(sub);
        // The spy starts before the selecting clicks, so the count of one checked below also means
        // that selecting items does not report a change of the list. The signals are named as
        // strings because both objects are known here as plain QObjects.
        QSignalSpy moves(sub, SIGNAL(itemsChanged()));
        QObject *grid = findVisible(manager->contentItem(), "itemGridView");
        QVERIFY(grid);
        QSignalSpy positions(grid, SIGNAL(itemPositionChanged(QVariant, int)));

        QVERIFY(click(manager, tile(manager, kItems[0])));
        QVERIFY(click(manager, tile(manager, kItems[1])));
        // Both points are taken before the press, because tiles may shift once the drag is under
        // way.
        const QPoint from = centre(tile(manager, kItems[0]));
        const QPoint to = centre(tile(manager, kItems[2]));
        // The way is cut into ten moves so that the pointer passes the drag threshold with the
        // button held, as a real drag does. At step 10 the formula gives exactly the target point,
        // where the button is then released.
        QTest::mousePress(manager, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(manager, from + (to - from) * step / 10);
        QTest::mouseRelease(manager, Qt::LeftButton, Qt::NoModifier, to);

        QCOMPARE(moves.count(), 1);
        QCOMPARE(positions.count(), 1);
        // The grid reports the rows of the dragged items, highest first, and the row they go to.
        // Traced on B1, B2, B3: taking out rows 1 and 0 leaves B3, and putting both back at row 1
        // in their old order gives B3, B1, B2.
        QCOMPARE(positions.first().at(0).toList(), QVariantList({ 1, 0 }));
        QCOMPARE(positions.first().at(1).toInt(), 1);
        const QStringList expected = { kItems[2], kItems[0], kItems[1] };
        // The library must have the new order at once, while the grid is given time to follow.
        QCOMPARE(itemGuids(sub), expected);
        QTRY_COMPARE(tileGuids(manager), expected);
    }

    // Opening on a shape-style package expands "形状样式" with it selected.
    void openWithShapeStylePackage()
    {
        QQuickWindow *manager =
            openManager("openWithPackage(Resource.getPackageByGuid('" + kStyles + "'))");
        QVERIFY(manager);
        QCOMPARE(evaluate("managerDialog.item.expandedSection.title").toString(),
                 QStringLiteral("形状样式"));
        // The dialog and its expanded section each have a current package, and the two must agree.
        QCOMPARE(evaluate("managerDialog.item.currentPackage.guid").toString(), kStyles);
        QCOMPARE(evaluate("managerDialog.item.expandedSection.currentPackage.guid").toString(),
                 kStyles);
    }

    // A confirmed delete removes the selected item; the library's files change when the
    // dialog closes, which saves it.
    void deleteItemSavedOnClose()
    {
        QQuickWindow *manager =
            openManager("openWithPackage(Resource.getPackageByGuid('" + kAlpha + "'))");
        QVERIFY(manager);
        const QString indexFile =
            Library::packageFolder(m_core.resourceFolder(), kAlpha) + "/Background/index.json";
        // readText() gives an empty string for a file it can't open, so this makes a missing index
        // fail here under its own name instead of as missing text.
        QVERIFY(QFile(indexFile).open(QIODevice::ReadOnly));
        QVERIFY(readText(indexFile).contains(kItems[1]));
        QVERIFY(click(manager, tile(manager, kItems[1])));
        QVERIFY(click(manager, findVisible(manager->contentItem(), "deleteButton")));
        QVERIFY(answerYes("确定要删除吗？"));
        QTRY_VERIFY(!tile(manager, kItems[1]));
        QCOMPARE(tileGuids(manager).size(), 2);

        QVERIFY(click(manager, findVisible(manager->contentItem(), "managerCloseButton")));
        QTRY_VERIFY(evaluate("managerDialog.item === null").toBool());
        // No retry is needed, as saving is part of closing and the dialog is already gone. The
        // line below looks for an item that stays, since an empty or lost file would also lack the
        // deleted GUID.
        QVERIFY(!readText(indexFile).contains(kItems[1]));
        QVERIFY(readText(indexFile).contains(kItems[0]));
    }

    // "卸载" asks; on yes the package's folder is gone and the section lists it no more.
    void uninstall()
    {
        const QString folder = Library::packageFolder(m_core.resourceFolder(), kTemplates);
        QVERIFY(QFileInfo(folder).isDir());
        QQuickWindow *manager = openManager("open()");
        QVERIFY(manager);
        // The templates are the first section, which is open from the start, so no section is
        // expanded here. The row is found by name because collectTypeHasSection() has added
        // another template package.
        QVERIFY(click(manager, packageRow(manager, "Templates")));
        QVERIFY(click(manager, findVisible(manager->contentItem(), "uninstallButton")));
        QVERIFY(answerYes("确定要卸载吗？"));
        QTRY_VERIFY(!QFileInfo::exists(folder));
        QTRY_VERIFY(!packageRow(manager, "Templates"));
        // The package has to be gone from three places: the disk, the section's rows and the
        // library's lookup by GUID.
        QVERIFY(evaluate("Resource.getPackageByGuid('" + kTemplates + "') === null").toBool());
    }

    // A click on the package icon opens the chooser on the system icons; a chosen system
    // icon saved with Enter becomes the package's icon.
    void chooseSystemIcon()
    {
        QQuickWindow *manager =
            openManager("openWithPackage(Resource.getPackageByGuid('" + kBeta + "'))");
        QVERIFY(manager);
        QVERIFY(click(manager, findVisible(manager->contentItem(), "packageIconFrame")));
        QQuickWindow *chooser = nullptr;
        // The condition both fetches the chooser and tests it, and it runs again on each try until
        // the loader has made the window. The extra parentheses around it keep the assignment and
        // the test together as one macro argument.
        QTRY_VERIFY((chooser = qobject_cast<QQuickWindow *>(
                         evaluate("managerDialog.item.iconChooser.item").value<QObject *>())) &&
                    chooser->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QVERIFY(waitForFadeIn(chooser));
        QVERIFY(chooser->findChild<QObject *>("systemIconButton")->property("checked").toBool());
        const QList<QQuickItem *> icons = visibleItems(chooser->contentItem(), "systemIcon");
        QCOMPARE(icons.size(), 10);
        QVERIFY(click(chooser, icons.at(3)));
        // The address is copied now because the icon items belong to the chooser, which is gone
        // after Return.
        const QString chosen = icons.at(3)->property("url").toString();
        QVERIFY(chosen.endsWith("/3d.png"));
        QCOMPARE(chooser->property("currentSelect").toString(), chosen);
        QTest::keyClick(chooser, Qt::Key_Return);
        QTRY_VERIFY(evaluate("managerDialog.item.iconChooser.item === null").toBool());
        // Two things are checked: the icon stored in the library, and the picture that the manager
        // derives from it for display.
        QVERIFY(evaluate("Resource.getPackageByGuid('" + kBeta + "').icon.toString()")
                    .toString()
                    .contains("3d"));
        QVERIFY(evaluate("managerDialog.item.iconOf(managerDialog.item.currentPackage)")
                    .toString()
                    .endsWith("3d.png"));
    }

    // The frame's shadow margin is translucent: without a compositing manager (the tests' X
    // server has none) the window shows its panel alone, so no black frame is drawn around it;
    // with one (a selection owner standing in for it) the whole window with its shadow.
    void shadowOnlyWithCompositing()
    {
        // The first half needs a display without a compositing manager; under one, the window
        // would not be cut to its panel.
        QVERIFY(!ZCompositing::active());
        QQuickWindow *manager = openManager("open()");
        QVERIFY(manager);
        // The panel starts 16 pixels in from the left and top, and the remaining 41 of the 57
        // pixels lie to the right and below. A window 857 pixels wide thus has a panel of 800,
        // from x = 16 to x = 815.
        const QRect panel(16, 16, manager->width() - 57, manager->height() - 57);
        QCOMPARE(manager->mask().boundingRect(), panel);
        QVERIFY(waitForStillWindow(manager));
        // On the screen, the margin left of the panel is what lies below, not black.
        const QImage screen = manager->screen()->grabWindow(0).toImage();
        // Eight pixels in is the middle of the 16-pixel margin, and half the height keeps clear of
        // the corners.
        const QPoint margin = manager->position() + QPoint(8, manager->height() / 2);
        // Outside the image pixelColor() returns an invalid colour, which differs from black, so
        // the next check would pass without looking at anything.
        QVERIFY(screen.rect().contains(margin));
        QVERIFY2(screen.pixelColor(margin) != QColor(Qt::black),
                 qPrintable(screen.pixelColor(margin).name()));
        // The panel's first column is the counterpart: there the window itself is on the screen,
        // drawn and not black.
        QVERIFY(screen.pixelColor(manager->position() + QPoint(16, manager->height() / 2)) !=
                QColor(Qt::black));

        // The system's Python, which has the X library of the tests' dependencies.
        QString python = QStandardPaths::findExecutable(QStringLiteral("python3"),
                                                        { QStringLiteral("/usr/bin") });
        if (python.isEmpty())
            python = QStringLiteral("python3");
        // The helper stands in for a compositing manager by owning the selection that one would
        // own, named after the screen, such as _NET_WM_CM_S0 for screen 0. Its error output goes
        // straight to the test's, so a Python error is seen and can't be taken for the line
        // awaited below.
        QProcess owner;
        owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner.start(
            python,
            { QStringLiteral("-c"),
              QStringLiteral("import sys\n"
                             "from Xlib import X, display\n"
                             "d = display.Display()\n"
                             "w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)\n"
                             "w.set_selection_owner(d.intern_atom('_NET_WM_CM_S%d' % "
                             "d.get_default_screen()), X.CurrentTime)\n"
                             "d.sync()\n"
                             "print('owned', flush=True)\n"
                             "sys.stdin.read()\n") });
        // The script prints after its sync(), so once this line arrives the X server has handled
        // the request for the selection.
        QVERIFY(owner.waitForReadyRead(10000));
        QTRY_VERIFY(ZCompositing::active());
        // The test asks for the fitting itself after each change of the compositing state. False
        // means that the window was not cut to its panel, and the empty mask below is Qt's way of
        // saying that nothing is cut off.
        QVERIFY(!evaluate("Zekra.fitWindowToPanel(managerDialog.item, managerDialog.item.panel)")
                     .toBool());
        QVERIFY(manager->mask().isEmpty());
        // The end of input lets the script's read() return. The process then exits, its X
        // connection closes and the server releases the selection, which turns compositing off
        // again.
        owner.closeWriteChannel();
        QVERIFY(owner.waitForFinished(10000));
        QTRY_VERIFY(!ZCompositing::active());
        QVERIFY(evaluate("Zekra.fitWindowToPanel(managerDialog.item, managerDialog.item.panel)")
                    .toBool());
        QCOMPARE(manager->mask().boundingRect(), panel);
    }

    // The manager with a package and its items, saved for looking at.
    void screenshot()
    {
        QQuickWindow *manager =
            openManager("openWithPackage(Resource.getPackageByGuid('" + kAlpha + "'))");
        QVERIFY(manager);
        // The first item is used because deleteItemSavedOnClose() has removed the second. The
        // click makes the picture show a selected tile.
        QVERIFY(click(manager, tile(manager, kItems[0])));
        QVERIFY(waitForStillWindow(manager));
        const QImage shot = manager->grabWindow();
        QVERIFY(!shot.isNull());
        // QImage::save() does not create folders, so the path has to exist first.
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        QVERIFY(shot.save(QStringLiteral("/tmp/shots/resource-manager.png")));
    }

private:
    // The argument is the call without its object: "open()" becomes "managerDialog.open()". The
    // result is null when the dialog does not become ready in time, so callers check it before
    // use.
    QQuickWindow *openManager(const QString &call)
    {
        evaluate("managerDialog." + call);
        return waitForManager();
    }

    // Separate from openManager() because the manager can also be opened by the program itself, as
    // the answered question in collectBrushWithoutPackage() does. It waits in stages: the item is
    // loaded and visible, the window is exposed, the fade-in is over.
    QQuickWindow *waitForManager()
    {
        if (!QTest::qWaitFor([this] {
                return evaluate("managerDialog.item !== null && managerDialog.item.visible")
                    .toBool();
            }))
            return nullptr;
        auto *window =
            qobject_cast<QQuickWindow *>(evaluate("managerDialog.item").value<QObject *>());
        // Keys reach the dialog once it has faded in.
        if (!window || !QTest::qWaitForWindowExposed(window) || !waitForFadeIn(window))
            return nullptr;
        return window;
    }

    // Clicks the title bar of the section with exactly that title and returns whether the section
    // is open afterwards. A title that isn't found gives false, as does a click that leaves the
    // section folded.
    bool expandSection(QQuickWindow *manager, const QString &title)
    {
        for (QQuickItem *section : visibleItems(manager->contentItem(), "packageSection")) {
            if (section->property("title").toString() == title) {
                QQuickItem *bar = findVisible(section, "sectionTitle");
                if (!click(manager, bar))
                    return false;
                // The sections are laid out again on the next frame.
                if (!waitForFrame(manager))
                    return false;
                return section->property("expend").toBool();
            }
        }
        return false;
    }

    static void typeText(QQuickWindow *window, const QString &text)
    {
        // Each character goes through Latin-1, and one outside it would become a null character,
        // so this suits names like "Gamma" but not the Chinese titles.
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    // Finds a row by the name it displays, among the visible rows. Null is a useful answer too:
    // uninstall() waits for it as proof that the row is gone.
    static QQuickItem *packageRow(QQuickWindow *manager, const QString &name)
    {
        for (QQuickItem *row : visibleItems(manager->contentItem(), "packageRow")) {
            QQuickItem *text = findVisible(row, "packageName");
            if (text && text->property("text").toString() == name)
                return row;
        }
        return nullptr;
    }

    static QString eyeOf(QQuickItem *row)
    {
        // A missing row or eye gives an empty string, so the caller's comparison fails instead of
        // a null pointer being used.
        QQuickItem *eye = row ? findVisible(row, "eye") : nullptr;
        return eye ? eye->property("source").toString() : QString();
    }

    // Returns null when no visible tile has the GUID, which deleteItemSavedOnClose() uses to see
    // that the item has left the grid.
    static QQuickItem *tile(QQuickWindow *manager, const QString &guid)
    {
        return findVisibleWith(manager->contentItem(), "itemTile", "guid", guid);
    }

    // GUIDs of the grid's tiles in grid order (by position).
    static QStringList tileGuids(QQuickWindow *manager)
    {
        QStringList guids;
        for (QQuickItem *item : visibleItemsByPosition(manager->contentItem(), "itemTile"))
            guids << item->property("guid").toString();
        return guids;
    }

    // The order in the library's list, as opposed to tileGuids(), which reads the order on the
    // screen. The drag test compares both with the same expected list.
    static QStringList itemGuids(QObject *sub)
    {
        QStringList guids;
        for (QObject *item : sub->property("items").value<QList<QObject *>>())
            guids << item->property("guid").toString();
        return guids;
    }

    // Asks the library and not the dialog, so it still works after the manager has closed.
    QString packageName(const QString &guid) const
    {
        return evaluate("Resource.getPackageByGuid('" + guid + "').name").toString();
    }

    // Waits for the warning with message and clicks its yes button.
    bool answerYes(const QString &message, const QString &title = QStringLiteral("警告"))
    {
        if (!QTest::qWaitFor([this] {
                return evaluate("zDialogSet.messageLoader.item !== null && "
                                "zDialogSet.messageLoader.item.visible")
                    .toBool();
            }))
            return false;
        // Both texts must match exactly before anything is clicked, so an unexpected question is
        // never confirmed. It stays open then, and cleanup() closes it.
        if (evaluate("zDialogSet.messageLoader.item.msg").toString() != message ||
            evaluate("zDialogSet.messageLoader.item.title").toString() != title)
            return false;
        auto *box = qobject_cast<QQuickWindow *>(
            evaluate("zDialogSet.messageLoader.item").value<QObject *>());
        if (!box || !QTest::qWaitForWindowExposed(box) || !waitForFrame(box))
            return false;
        return click(box, findVisible(box->contentItem(), "yesButton"));
    }

    // A missing or malformed file gives an empty object, so a lookup in it yields an empty string
    // and the caller's comparison fails.
    static QJsonObject readJson(const QString &path)
    {
        return QJsonDocument::fromJson(readText(path).toUtf8()).object();
    }

    // An unreadable file and an empty one give the same result, so a check that some text is
    // absent needs a second check that the file has content.
    static QString readText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static QPoint centre(QQuickItem *item)
    {
        // Scene coordinates are those of the item's own window, which is what the mouse functions
        // take. A null item gives the point (0, 0).
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint()
                    : QPoint();
    }

    // Runs the expression in the main window's QML context, where names such as managerDialog,
    // zDialogSet and Resource are known, even when the object asked about lives in another window.
    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }

    ZekraCoreFixture m_core;
    // Owned by the test object and deleted in cleanupTestCase().
    QQuickWindow *m_window = nullptr;
};

// The moc file is included after this line because the class with Q_OBJECT is defined in a source
// file and not in a header.
ZEKRA_TEST_MAIN(TestZResourceManagerDialog)
#include "tst_zresourcemanagerdialog.moc"

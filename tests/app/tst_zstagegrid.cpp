// The stage grid on the real main window and core: stages added, drawn on, dragged, removed
// and undone through the grid's tiles and buttons, saved and opened again; where a new stage
// and a drop land; the thumbnails that follow the history; double click, F8, the status-bar
// switch, and Page Up / Page Down.
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "ZTestTemplateLibrary.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZStageThumbnail.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWheelEvent>

class TestZStageGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void addDrawMoveRemoveUndoSaveAndReopen();
    void selectionWithTheMainStageRemovesTheOthers();
    void newStagePlace_data();
    void newStagePlace();
    void dropPlace_data();
    void dropPlace();
    void doubleClickEditsTheStage();
    void f8AndStatusSwitchToggleTheGrid();
    void pageKeys_data();
    void pageKeys();
    void onlyTilesInViewTakePictures();
    void thumbnailOutlivesItsStageAndItself();

private:
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void openGrid();
    QQuickItem *grid() const;
    QList<QQuickItem *> tiles() const;
    QQuickItem *tileOf(const ZStage *stage) const;
    ZStageThumbnail *thumbnailOf(const ZStage *stage) const;
    QQuickItem *button(const char *name) const;
    // Drags from the centre of tile from to the point of tile to at fraction x of its width;
    // moves tells whether the stages follow the pointer on the way.
    void drag(const ZStage *from, const ZStage *to, qreal x, bool moves = true);
    // Appends count stages through the core, each named by a letter from "A"; clears the
    // history.
    QList<ZStage *> addStages(int count);
    // The stages after the main stage, by name.
    QStringList stageNames() const;
    int steps() const { return history().undoStack()->count(); }

    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
    QQuickWindow *m_window = nullptr;
};

namespace {
// A red rectangle over the middle of stage.
// A red rectangle shape of the test library's template, so that it is read again when the
// document is reopened.
ZSymbol *redRectangle(const ZStage *stage)
{
    const QRectF rect(stage->width() * 0.3, stage->height() * 0.3, stage->width() * 0.4,
                      stage->height() * 0.4);
    auto *shape = qobject_cast<ZStyleShape *>(
        resource().createVisualByGuid(ZTestTemplateLibrary::rectangleShapeGuid(), QVariant()));
    if (!shape)
        return nullptr;
    shape->setPen(QPen(QBrush(Qt::NoBrush), 0));
    shape->setBrush(Qt::red);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    shape->geometry()->resetEditorRect(QRectF(QPointF(0, 0), rect.size()), false);
    symbol->setPosition(rect.topLeft());
    return symbol;
}

// Whether the middle of image is the red of redRectangle.
bool redInTheMiddle(const QImage &image)
{
    if (image.isNull())
        return false;
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    return middle.red() > 200 && middle.green() < 60 && middle.blue() < 60;
}
} // namespace

void TestZStageGrid::initTestCase()
{
    initProgramResources();
    QVERIFY(m_files.isValid());
    QVERIFY(m_core.installTestTemplates());
    QVERIFY(ZTestTemplateLibrary(m_core.templateFolder()).addShapeTemplates());
    QVERIFY(m_core.start());
    m_window = createMainWindow(m_core.engine());
    QVERIFY(m_window);
    QVERIFY(waitForStartupMask(m_window));
}

void TestZStageGrid::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    m_core.stop();
}

void TestZStageGrid::init()
{
    QVERIFY(openNewDocument());
    evaluateInWindow(m_window, QStringLiteral("uiManager.topPanelName = ''"));
    QTRY_VERIFY(explorer()->isDesignMode());
    QVERIFY(!evaluateInWindow(m_window, QStringLiteral("uiManager.stageGridViewOpen")).toBool());
}

void TestZStageGrid::cleanup()
{
    evaluateInWindow(m_window, QStringLiteral("uiManager.stageGridViewOpen = false"));
    if (!document().empty())
        designer().unselectAll();
}

void TestZStageGrid::press(int key, Qt::KeyboardModifiers modifiers)
{
    m_window->requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow *>(m_window));
    QTest::keyClick(m_window, Qt::Key(key), modifiers);
}

void TestZStageGrid::openGrid()
{
    press(Qt::Key_F8);
    QTRY_VERIFY(grid());
    QTRY_COMPARE(tiles().size(), document().stageCount() + 1);
    QVERIFY(waitForFrame(m_window));
}

QQuickItem *TestZStageGrid::grid() const
{
    return findVisible(m_window->contentItem(), QStringLiteral("stageGridView"));
}

QList<QQuickItem *> TestZStageGrid::tiles() const
{
    return visibleItemsByPosition(m_window->contentItem(), QStringLiteral("stageTile"));
}

QQuickItem *TestZStageGrid::tileOf(const ZStage *stage) const
{
    for (QQuickItem *tile : tiles()) {
        if (tile->property("stage").value<QObject *>() == stage)
            return tile;
    }
    return nullptr;
}

ZStageThumbnail *TestZStageGrid::thumbnailOf(const ZStage *stage) const
{
    QQuickItem *tile = tileOf(stage);
    return tile ? qobject_cast<ZStageThumbnail *>(findItem(tile, QStringLiteral("stageThumbnail")))
                : nullptr;
}

QQuickItem *TestZStageGrid::button(const char *name) const
{
    return findVisible(m_window->contentItem(), QString::fromLatin1(name));
}

void TestZStageGrid::drag(const ZStage *from, const ZStage *to, qreal x, bool moves)
{
    QQuickItem *source = tileOf(from);
    QQuickItem *target = tileOf(to);
    QVERIFY(source && target);
    const QPoint start = centreOf(source);
    const QPoint end =
        target->mapToScene(QPointF(target->width() * x, target->height() / 2)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(m_window, start + QPoint(10, 10));
    QTest::mouseMove(m_window, (start + end) / 2);
    QTest::mouseMove(m_window, end);
    QCOMPARE(!!findVisible(m_window->contentItem(), QStringLiteral("stageDragProxy")), moves);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, end);
}

QList<ZStage *> TestZStageGrid::addStages(int count)
{
    QList<ZStage *> added;
    for (int i = 0; i < count; ++i) {
        auto *stage = new ZStage();
        stage->setName(QString(QChar('A' + i)));
        document().appendStage(stage);
        added << stage;
    }
    history().undoStack()->clear();
    return added;
}

QStringList TestZStageGrid::stageNames() const
{
    QStringList names;
    for (int i = 0; i < document().stageCount(); ++i)
        names << document().getStageAt(i)->name();
    return names;
}

// The user's path: two stages added with the button, the second drawn on, dragged before the
// first and the first removed, each step undone in turn, then the document saved and opened
// again. The main stage stays first throughout, and the drawn stage's thumbnail shows the
// drawing before any save and loses it with the undo.
void TestZStageGrid::addDrawMoveRemoveUndoSaveAndReopen()
{
    ZStage *main = document().mainStage();
    openGrid();
    QVERIFY(!explorer()->isVisible());
    QVERIFY(!evaluateInWindow(m_window, QStringLiteral("explorerRef.visible")).toBool());
    QCOMPARE(designer().stageSelectionObj(), QList<QObject *>({ main }));
    QVERIFY(!button("removeStageButton")->isEnabled());

    clickItem(button("newStageButton"));
    QTRY_COMPARE(document().stageCount(), 1);
    ZStage *first = document().getStageAt(0);
    first->setName(QStringLiteral("First"));
    clickItem(button("newStageButton"));
    QTRY_COMPARE(document().stageCount(), 2);
    ZStage *second = document().getStageAt(1);
    second->setName(QStringLiteral("Second"));
    QCOMPARE(steps(), 2);
    QTRY_COMPARE(tiles().size(), 3);
    QCOMPARE(tiles().first()->property("stage").value<QObject *>(), main);
    QCOMPARE(designer().stageSelectionObj(), QList<QObject *>({ second }));
    QVERIFY(second->background());

    history().addSymbol(second, redRectangle(second));
    QCOMPARE(second->symbolChildren().size(), 1);
    // The thumbnail follows the drawing before any save; the other stage stays blank there.
    QTRY_VERIFY(thumbnailOf(second) && redInTheMiddle(thumbnailOf(second)->image()));
    QTRY_VERIFY(thumbnailOf(first) && thumbnailOf(first)->hasImage());
    QVERIFY(!redInTheMiddle(thumbnailOf(first)->image()));

    drag(second, first, 0.25);
    QTRY_COMPARE(stageNames(), QStringList({ "Second", "First" }));
    QTRY_COMPARE(tiles().first()->property("stage").value<QObject *>(), main);
    // The grid lays its tiles out again on a later frame: the click below needs First's tile
    // at its new place.
    QTRY_COMPARE(tiles().last()->property("stage").value<QObject *>(),
                 static_cast<QObject *>(first));

    // The grid rebuilds its tiles after the drop, and a new tile takes its place in the grid
    // at the next polish, which comes with the window's next frame: the click waits for that
    // frame. Under a full parallel test run the first click after the drop was seen not to
    // select, so the click is repeated until it selects, for as long as a loaded machine needs.
    QVERIFY(waitForFrame(m_window));
    QTRY_VERIFY_WITH_TIMEOUT(
        (clickItem(tileOf(first)), designer().stageSelectionObj() == QList<QObject *>({ first })),
        kWaitTimeout);
    clickItem(button("removeStageButton"));
    QTRY_COMPARE(stageNames(), QStringList({ "Second" }));
    QTRY_COMPARE(tiles().size(), 2);

    history().undo();
    QTRY_COMPARE(stageNames(), QStringList({ "Second", "First" }));
    history().undo();
    QTRY_COMPARE(stageNames(), QStringList({ "First", "Second" }));
    history().undo();
    QCOMPARE(stageNames(), QStringList({ "First", "Second" }));
    QVERIFY(second->symbolChildren().isEmpty());
    QTRY_VERIFY(thumbnailOf(second) && thumbnailOf(second)->hasImage() &&
                !redInTheMiddle(thumbnailOf(second)->image()));
    // The two stages added are still steps to undo: the history keeps 100.
    QCOMPARE(history().undoStack()->index(), 2);
    history().redo();
    history().redo();
    QTRY_COMPARE(stageNames(), QStringList({ "Second", "First" }));
    QTRY_VERIFY(redInTheMiddle(thumbnailOf(second)->image()));

    const QString path = QDir(m_files.path()).filePath(QStringLiteral("stages.zis"));
    QVERIFY(document().save(QUrl::fromLocalFile(path), false));
    document().close();
    QTRY_VERIFY(document().empty());
    QTRY_VERIFY(!grid());
    QVERIFY(document().open(QUrl::fromLocalFile(path)));
    QTRY_VERIFY(!document().empty());
    QCOMPARE(stageNames(), QStringList({ "Second", "First" }));
    QCOMPARE(document().getStageAt(0)->symbolChildren().size(), 1);
    QCOMPARE(document().getStageAt(1)->symbolChildren().size(), 0);
    QCOMPARE(document().mainStage()->symbolChildren().size(), 0);
}

// A selection that holds the main stage and others removes the others, in one step; with only
// the main stage left selected, removing is off.
void TestZStageGrid::selectionWithTheMainStageRemovesTheOthers()
{
    const QList<ZStage *> stages = addStages(2);
    openGrid();
    ZStage *main = document().mainStage();
    clickItem(tileOf(main));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, centreOf(tileOf(stages[0])));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, centreOf(tileOf(stages[1])));
    QTRY_COMPARE(designer().stageSelectionObj().size(), 2);
    QVERIFY(button("removeStageButton")->isEnabled());
    clickItem(button("removeStageButton"));
    QTRY_COMPARE(document().stageCount(), 0);
    QCOMPARE(document().mainStage(), main);
    QCOMPARE(steps(), 1);
    QTRY_COMPARE(tiles().size(), 1);

    clickItem(tileOf(main));
    QTRY_COMPARE(designer().stageSelectionObj(), QList<QObject *>({ main }));
    QVERIFY(!button("removeStageButton")->isEnabled());
    // Ctrl+click on the only selected tile empties the selection: nothing to remove either.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, centreOf(tileOf(main)));
    QTRY_VERIFY(designer().stageSelectionObj().isEmpty());
    QVERIFY(!button("removeStageButton")->isEnabled());
}

void TestZStageGrid::newStagePlace_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("place");
    // Of the stages A, B, C ("main" is the main stage).
    QTest::newRow("main stage: first") << QStringList { "main" } << 0;
    QTest::newRow("A: after A") << QStringList { "A" } << 1;
    QTest::newRow("C: last") << QStringList { "C" } << 3;
    QTest::newRow("C and A: after the last selected") << QStringList { "C", "A" } << 3;
    QTest::newRow("none: after the stage being edited (B)") << QStringList() << 2;
}

// "新建页面" inserts one stage with the default background after the selected ones, as one
// step, and selects it.
void TestZStageGrid::newStagePlace()
{
    QFETCH(QStringList, selected);
    QFETCH(int, place);
    const QList<ZStage *> stages = addStages(3);
    designer().setCurrentStage(stages[1]);
    openGrid();
    designer().unselectAll();
    QList<QObject *> chosen;
    for (const QString &name : selected)
        chosen << (name == QLatin1String("main") ? document().mainStage()
                                                 : stages[name.at(0).unicode() - 'A']);
    if (!chosen.isEmpty())
        designer().select(chosen, true);

    clickItem(button("newStageButton"));
    QTRY_COMPARE(document().stageCount(), 4);
    QCOMPARE(steps(), 1);
    ZStage *added = document().getStageAt(place);
    QVERIFY(!stages.contains(added));
    QVERIFY(added->background());
    QCOMPARE(designer().stageSelectionObj(), QList<QObject *>({ added }));
    QTRY_COMPARE(tiles().size(), 5);
    QCOMPARE(tiles().at(place + 1)->property("stage").value<QObject *>(), added);
}

void TestZStageGrid::dropPlace_data()
{
    QTest::addColumn<QStringList>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<qreal>("x");
    QTest::addColumn<QStringList>("order");
    // Of the stages A, B, C; the first dragged stage is where the drag begins; x is where on
    // the target tile the drop falls, as a fraction of its width.
    QTest::newRow("C on A's left half")
        << QStringList { "C" } << "A" << 0.25 << QStringList { "C", "A", "B" };
    QTest::newRow("C on A's right half")
        << QStringList { "C" } << "A" << 0.75 << QStringList { "A", "C", "B" };
    QTest::newRow("A on C's left half")
        << QStringList { "A" } << "C" << 0.25 << QStringList { "B", "A", "C" };
    QTest::newRow("A on C's right half")
        << QStringList { "A" } << "C" << 0.75 << QStringList { "B", "C", "A" };
    QTest::newRow("B on the main stage: first after it")
        << QStringList { "B" } << "main" << 0.75 << QStringList { "B", "A", "C" };
    QTest::newRow("A on its own right half: no change")
        << QStringList { "A" } << "A" << 0.75 << QStringList { "A", "B", "C" };
    QTest::newRow("C and A on B's left half")
        << QStringList { "C", "A" } << "B" << 0.25 << QStringList { "A", "C", "B" };
    QTest::newRow("A and C on A's left half: kept in order first")
        << QStringList { "A", "C" } << "A" << 0.25 << QStringList { "A", "C", "B" };
}

// Dragged stages land before or after the target by the half they are dropped on, as a
// block in their order, in one step; the main stage stays first.
void TestZStageGrid::dropPlace()
{
    QFETCH(QStringList, dragged);
    QFETCH(QString, target);
    QFETCH(qreal, x);
    QFETCH(QStringList, order);
    const QList<ZStage *> stages = addStages(3);
    openGrid();
    const auto stageNamed = [&](const QString &name) {
        return name == QLatin1String("main") ? document().mainStage()
                                             : stages[name.at(0).unicode() - 'A'];
    };
    clickItem(tileOf(stageNamed(dragged.first())));
    for (int i = 1; i < dragged.size(); ++i)
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier,
                          centreOf(tileOf(stageNamed(dragged.at(i)))));
    QTRY_COMPARE(designer().stageSelectionObj().size(), dragged.size());

    drag(stageNamed(dragged.first()), stageNamed(target), x);
    QTRY_COMPARE(stageNames(), order);
    QCOMPARE(steps(), order == QStringList({ "A", "B", "C" }) ? 0 : 1);
    QTRY_COMPARE(tiles().first()->property("stage").value<QObject *>(), document().mainStage());
    QVERIFY(!findVisible(m_window->contentItem(), QStringLiteral("stageDragProxy")));
}

// A double click edits the stage in the page view and closes the grid; the stage selection
// goes with it. The main stage cannot be dragged.
void TestZStageGrid::doubleClickEditsTheStage()
{
    const QList<ZStage *> stages = addStages(2);
    openGrid();
    ZStage *main = document().mainStage();
    drag(main, stages[1], 0.75, false);
    QCOMPARE(stageNames(), QStringList({ "A", "B" }));
    QCOMPARE(steps(), 0);

    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(tileOf(stages[1])));
    QTRY_VERIFY(!grid());
    QCOMPARE(designer().currentStage(), stages[1]);
    QVERIFY(explorer()->isVisible());
    QVERIFY(designer().stageSelectionObj().isEmpty());
}

// F8 and the status-bar switch open and close the grid; the action's check and the switch's
// icon follow it.
void TestZStageGrid::f8AndStatusSwitchToggleTheGrid()
{
    QQuickItem *gridSwitch =
        findVisible(m_window->contentItem(), QStringLiteral("stageGridSwitch"));
    QVERIFY(gridSwitch);
    const QString closedIcon = gridSwitch->property("icon").toString();
    openGrid();
    QVERIFY(evaluateInWindow(m_window, QStringLiteral("zActions.stageGridViewAction.checked"))
                .toBool());
    QVERIFY(gridSwitch->property("icon").toString().endsWith(QLatin1String("/2stageGrid")));
    press(Qt::Key_F8);
    QTRY_VERIFY(!grid());
    QVERIFY(explorer()->isVisible());
    QVERIFY(!evaluateInWindow(m_window, QStringLiteral("zActions.stageGridViewAction.checked"))
                 .toBool());

    clickItem(gridSwitch);
    QTRY_VERIFY(grid());
    QVERIFY(!explorer()->isVisible());
    QVERIFY(evaluateInWindow(m_window, QStringLiteral("zActions.stageGridViewAction.checked"))
                .toBool());
    clickItem(gridSwitch);
    QTRY_VERIFY(!grid());
    QCOMPARE(gridSwitch->property("icon").toString(), closedIcon);
}

void TestZStageGrid::pageKeys_data()
{
    QTest::addColumn<int>("from"); // -1 the main stage, else the place among A and B
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    QTest::newRow("Page Up on the main stage: stays") << -1 << int(Qt::Key_PageUp) << 0 << -1;
    QTest::newRow("Page Down on the main stage: A") << -1 << int(Qt::Key_PageDown) << 0 << 0;
    QTest::newRow("Page Up on A: main stage") << 0 << int(Qt::Key_PageUp) << 0 << -1;
    QTest::newRow("Page Down on A: B") << 0 << int(Qt::Key_PageDown) << 0 << 1;
    QTest::newRow("Page Up on B: A") << 1 << int(Qt::Key_PageUp) << 0 << 0;
    QTest::newRow("Page Down on B: stays") << 1 << int(Qt::Key_PageDown) << 0 << 1;
    QTest::newRow("Ctrl+Page Down on A: stays")
        << 0 << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Ctrl+Shift+Page Up on B: stays")
        << 1 << int(Qt::Key_PageUp) << int(Qt::ControlModifier | Qt::ShiftModifier) << 1;
}

// Page Up and Page Down step through the main stage and the stages without wrapping; the
// order keys with Ctrl leave the stage alone.
void TestZStageGrid::pageKeys()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    addStages(2);
    designer().setCurrentStage(document().getStageAt(from));
    QCOMPARE(designer().currentStage(), document().getStageAt(from));
    press(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(designer().currentStage(), document().getStageAt(to));
    QCOMPARE(steps(), 0);
}

// With more stages than the grid shows at once, the tiles out of view take no picture until
// they are scrolled into view.
void TestZStageGrid::onlyTilesInViewTakePictures()
{
    const QList<ZStage *> stages = addStages(20);
    openGrid();
    QQuickItem *scroller =
        findVisible(m_window->contentItem(), QStringLiteral("stageGridScroller"));
    QVERIFY(scroller);
    QVERIFY(scroller->property("contentHeight").toDouble() > scroller->height());
    ZStageThumbnail *first = thumbnailOf(stages.first());
    ZStageThumbnail *last = thumbnailOf(stages.last());
    QVERIFY(first && last);
    QTRY_VERIFY(first->hasImage());
    QVERIFY(!last->isVisible());
    // The wait proves that a thumbnail scrolled out of sight takes no picture: the visible one
    // took its picture already, a hidden one would within 200 ms, and nothing marks a picture
    // that is not taken.
    QTest::qWait(200);
    QCOMPARE(last->grabCount(), 0);

    // The wheel over the tiles scrolls them.
    const QPointF at = scroller->mapToScene(QPointF(scroller->width() / 2, scroller->height() / 2));
    for (int i = 0; i < 20 && !last->isVisible(); ++i) {
        QWheelEvent wheel(at, m_window->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &wheel);
    }
    QTRY_VERIFY(last->isVisible());
    QTRY_VERIFY(last->hasImage());
}

// A thumbnail whose stage goes during a grab turns blank, and one that goes itself during a
// grab is never called back (a fault here shows under the address sanitizer). The stages are
// in no document, so each grab holds its stage off screen until it answers.
void TestZStageGrid::thumbnailOutlivesItsStageAndItself()
{
    auto *stage = new ZStage();
    stage->setSize(QSizeF(400, 300));
    ZStageThumbnail thumbnail(m_window->contentItem());
    thumbnail.setSize(QSizeF(80, 60));
    thumbnail.setStage(stage);
    QTRY_VERIFY(thumbnail.hasImage());
    QCOMPARE(thumbnail.image().size(), QSize(80, 60));
    QVERIFY(!stage->parentItem());

    const int answered = thumbnail.grabCount();
    thumbnail.refresh();
    QTRY_VERIFY(stage->parentItem()); // held off screen for the grab
    delete stage;
    QTRY_COMPARE(thumbnail.grabCount(), answered + 1);
    QVERIFY(!thumbnail.stage());
    QVERIFY(!thumbnail.hasImage());

    auto *other = new ZStage();
    other->setSize(QSizeF(400, 300));
    auto *gone = new ZStageThumbnail(m_window->contentItem());
    gone->setSize(QSizeF(80, 60));
    gone->setStage(other);
    QTRY_VERIFY(other->parentItem());
    delete gone;
    // The grab answers to nobody and puts the stage back.
    QTRY_VERIFY(!other->parentItem());
    delete other;
}

ZEKRA_TEST_MAIN(TestZStageGrid)
#include "tst_zstagegrid.moc"

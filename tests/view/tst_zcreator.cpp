// Creators on the page view, driven through the window: a creator template of the test library
// draws an orange box from press to release; the designer turns its steps into one undoable
// symbol. Also the creator's own state: selection on install, the element being created, the
// option and its signal, and who receives a right press.
#include "ZPageViewFixture.h"
#include "ZTestShell.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZCreatorOption.h"
#include "view/ZExplorer.h"
#include "view/ZPan.h"

#include <QPointer>
#include <QQuickView>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

class TestZCreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(ZTestTemplateLibrary(m_fixture.core().templateFolder()).addCreatorTemplates());
        QVERIFY(m_fixture.start());
        m_view = m_fixture.explorer();
        m_window = m_fixture.window();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        m_creator = resource().queryTemplateCreator(ZTestTemplateLibrary::drawnBoxGuid());
        QVERIFY(m_creator);
        m_creator->setProperty("repeat", false);
        m_creator->setProperty("rightPresses", 0);
    }

    void cleanup() { m_fixture.tearDownPage(); }

    // The library hands out the template's creator with its GUID.
    void libraryHandsOutTheCreator()
    {
        QCOMPARE(m_creator->guidTemplate(), ZTestTemplateLibrary::drawnBoxGuid());
        QVERIFY(m_creator->isCreatorTool());
        QVERIFY(m_creator->useRightButton());
    }

    // One drag draws one new symbol: selected alone with the selector current, and one undo
    // step takes it away again (redo brings it back).
    void dragDrawsOneUndoableSymbol()
    {
        const QList<ZSymbol *> before = m_fixture.symbols();
        const int steps = history().undoStack()->index();
        const QImage empty = m_fixture.grabWindow();
        m_view->setCurrentTool(m_creator);
        QCOMPARE(m_view->creator(), m_creator.data());

        drag(QPoint(150, 150), QPoint(250, 230));

        const QList<ZSymbol *> after = m_fixture.symbols();
        QCOMPARE(after.size(), before.size() + 1);
        ZSymbol *drawn = newSymbolIn(after, before);
        QVERIFY(drawn);
        QCOMPARE(m_view->currentTool(), &selector());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ drawn }));
        QCOMPARE(history().undoStack()->index(), steps + 1);
        // Drawn from stage (50, 50) to (150, 130): the box shows where the pointer went.
        QCOMPARE(drawn->mapRectToItem(m_fixture.stage(), drawn->editorRectOnSelf()),
                 QRectF(50, 50, 100, 80));
        m_fixture.saveScreenshot(QStringLiteral("tst_zcreator-drawn-box"));
        const QImage frame = m_fixture.grabWindow();
        QVERIFY(frame.pixelColor(200, 190) != empty.pixelColor(200, 190));
        QCOMPARE(frame.pixelColor(120, 190), empty.pixelColor(120, 190));

        QPointer<ZSymbol> watched = drawn;
        history().undo();
        QCOMPARE(m_fixture.symbols().size(), before.size());
        QVERIFY(!m_fixture.symbols().contains(watched.data()));
        history().redo();
        QCOMPARE(m_fixture.symbols().size(), before.size() + 1);
    }

    // Installing clears the selection; the element being created is known from the first
    // step until the creator is uninstalled.
    void installClearsSelectionUninstallForgetsEditable()
    {
        designer().select(m_fixture.symbol(QStringLiteral("Red")), true);
        QVERIFY(!designer().symbolSelection().isEmpty());
        m_view->setCurrentTool(m_creator);
        QVERIFY(designer().symbolSelection().isEmpty());
        QVERIFY(!m_creator->editable());

        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
        QTest::mouseMove(m_window, QPoint(200, 190));
        QVERIFY(m_creator->editable());
        m_view->setCurrentTool(&selector());
        QVERIFY(!m_creator->editable());
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 190));
        // The unfinished symbol was dropped, nothing was added.
        QCOMPARE(m_fixture.symbols().size(), 3);
    }

    // While a creator is installed the history neither undoes nor redoes.
    void undoAndRedoRefusedWhileInstalled()
    {
        ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
        history().modifySymbolsPosition({ red }, { QPointF(10, 20) });
        QCOMPARE(red->position(), QPointF(10, 20));

        m_view->setCurrentTool(m_creator);
        history().undo();
        QCOMPARE(red->position(), QPointF(10, 20));
        m_view->setCurrentTool(&selector());
        history().undo();
        QCOMPARE(red->position(), QPointF(100, 100));

        m_view->setCurrentTool(m_creator);
        history().redo();
        QCOMPARE(red->position(), QPointF(100, 100));
        m_view->setCurrentTool(&selector());
        history().redo();
        QCOMPARE(red->position(), QPointF(10, 20));
    }

    // {"repeatTool": true} leaves the creator installed, so the next drag draws the next box.
    void repeatToolKeepsTheCreator()
    {
        m_creator->setProperty("repeat", true);
        m_view->setCurrentTool(m_creator);
        drag(QPoint(150, 150), QPoint(250, 230));
        QCOMPARE(m_view->currentTool(), m_creator.data());
        QCOMPARE(m_fixture.symbols().size(), 4);
        drag(QPoint(150, 600), QPoint(250, 650));
        QCOMPARE(m_view->currentTool(), m_creator.data());
        QCOMPARE(m_fixture.symbols().size(), 5);
    }

    // A new creator has an empty text as parameter and no option. The option notifies a
    // change only; a deleted option reads as none.
    void optionNotifiesChangesOnly()
    {
        auto first = std::make_unique<ZCreatorOption>();
        auto second = std::make_unique<ZCreatorOption>();
        ZCreator creator(QStringLiteral("Test creator"));
        QCOMPARE(creator.name(), QStringLiteral("Test creator"));
        QCOMPARE(creator.parameter(), QVariant(QString()));
        QVERIFY(!creator.option());
        QSignalSpy changed(&creator, &ZCreator::optionChanged);

        creator.setOption(first.get());
        QCOMPARE(changed.count(), 1);
        creator.setOption(first.get());
        QCOMPARE(changed.count(), 1);
        QVERIFY(creator.setProperty("option", QVariant::fromValue(second.get())));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(creator.option(), second.get());

        second.reset();
        QVERIFY(!creator.option());
        creator.setOption(nullptr);
        QCOMPARE(changed.count(), 2);
    }

    // A right press over a creator reaches it; over the pan tool, which leaves the right button
    // to the page view, it opens the context menu.
    void rightPress_data()
    {
        QTest::addColumn<bool>("creator");
        QTest::addColumn<int>("rightPresses");
        QTest::addColumn<int>("menus");
        QTest::newRow("creator") << true << 1 << 0;
        QTest::newRow("pan") << false << 0 << 1;
    }

    void rightPress()
    {
        QFETCH(bool, creator);
        QFETCH(int, rightPresses);
        QFETCH(int, menus);
        ZTestShell mainWindow;
        if (creator)
            m_view->setCurrentTool(m_creator);
        else
            m_view->setCurrentTool(&pan());

        QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, QPoint(400, 300));
        QTRY_COMPARE(mainWindow.menus, menus);
        QCOMPARE(m_creator->property("rightPresses").toInt(), rightPresses);
        // The right button drew nothing.
        QCOMPARE(m_fixture.symbols().size(), 3);
    }

private:
    void drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(m_window, (from + to) / 2);
        QTest::mouseMove(m_window, to);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
    }

    static ZSymbol *newSymbolIn(const QList<ZSymbol *> &after, const QList<ZSymbol *> &before)
    {
        for (ZSymbol *symbol : after) {
            if (!before.contains(symbol))
                return symbol;
        }
        return nullptr;
    }

    ZPageViewFixture m_fixture;
    QPointer<ZExplorer> m_view;
    QQuickView *m_window = nullptr;
    QPointer<ZCreator> m_creator;
};

ZEKRA_TEST_MAIN(TestZCreator)
#include "tst_zcreator.moc"

// The format brush and the symbol outline on the page view, driven through the window: their
// modes and cursors, picking by click and by Ctrl rectangle with the dashed outlines the picks
// show, and what a release does.
#include "ZPageViewFixture.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZClipboard.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZSelectOperator.h"
#include "visuals/ZStyleShape.h"

#include <QCursor>
#include <QPixmap>
#include <QPointer>
#include <QQuickView>
#include <QSignalSpy>

#include <algorithm>

namespace {

using Selections = QList<QList<ZSymbol *>>;

// How many pixels of the column x (rows top to bottom) differ from before by more than a
// faint antialiased line would not.
int changedInColumn(const QImage &before, const QImage &after, int x, int top, int bottom)
{
    int changed = 0;
    for (int y = top; y <= bottom; ++y) {
        const QColor a = before.pixelColor(x, y);
        const QColor b = after.pixelColor(x, y);
        if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 12)
            ++changed;
    }
    return changed;
}

int changedInRow(const QImage &before, const QImage &after, int y, int left, int right)
{
    int changed = 0;
    for (int x = left; x <= right; ++x) {
        const QColor a = before.pixelColor(x, y);
        const QColor b = after.pixelColor(x, y);
        if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 12)
            ++changed;
    }
    return changed;
}

// The box rect (view pixels) shows an outline 2 pixels outside it: its left and top edges
// changed along the line 2 pixels out, and (but where another outline crosses) nothing changed
// 3 to 5 pixels further out or just inside the box.
bool outlinedAround(const QImage &before, const QImage &after, const QRect &box)
{
    const int left = box.left() - 2;
    const int top = box.top() - 2;
    int onLine = 0;
    for (int x = left - 1; x <= left; ++x)
        onLine += changedInColumn(before, after, x, box.top() + 4, box.bottom() - 4);
    for (int y = top - 1; y <= top; ++y)
        onLine += changedInRow(before, after, y, box.left() + 4, box.right() - 4);
    int off = 0;
    for (int x = left - 5; x <= left - 3; ++x)
        off += changedInColumn(before, after, x, box.top() + 4, box.bottom() - 4);
    off += changedInColumn(before, after, box.left() + 1, box.top() + 4, box.bottom() - 4);
    // The outlines of other picks may cross the columns tested outside.
    const bool outlined = onLine >= (box.height() + box.width()) / 4 && off <= 4;
    if (!outlined)
        qWarning() << "box" << box << "changed on the outline" << onLine << "elsewhere" << off;
    return outlined;
}

} // namespace

class TestZSelectOperator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        m_view = m_fixture.explorer();
        m_window = m_fixture.window();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init() { QVERIFY(m_fixture.setUpPage()); }

    void cleanup() { m_fixture.tearDownPage(); }

    // Two objects; each accessor puts its object's mode back on every call, and setMode
    // notifies changes only.
    void accessorsSetTheirModeOnEveryCall()
    {
        ZSelectOperator &brush = formatBrush();
        ZSelectOperator &outline = symbol2Shape();
        QVERIFY(&brush != &outline);
        QCOMPARE(brush.name(), QStringLiteral("ZSelectOperator"));
        QCOMPARE(brush.mode(), int(ZSelectOperator::FormatBrush));
        QCOMPARE(outline.mode(), int(ZSelectOperator::SymbolOutline));

        QSignalSpy changed(&brush, &ZSelectOperator::modeChanged);
        brush.setMode(ZSelectOperator::SymbolOutline);
        brush.setMode(ZSelectOperator::SymbolOutline);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(formatBrush().mode(), int(ZSelectOperator::FormatBrush));
        QCOMPARE(changed.count(), 2);
        outline.setMode(ZSelectOperator::FormatBrush);
        QCOMPARE(symbol2Shape().mode(), int(ZSelectOperator::SymbolOutline));
    }

    // Copying formats needs a selected symbol.
    void copyFormatNeedsASelection()
    {
        QVERIFY(!clipboard().copyFormat(ZClipboard::PFT_ALL));
        designer().select(m_fixture.symbol(QStringLiteral("Green")), true);
        QVERIFY(clipboard().copyFormat(ZClipboard::PFT_ALL));
    }

    // Installed, each shows its mode's cursor (also after the page was moved with Space);
    // uninstalled, the normal cursor.
    void installShowsTheModeCursor_data()
    {
        QTest::addColumn<bool>("brush");
        QTest::addColumn<int>("cursor");
        QTest::newRow("format brush") << true << int(ZExplorer::CT_BRUSH);
        QTest::newRow("symbol outline") << false << int(ZExplorer::CT_SELECT_SYMBOL);
    }

    void installShowsTheModeCursor()
    {
        QFETCH(bool, brush);
        QFETCH(int, cursor);
        const CursorLook expected = lookOf(ZExplorer::ZCursorType(cursor));
        const CursorLook normal = lookOf(ZExplorer::CT_NORMAL);
        m_view->setCursor(ZExplorer::CT_SYSTEMNORMAL, 0.0);

        ZSelectOperator &tool = brush ? formatBrush() : symbol2Shape();
        m_view->setCurrentTool(&tool);
        QCOMPARE(currentLook(), expected);
        // Moving over the page keeps it.
        QTest::mouseMove(m_window, QPoint(500, 400));
        QCOMPARE(currentLook(), expected);
        // Space moves the page with the open hand; its release brings the mode's cursor back.
        QTest::keyPress(m_window, Qt::Key_Space);
        QVERIFY(m_view->movePage());
        QTest::keyRelease(m_window, Qt::Key_Space);
        QVERIFY(!m_view->movePage());
        QCOMPARE(currentLook(), expected);

        tool.setIsUsing(false);
        QCOMPARE(currentLook(), normal);
    }

    // A press picks the symbol under the pointer and shows its dashed outline 2 view pixels
    // outside its box; after the release the outline is gone and the tool stays installed.
    void clickPicksTheSymbolUnderThePointer()
    {
        m_view->setCurrentTool(&symbol2Shape());
        const QImage before = m_fixture.grabWindow();
        // "Blue" covers the view's (600, 400, 120 x 80).
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(660, 440));
        const QImage picked = m_fixture.grabWindow();
        m_fixture.saveScreenshot(QStringLiteral("tst_zselectoperator-picked"));
        QVERIFY(outlinedAround(before, picked, QRect(600, 400, 120, 80)));

        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(660, 440));
        QCOMPARE(m_view->currentTool(), &symbol2Shape());
        const QImage released = m_fixture.grabWindow();
        QCOMPARE(changedInColumn(before, released, 597, 404, 476), 0);
        QCOMPARE(changedInColumn(before, released, 598, 404, 476), 0);
    }

    // With Ctrl held a rectangle over the three symbols picks all three: each shows its
    // outline; the release selects the picks, pastes and clears the selection again.
    void ctrlRectanglePicksEverySymbolItMeets()
    {
        // The brush copies from the selection when it is installed.
        designer().select(m_fixture.symbol(QStringLiteral("Red")), true);
        m_view->setCurrentTool(&formatBrush());
        Selections seen;
        // The recording ends with the test function, also when a check fails early.
        QObject recording;
        connect(&designer(), &ZDesigner::symbolSelectionChanged, &recording,
                [&seen]() { seen << designer().symbolSelection(); });

        const QImage before = m_fixture.grabWindow();
        QTest::keyPress(m_window, Qt::Key_Control);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::ControlModifier, QPoint(150, 150));
        QTest::mouseMove(m_window, QPoint(400, 320));
        QTest::mouseMove(m_window, QPoint(750, 520));
        const QImage picked = m_fixture.grabWindow();
        m_fixture.saveScreenshot(QStringLiteral("tst_zselectoperator-rectangle"));
        // "Red" is drawn with an outline 1 wide: its box reaches half a pixel further.
        QVERIFY(outlinedAround(before, picked, QRect(199, 199, 202, 152)));
        QVERIFY(outlinedAround(before, picked, QRect(350, 300, 150, 100)));
        QVERIFY(outlinedAround(before, picked, QRect(600, 400, 120, 80)));
        QVERIFY(seen.isEmpty());

        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::ControlModifier, QPoint(750, 520));
        QTest::keyRelease(m_window, Qt::Key_Control);
        QObject::disconnect(&designer(), nullptr, &recording, nullptr);

        QVERIFY(seen.size() >= 2);
        QCOMPARE(sorted(seen.at(seen.size() - 2)), sorted(m_fixture.symbols()));
        QVERIFY(seen.last().isEmpty());
        QVERIFY(designer().symbolSelection().isEmpty());
        QCOMPARE(m_view->currentTool(), &formatBrush());
    }

    // A click picks one symbol; moving on over empty space keeps it, and the release applies
    // to it alone.
    void moveOverEmptySpaceKeepsThePick()
    {
        m_view->setCurrentTool(&formatBrush());
        Selections seen;
        // The recording ends with the test function, also when a check fails early.
        QObject recording;
        connect(&designer(), &ZDesigner::symbolSelectionChanged, &recording,
                [&seen]() { seen << designer().symbolSelection(); });

        ZSymbol *green = m_fixture.symbol(QStringLiteral("Green"));
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(450, 380));
        QTest::mouseMove(m_window, QPoint(480, 450));
        QTest::mouseMove(m_window, QPoint(520, 560));
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(520, 560));
        QObject::disconnect(&designer(), nullptr, &recording, nullptr);

        QVERIFY(seen.size() >= 2);
        QCOMPARE(seen.at(seen.size() - 2), QList<ZSymbol *>({ green }));
        QVERIFY(seen.last().isEmpty());
        QCOMPARE(m_view->currentTool(), &formatBrush());
    }

    // The brush takes the selection's format when it is installed and paints it on the symbol
    // a click picks: the blue rectangle is filled red and outlined like "Red" after the
    // release, as one undo step, and "Red" keeps its look.
    void releasePaintsTheCopiedFormat()
    {
        ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
        ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
        designer().select(red, true);
        m_view->setCurrentTool(&formatBrush());
        const int steps = history().undoStack()->count();

        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(660, 440));

        QCOMPARE(m_fixture.shapeOf(blue)->brush().color(), QColor(255, 0, 0));
        QCOMPARE(m_fixture.shapeOf(blue)->pen(), m_fixture.shapeOf(red)->pen());
        QCOMPARE(m_fixture.shapeOf(red)->brush().color(), QColor(255, 0, 0));
        QCOMPARE(history().undoStack()->count(), steps + 1);
    }

    // A release with nothing picked hands over to the selector.
    void releaseOverEmptySpaceInstallsTheSelector_data()
    {
        QTest::addColumn<bool>("brush");
        QTest::newRow("format brush") << true;
        QTest::newRow("symbol outline") << false;
    }

    void releaseOverEmptySpaceInstallsTheSelector()
    {
        QFETCH(bool, brush);
        ZSelectOperator &tool = brush ? formatBrush() : symbol2Shape();
        m_view->setCurrentTool(&tool);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(150, 650));
        QCOMPARE(m_view->currentTool(), &selector());
        QVERIFY(!tool.isUsing());
    }

private:
    struct CursorLook
    {
        Qt::CursorShape shape;
        QPoint hotSpot;
        QImage picture;
        bool operator==(const CursorLook &other) const
        {
            return shape == other.shape && hotSpot == other.hotSpot && picture == other.picture;
        }
    };

    CursorLook currentLook() const
    {
        const QCursor cursor = m_view->cursor();
        return { cursor.shape(), cursor.hotSpot(), cursor.pixmap().toImage() };
    }

    // What the page view shows for a cursor kind.
    CursorLook lookOf(ZExplorer::ZCursorType type)
    {
        m_view->setCursor(type, 0.0);
        return currentLook();
    }

    static QList<ZSymbol *> sorted(QList<ZSymbol *> symbols)
    {
        std::sort(symbols.begin(), symbols.end());
        return symbols;
    }

    ZPageViewFixture m_fixture;
    QPointer<ZExplorer> m_view;
    QQuickView *m_window = nullptr;
};

ZEKRA_TEST_MAIN(TestZSelectOperator)
#include "tst_zselectoperator.moc"

// The designer's selection and design page: the selection rules, the order of the signals of
// one change, the typed views, select-all and invert, the layer tests, the focus dimming of an
// entered group, and what closing the document and deleting a selected item leave behind.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZNameIndex.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "editing/ZClipboard.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ZStyleShape.h"

#include <QHash>
#include <QPointer>
#include <QSignalSpy>
#include <QUndoStack>

namespace {

using Library = ZTestTemplateLibrary;

// The result is null when the factory gives nothing or an object of another class, because
// qobject_cast then yields null. Callers pass it on unchecked, so a wrong guid shows up only later
// as a symbol without the expected visual.
ZSymbolVisual *makeVisual(const QString &guid)
{
    return qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, QVariant()));
}

// A symbol on page at z with a visual of the template guid (none for an empty guid).
ZSymbol *placeSymbol(ZPage *page, double z, const QString &guid = Library::visualGuid())
{
    // The z is set before the symbol joins the page, so the page first meets it at its final
    // depth. The layer tests and the ascending order expected by selectSimilar both depend on
    // these values.
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setZ(z);
    if (!guid.isEmpty())
        symbol->setVisual(makeVisual(guid), false);
    page->appendSymbol(symbol);
    return symbol;
}

// A group symbol on page at z whose own page is returned in groupPage.
ZSymbol *placeGroup(ZPage *page, double z, ZPage **groupPage)
{
    // The new page itself is passed as the group's visual, which is what makes the symbol a group:
    // selecting it later yields that page as the edit element. groupPage is written without a
    // check and must point to a valid variable.
    ZSymbol *group = ZSymbol::createSymbol();
    group->setZ(z);
    *groupPage = new ZPage();
    group->setVisual(*groupPage, false);
    page->appendSymbol(group);
    return group;
}

} // namespace

// Test objects are known by single letters held in m_objects. Scripts such as "+ab;!c" are turned
// into calls by run(), and the resulting selection is turned back into letters by
// publishedNames(), so most tests compare short strings. init() and cleanup() run around every
// test function and every data row, so no row inherits a document from the one before.
class TestZDesignerSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The templates go in before the core starts. A failing QVERIFY returns from the function
        // at once, so the core is not started without them.
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    // A document of the main stage M with symbols a, b, c (z 1 to 3, test visuals) and the
    // locked symbol L (z 4), and two stages A and B; A holds the symbol x.
    void init()
    {
        ZDocument &doc = document();
        QVERIFY(doc.create());
        m_main = doc.mainStage();
        QVERIFY(m_main);
        // The other cases take it for granted that a fresh document shows its main stage, since
        // symbols can only be selected on the design page. Checking it here makes a broken start
        // fail early rather than as a puzzling selection result.
        QCOMPARE(designer().designPage(), m_main);
        m_stageA = new ZStage();
        m_stageB = new ZStage();
        doc.appendStage(m_stageA);
        doc.appendStage(m_stageB);
        // The pointers in the map belong to the previous row's document, so they are dropped
        // before the letters are given out again. Letters are case-sensitive: 'a' is a symbol and
        // 'A' is a stage.
        m_objects.clear();
        m_objects.insert('M', m_main);
        m_objects.insert('A', m_stageA);
        m_objects.insert('B', m_stageB);
        m_objects.insert('a', placeSymbol(m_main, 1));
        m_objects.insert('b', placeSymbol(m_main, 2));
        m_objects.insert('c', placeSymbol(m_main, 3));
        ZSymbol *locked = placeSymbol(m_main, 4);
        // The lock is set after the symbol is on the page. L has the highest z of the four, so
        // layerTests can use it as the top-most symbol once it is unlocked.
        locked->setLocked(true);
        m_objects.insert('L', locked);
        m_objects.insert('x', placeSymbol(m_stageA, 1));
        m_log.clear();
    }

    void cleanup()
    {
        // Connections made by record() use this object as context, so this call removes the ones
        // coming from the designer before unselectAll() emits again. Connections from the items
        // are not covered, but whatever they still log is wiped when init() clears m_log.
        disconnect(&designer(), nullptr, this, nullptr);
        designer().unselectAll();
        document().close();
        QCOMPARE(explorer()->page(), nullptr);
    }

    // Each row runs a script of steps separated by ";": "+" selects, "!" selects with
    // clearing, "-" unselects, followed by the letters of the objects of the list.
    void selectRules_data()
    {
        // The expected selection is the space-separated output of names(), so its order matters.
        // Symbols keep the order in which they were picked, as "+ba" giving "b a" shows, while
        // stages come out in document order.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("lastStepEmits");

        QTest::newRow("symbols in order") << "+ba"
                                          << "b a" << true;
        // The symbol x lies on stage A while the main stage is the design page, so it is refused.
        // The earlier selection stays and no signal is sent.
        QTest::newRow("symbol of another page ignored") << "+a;+x"
                                                        << "a" << false;
        QTest::newRow("mixed list ignored") << "+a;+bA"
                                            << "a" << false;
        QTest::newRow("empty list ignored") << "+a;+"
                                            << "a" << false;
        QTest::newRow("same symbol twice") << "+a;+a"
                                           << "a" << false;
        QTest::newRow("adding keeps, clearing replaces") << "+a;+b;!c"
                                                         << "c" << true;
        // A locked symbol is filtered out of the list without spoiling the rest of it: from "Lb"
        // only b is added to a.
        QTest::newRow("locked not added to symbols") << "+a;+Lb"
                                                     << "a b" << true;
        // Clearing still takes effect when the only new item is refused. With a selected, L is
        // dropped as locked and a is cleared, which leaves nothing. The row "locked selectable
        // from nothing" makes the same call with no selection beforehand, and there L is accepted.
        QTest::newRow("locked with clearing empties") << "+a;!L"
                                                      << "" << true;
        QTest::newRow("locked selectable from nothing") << "!L"
                                                        << "L" << true;
        QTest::newRow("stage replaces symbols") << "+ab;+A"
                                                << "A" << true;
        QTest::newRow("symbols replace stages") << "+AB;+a"
                                                << "a" << true;
        QTest::newRow("main stage leaves a stage list") << "+AMB"
                                                        << "A B" << true;
        QTest::newRow("main stage alone") << "+M"
                                          << "M" << true;
        // The main stage gives way to other stages when it is added to them. The list therefore
        // ends as it began, and the last step must stay silent. Only alone or with clearing does M
        // become the selection.
        QTest::newRow("main stage added to two, then dropped") << "+AB;+M"
                                                               << "A B" << false;
        QTest::newRow("main stage with clearing") << "+AB;!M"
                                                  << "M" << true;
        QTest::newRow("unselect") << "+abc;-ca"
                                  << "b" << true;
        QTest::newRow("unselect of another page ignored") << "+a;-x"
                                                          << "a" << false;
        QTest::newRow("unselect what is not selected") << "+a;-b"
                                                       << "a" << false;
        QTest::newRow("unselect the last") << "+A;-A"
                                           << "" << true;
    }

    void selectRules()
    {
        QFETCH(QString, script);
        QFETCH(QString, selection);
        QFETCH(bool, lastStepEmits);
        ZDesigner &d = designer();
        QSignalSpy changed(&d, &ZDesigner::selectionChanged);
        const QStringList steps = script.split(QLatin1Char(';'));
        for (const QString &step : steps) {
            // Emptying the spy before each step leaves only the last step's signals in it. For
            // "+a;+x" the first step emits once, yet the final count is 0.
            changed.clear();
            run(step);
        }
        QCOMPARE(publishedNames(), selection);
        QCOMPARE(changed.count(), lastStepEmits ? 1 : 0);
        // Every reader agrees with the list.
        for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
            // The map holds plain QObject pointers, so the state is read by property name, which
            // works for symbols and stages alike. Looking a letter up in the expected string is
            // exact because each object has its own letter and the separators are spaces.
            QCOMPARE(it.value()->property("selected").toBool(),
                     selection.contains(QLatin1Char(it.key())));
        }
        QCOMPARE(d.noSelection(), selection.isEmpty());
        // The string length stands in for the number of items: one name has length 1, and two
        // names such as "a b" have length 3. This holds only while every object has a one-letter
        // name.
        QCOMPARE(d.singleSelection(), selection.size() == 1);
        QCOMPARE(d.multiSelection(), selection.size() > 1);
        // The first letter is enough to tell the type, because a selection holds either stages or
        // symbols and never a mix. L is a symbol despite its capital and is rightly absent from
        // "MAB".
        const bool stages = !selection.isEmpty() && QStringLiteral("MAB").contains(selection.at(0));
        const QString type = selection.isEmpty()
            ? QString()
            : (stages ? QStringLiteral("Stage") : QStringLiteral("Symbol"));
        QCOMPARE(d.selectionType(), type);
    }

    // The signals of one change, recorded as one sequence.
    void publishOrder_data()
    {
        // In every row that changes something, the items' own signals come first, those losing the
        // selection before those gaining it, and selectionChanged comes last. The edit signals
        // precede symbolSelectionChanged while symbols remain selected, and follow it when the
        // symbol list becomes empty.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("one symbol to another")
            << "+a"
            << "!b"
            << QStringList { "a.selectedChanged",  "b.selectedChanged",      "editSymbolChanged",
                             "editElementChanged", "symbolSelectionChanged", "selectionChanged" };
        QTest::newRow("one symbol to a stage")
            << "+a"
            << "+A"
            << QStringList { "a.selectedChanged",      "A.selectedChanged", "selectTypeChanged",
                             "symbolSelectionChanged", "editSymbolChanged", "editElementChanged",
                             "stageSelectionChanged",  "selectionChanged" };
        // No edit signals are expected here. With a and b both selected the edit symbol was
        // already null, so moving on to a stage does not change it.
        QTest::newRow("symbols to a stage")
            << "+ab"
            << "+A"
            << QStringList { "a.selectedChanged", "b.selectedChanged",      "A.selectedChanged",
                             "selectTypeChanged", "symbolSelectionChanged", "stageSelectionChanged",
                             "selectionChanged" };
        // Adding b ends the single selection, so the edit symbol goes from a to null and is
        // announced. The type stays Symbol, hence no selectTypeChanged, and a stays selected,
        // hence no signal from a.
        QTest::newRow("a second symbol")
            << "+a"
            << "+b"
            << QStringList { "b.selectedChanged", "editSymbolChanged", "editElementChanged",
                             "symbolSelectionChanged", "selectionChanged" };
        QTest::newRow("nothing to one symbol")
            << ""
            << "+a"
            << QStringList { "a.selectedChanged",  "selectTypeChanged",      "editSymbolChanged",
                             "editElementChanged", "symbolSelectionChanged", "selectionChanged" };
        QTest::newRow("last symbol unselected")
            << "+a"
            << "-a"
            << QStringList { "a.selectedChanged", "selectTypeChanged",  "symbolSelectionChanged",
                             "editSymbolChanged", "editElementChanged", "selectionChanged" };
        QTest::newRow("stage to stage")
            << "+A"
            << "!B"
            << QStringList { "A.selectedChanged", "B.selectedChanged", "stageSelectionChanged",
                             "selectionChanged" };
        // The same two symbols named in another order are not a change: the selection keeps its
        // old order and nothing is emitted.
        QTest::newRow("no change") << "+ab"
                                   << "+ba" << QStringList();
    }

    void publishOrder()
    {
        QFETCH(QString, setup);
        QFETCH(QString, step);
        QFETCH(QStringList, expected);
        if (!setup.isEmpty())
            run(setup);
        // Recording begins after the setup step, so that step's signals stay out of the compared
        // sequence.
        record();
        run(step);
        QCOMPARE(m_log, expected);
    }

    // The edit symbol is the single selected symbol; the edit element follows it and falls
    // back to the design page.
    void editSymbolFollowsSelection()
    {
        ZDesigner &d = designer();
        auto *a = symbol('a');
        run("+a");
        QCOMPARE(d.editSymbol(), a);
        QCOMPARE(d.editElement(), a->visual());
        run("+b");
        QCOMPARE(d.editSymbol(), nullptr);
        // With two symbols selected there is no single one to edit, so the element falls back to
        // the design page, here the main stage. Unselecting b below brings a back as the edit
        // symbol.
        QCOMPARE(d.editElement(), m_main.data());
        run("-b");
        QCOMPARE(d.editSymbol(), a);
        run("+A");
        QCOMPARE(d.editSymbol(), nullptr);
        QCOMPARE(d.editElement(), m_main.data());
    }

    void typedViews()
    {
        ZDesigner &d = designer();
        run("+BA");
        // The letters were given as B, A but come back as A, B, the order in which init() appended
        // the stages.
        QCOMPARE(names(d.stageSelectionObj()), QStringLiteral("A B"));
        QCOMPARE(d.stageSelection(), (QList<ZStage *> { m_stageA.data(), m_stageB.data() }));
        QVERIFY(d.symbolSelectionObj().isEmpty());
        QVERIFY(d.shapeSelectionObj().isEmpty());
        run("!M");
        QCOMPARE(d.stageSelection(), QList<ZStage *> { m_main.data() });

        // Shapes among the symbols.
        ZSymbol *shape = ZSymbol::createSymbol();
        // A symbol counts as a shape through its visual. This one gets a ZStyleShape, while c
        // keeps the template visual, so a selection of both lists only s among the shapes and is
        // not all shapes until c is removed.
        shape->setVisual(new ZStyleShape(false), false);
        m_main->appendSymbol(shape);
        m_objects.insert('s', shape);
        run("+cs");
        QCOMPARE(names(d.symbolSelectionObj()), QStringLiteral("c s"));
        QVERIFY(d.stageSelectionObj().isEmpty());
        QCOMPARE(names(d.shapeSelectionObj()), QStringLiteral("s"));
        QVERIFY(!d.isAllSelectSymbolAreShape());
        run("-c");
        QVERIFY(d.isAllSelectSymbolAreShape());
        QCOMPARE(d.property("canMergeShape").toBool(), true);
        QCOMPARE(d.firstSelected(), shape);
    }

    void selectAllAndInvert()
    {
        ZDesigner &d = designer();
        symbol('c')->setVisibleVs(false);
        d.selectAll(QStringLiteral("Stage"));
        // Selecting all stages leaves out the main stage. An unknown type name, as in the next
        // call, is ignored and does not clear the selection.
        QCOMPARE(publishedNames(), QStringLiteral("A B"));
        d.selectAll(QStringLiteral("Unknown"));
        QCOMPARE(publishedNames(), QStringLiteral("A B"));
        // Hidden and locked symbols are left out.
        d.selectAll();
        QCOMPARE(publishedNames(), QStringLiteral("a b"));
        // Inverting leaves out what is selected; the locked symbol stays out of a symbol
        // selection, the hidden one comes in.
        d.invertSelect();
        // Of the four symbols, a and b were selected, L is locked and c is hidden. Inverting
        // therefore leaves just c, although selectAll() had skipped it.
        QCOMPARE(publishedNames(), QStringLiteral("c"));
        d.invertSelect(QStringLiteral("Stage"));
        // The selection held only a symbol, so no stage counted as selected and the inversion
        // takes both. Calling it again finds nothing left over and ends empty.
        QCOMPARE(publishedNames(), QStringLiteral("A B"));
        // Everything selected: inverting clears.
        d.invertSelect(QStringLiteral("Stage"));
        QCOMPARE(publishedNames(), QString());

        // Nothing to select: the selection stays.
        run("+a");
        // At this point c is still hidden and L still locked. Hiding a and locking b leaves
        // selectAll() without a single candidate, and it must then keep the current selection
        // rather than empty it.
        symbol('a')->setVisibleVs(false);
        symbol('b')->setLocked(true);
        d.selectAll();
        QCOMPARE(publishedNames(), QStringLiteral("a"));
    }

    void selectSimilar()
    {
        ZDesigner &d = designer();
        // This symbol is left out of m_objects on purpose of the check: if it were wrongly taken
        // as similar, names() would print it as "?" and the comparison would fail.
        placeSymbol(m_main, 5, Library::textVisualGuid());
        run("+A");
        d.selectSimilar();
        // A selected stage gives no template to compare with, so the call leaves the selection as
        // it is.
        QCOMPARE(publishedNames(), QStringLiteral("A"));
        run("+b");
        d.selectSimilar();
        // The same template, in ascending z; the locked one is not added.
        QCOMPARE(publishedNames(), QStringLiteral("a b c"));
        run("+a");
        d.selectSimilar();
        QCOMPARE(publishedNames(), QStringLiteral("a b c"));
    }

    // Three unlocked children a, b, c (z 1 to 3; L is unlocked here).
    void layerTests_data()
    {
        // Moving back is possible when some selected symbol has an unselected one beneath it, and
        // forward when one has an unselected one above. For "ba" nothing unselected lies below z
        // 2, so back is false. For "aL", L can go down past c and a can go up past b, so both are
        // true.
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");

        QTest::newRow("nothing") << "" << false << false;
        QTest::newRow("bottom-most") << "a" << false << true;
        QTest::newRow("two bottom-most") << "ba" << false << true;
        QTest::newRow("top-most") << "L" << true << false;
        QTest::newRow("middle") << "b" << true << true;
        QTest::newRow("bottom and top") << "aL" << true << true;
        QTest::newRow("all") << "abcL" << false << false;
        QTest::newRow("a stage") << "A" << false << false;
    }

    void layerTests()
    {
        QFETCH(QString, selection);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        // L has to be unlocked before the selection is made, since a locked symbol would not be
        // added next to others and the rows "aL" and "abcL" would then test a smaller selection.
        symbol('L')->setLocked(false);
        if (!selection.isEmpty())
            run("+" + selection);
        ZDesigner &d = designer();
        // The argument is empty in every row while the expected answers differ, so the answers
        // must come from the designer's own selection.
        const QList<QObject *> unused;
        QCOMPARE(d.enableBack(unused), back);
        QCOMPARE(d.enableBottom(unused), back);
        QCOMPARE(d.enableForward(unused), forward);
        QCOMPARE(d.enableTop(unused), forward);
    }

    // The main stage holds the group g (with g1 and the group h, which holds h1) and x2.
    void enteredGroupDimsTheRest()
    {
        ZDesigner &d = designer();
        ZPage *gPage = nullptr;
        ZPage *hPage = nullptr;
        ZSymbol *g = placeGroup(m_main, 5, &gPage);
        ZSymbol *g1 = placeSymbol(gPage, 1);
        ZSymbol *h = placeGroup(gPage, 2, &hPage);
        ZSymbol *h1 = placeSymbol(hPage, 1);
        m_objects.insert('g', g);
        const auto opacities = [&] {
            QStringList list;
            // The order of this list fixes how the strings below are read: a, L, g, g1, h, h1. The
            // first two lie on the main stage, g holds g1 and h, and h holds h1.
            for (ZSymbol *s : { symbol('a'), symbol('L'), g, g1, h, h1 })
                list << QString::number(s->focusOpacity());
            return list.join(QLatin1Char(' '));
        };

        run("+a");
        QSignalSpy pageSpy(&d, &ZDesigner::designPageChanged);
        QSignalSpy stageSpy(&d, &ZDesigner::currentStageChanged);
        d.setDesignPage(hPage);
        // Outside h: 0.5; the groups around it and what it holds: 1.
        QCOMPARE(opacities(), QStringLiteral("0.5 0.5 1 0.5 1 1"));
        QCOMPARE(d.designSequence(), (QList<QObject *> { m_main.data(), gPage, hPage }));
        QCOMPARE(d.currentStage(), m_main.data());
        QCOMPARE(pageSpy.count(), 1);
        // The page of h lies within the main stage, so the design page changes but the current
        // stage does not.
        QCOMPARE(stageSpy.count(), 0);
        // The symbol selection belonged to the old page.
        QVERIFY(d.noSelection());
        QCOMPARE(d.editSymbol(), nullptr);
        QCOMPARE(d.editElement(), hPage);
        QVERIFY(selector().isUsing());

        // One level up at a time, with the selection tool current.
        d.leaveEdit();
        QCOMPARE(d.designPage(), gPage);
        // With g's page as the design page, g1 is no longer outside it and returns to 1. Only a
        // and L remain dimmed.
        QCOMPARE(opacities(), QStringLiteral("0.5 0.5 1 1 1 1"));
        d.leaveEdit();
        QCOMPARE(d.designPage(), m_main.data());
        QCOMPARE(opacities(), QStringLiteral("1 1 1 1 1 1"));
        // The main stage has no page around it, so leaving from there changes nothing.
        d.leaveEdit();
        QCOMPARE(d.designPage(), m_main.data());

        // Entering a selected group whose page has no editor makes its page the design page.
        run("+g");
        QCOMPARE(d.editElement(), gPage);
        QVERIFY(d.enableEnter(d.editElement()));
        d.enterEdit();
        QCOMPARE(d.designPage(), gPage);
        // The same page is the edit element before and after entering, but for different reasons:
        // first as the visual of the selected g, then as the design page that is used when nothing
        // is selected.
        QCOMPARE(d.editElement(), gPage);
        QVERIFY(d.noSelection());
        QCOMPARE(opacities(), QStringLiteral("0.5 0.5 1 1 1 1"));

        // Another tool current: leaving first brings the selection tool back.
        explorer()->setCurrentTool(nullptr);
        // With no tool current, this call only makes the selection tool current again and the
        // design page stays where it is. Going up a level takes the selection tool, as in the
        // calls further above.
        d.leaveEdit();
        QCOMPARE(d.designPage(), gPage);
        QVERIFY(selector().isUsing());
    }

    void stageSelectionSurvivesPageChange()
    {
        ZDesigner &d = designer();
        QSignalSpy stageSpy(&d, &ZDesigner::currentStageChanged);
        run("+A");
        // Indexes count the stages without the main stage: A is 0, B is 1, and the main stage
        // itself is -1.
        d.setCurrentStageIndex(1);
        QCOMPARE(d.currentStage(), m_stageB.data());
        QCOMPARE(d.currentStageIndex(), 1);
        QCOMPARE(stageSpy.count(), 1);
        QCOMPARE(explorer()->page(), m_stageB.data());
        QCOMPARE(m_stageB->parentItem(), explorer());
        // The stage shown before no longer hangs in the view.
        QCOMPARE(m_main->parentItem(), nullptr);
        QCOMPARE(publishedNames(), QStringLiteral("A"));
        // Symbols are valid only on the design page.
        run("+x");
        // Stage B is shown now, so x on stage A is refused and the stage selection stays. Once A
        // is shown below, the same step succeeds and x replaces the selected stage.
        QCOMPARE(publishedNames(), QStringLiteral("A"));
        d.setCurrentStage(m_stageA);
        run("+x");
        QCOMPARE(publishedNames(), QStringLiteral("x"));
        d.setCurrentStageIndex(-1);
        QCOMPARE(d.designPage(), m_main.data());
        // The selected x was on stage A, so it drops out when the main stage becomes the design
        // page, unlike the selected stage earlier in this test.
        QVERIFY(d.noSelection());
        // There are only two stages, so index 7 matches none. The design page becomes null, the
        // view shows no page, and the index reads -2, which keeps this state apart from -1 for the
        // main stage.
        d.setCurrentStageIndex(7);
        QCOMPARE(d.designPage(), nullptr);
        QCOMPARE(d.currentStageIndex(), -2);
        QCOMPARE(explorer()->page(), nullptr);
    }

    void closingClearsEverything()
    {
        ZDesigner &d = designer();
        run("+a");
        QVERIFY(d.editElement());
        // Registering an indexed name first gives the close something to reset. Otherwise the zero
        // expected below would say nothing about clearing.
        registerNameIndex(QStringLiteral("Name7"));
        QSignalSpy changed(&d, &ZDesigner::selectionChanged);
        QSignalSpy elementSpy(&d, &ZDesigner::editElementChanged);
        document().close();
        QVERIFY(d.noSelection());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(d.designPage(), nullptr);
        QCOMPARE(d.mainStage(), nullptr);
        QCOMPARE(d.editSymbol(), nullptr);
        QCOMPARE(d.editElement(), nullptr);
        // Only a lower bound is checked, since the edit element may pass through another value on
        // its way to null. selectionChanged, by contrast, must come exactly once.
        QVERIFY(elementSpy.count() >= 1);
        QCOMPARE(maxNameIndex(QStringLiteral("Name")), 0);
        // A new document shows its main stage.
        QVERIFY(document().create());
        QCOMPARE(d.designPage(), document().mainStage());
        QCOMPARE(d.mainStage(), document().mainStage());
    }

    // A selected item that is deleted leaves the selection at once.
    void deletedItemsLeaveTheSelection()
    {
        ZDesigner &d = designer();
        run("+ab");
        QSignalSpy symbolsSpy(&d, &ZDesigner::symbolSelectionChanged);
        // The map is not updated by the removal, so the letter a must not be looked up again in
        // this test. Comparing pointers in names() does no harm, because it never reads the
        // object.
        m_main->removeSymbol(symbol('a'), true);
        QCOMPARE(publishedNames(), QStringLiteral("b"));
        QCOMPARE(symbolsSpy.count(), 1);
        QCOMPARE(d.editSymbol(), symbol('b'));

        // This spy starts after the first removal and so sees only the step from Symbol to no
        // type. Removing a left b selected and gave no reason for a type change.
        QSignalSpy typeSpy(&d, &ZDesigner::selectTypeChanged);
        m_main->removeSymbol(symbol('b'), true);
        QVERIFY(d.noSelection());
        QCOMPARE(d.selectionType(), QString());
        QCOMPARE(typeSpy.count(), 1);
        QCOMPARE(d.editSymbol(), nullptr);

        run("+AB");
        document().removeStage(m_stageA, true);
        QCOMPARE(d.stageSelection(), QList<ZStage *> { m_stageB.data() });
        QCOMPARE(d.firstSelected(), m_stageB.data());
    }

    // What is taken off the design page or out of the document leaves the selection by itself,
    // whoever takes it: a step of the history, its undo or redo, or a direct change of a page.
    // Each row runs a script of steps separated by ";": selection steps as in selectRules, and
    // "delete" (the selection), "cut", "undo", "redo", "create" (a new symbol n added through
    // the history and added to the selection), "move a to A" (a taken to stage A), "remove A"
    // (the stage, through the history) and "show A" (stage A becomes the design page).
    void removalsLeaveTheSelection_data()
    {
        // Undoing a removal puts the items back but is not expected to select them again.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("selection");

        QTest::newRow("delete") << "+ab;delete"
                                << "";
        QTest::newRow("delete undone, then redone") << "+ab;delete;undo;redo"
                                                    << "";
        QTest::newRow("cut") << "+ab;cut"
                             << "";
        QTest::newRow("cut undone, then redone") << "+ab;cut;undo;redo"
                                                 << "";
        // The expected list is empty although only n is taken away, so the row also requires that
        // b is no longer selected once the creation has been undone.
        QTest::newRow("undo of create") << "+b;create;undo"
                                        << "";
        QTest::newRow("taken to another page") << "+ab;move a to A"
                                               << "b";
        QTest::newRow("stage removed") << "+AB;remove A"
                                       << "B";
        // A is selected again explicitly after the undo, so that the redo has a selected stage to
        // take out. Without that step the row could pass with A never selected a second time.
        QTest::newRow("stage removal undone, selected, redone") << "+AB;remove A;undo;+A;redo"
                                                                << "B";
        QTest::newRow("design page removed") << "show A;+x;remove A"
                                             << "";
    }

    void removalsLeaveTheSelection()
    {
        QFETCH(QString, script);
        QFETCH(QString, selection);
        ZDesigner &d = designer();
        QSignalSpy changed(&d, &ZDesigner::selectionChanged);
        const QStringList steps = script.split(QLatin1Char(';'));
        // Named steps are compared whole, and anything else goes to run(), which reads the first
        // character as the operation. A misspelt name therefore ends in its "unknown step"
        // failure.
        for (const QString &step : steps) {
            if (step == "delete") {
                QVERIFY(history().removeSelection());
            } else if (step == "cut") {
                QVERIFY(clipboard().cut());
            } else if (step == "undo") {
                QVERIFY(history().undo());
            } else if (step == "redo") {
                QVERIFY(history().redo());
            } else if (step == "create") {
                ZSymbol *created = ZSymbol::createSymbol();
                created->setVisual(makeVisual(Library::visualGuid()), false);
                // The letter must be in the map before the next "+n" step, because run() finds its
                // objects only there.
                m_objects.insert('n', created);
                QVERIFY(history().addSymbol(m_main, created));
                run("+n");
                QVERIFY(d.isSelected(created));
            } else if (step == "move a to A") {
                // The symbol is appended to its new page without being removed from the old one
                // and without the history, which covers the direct change of a page.
                m_stageA->appendSymbol(symbol('a'));
            } else if (step == "remove A") {
                QVERIFY(history().removeStage(m_stageA));
            } else if (step == "show A") {
                d.setCurrentStage(m_stageA);
            } else {
                run(step);
            }
        }
        QCOMPARE(publishedNames(), selection);
        // The spy is not cleared between steps, so this only shows that the selection changed at
        // some time during the script.
        QVERIFY(changed.count() > 0);
        // Every reader agrees with the list, the items taken away too.
        for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
            QCOMPARE(it.value()->property("selected").toBool(),
                     selection.contains(QLatin1Char(it.key())));
        }
        QCOMPARE(d.noSelection(), selection.isEmpty());
        // QUndoStack::clear() deletes the commands, so it comes after the loop above, which still
        // reads items those commands have taken away. A failed comparison returns before reaching
        // this line.
        history().undoStack()->clear();
    }

    // The items' own selected properties read and write the designer's selection.
    void selectedPropertiesOfItems()
    {
        ZDesigner &d = designer();
        ZSymbol *a = symbol('a');
        QSignalSpy spy(a, &ZSymbol::selectedChanged);
        // setProperty() returns true only for a property declared in the class. For an undeclared
        // name it would store a dynamic value and return false, so the check also proves that the
        // real property was used.
        QVERIFY(a->setProperty("selected", true));
        QVERIFY(a->selected());
        QCOMPARE(spy.count(), 1);
        // The second argument asks for clearing: here b replaces a, while c is added to b in the
        // next call because it is false.
        symbol('b')->setSelected(true, true);
        QCOMPARE(publishedNames(), QStringLiteral("b"));
        symbol('c')->setSelected(true, false);
        QCOMPARE(publishedNames(), QStringLiteral("b c"));
        // Locking a selected symbol keeps it selected.
        symbol('b')->setLocked(true);
        QVERIFY(symbol('b')->selected());
        symbol('b')->setSelected(false, false);
        QCOMPARE(publishedNames(), QStringLiteral("c"));
        m_stageB->setSelected(true);
        QVERIFY(m_stageB->selected());
        QCOMPARE(publishedNames(), QStringLiteral("B"));
        QVERIFY(m_stageB->setProperty("selected", false));
        QVERIFY(d.noSelection());
    }

    void editingHandedOn_data()
    {
        // The column "after" names the element expected to be edited once the change is made. It
        // is also compared with "edited" to decide whether a signal is due, so equal texts mean
        // that nothing may be emitted.
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("after");
        QTest::newRow("visual replaced") << "visual"
                                         << "replace visual"
                                         << "new visual";
        // A replaced frame is not followed by its successor: editing goes to the symbol's visual.
        // A replaced visual, in contrast, hands over to the new visual.
        QTest::newRow("frame replaced") << "frame"
                                        << "replace frame"
                                        << "visual";
        QTest::newRow("frame dropped") << "frame"
                                       << "drop frame"
                                       << "none";
        QTest::newRow("last effect removed") << "second effect"
                                             << "remove second effect"
                                             << "first effect";
        QTest::newRow("only effect left removed") << "first effect"
                                                  << "remove both effects"
                                                  << "visual";
        QTest::newRow("symbol deleted") << "visual"
                                        << "delete symbol"
                                        << "none";
        QTest::newRow("other element untouched") << "visual"
                                                 << "replace frame"
                                                 << "visual";
    }

    // Swapping or dropping the element being edited hands the editing on, so the edit
    // element never names an element the symbol no longer holds.
    void editingHandedOn()
    {
        QFETCH(QString, edited);
        QFETCH(QString, change);
        QFETCH(QString, after);
        // A QPointer turns null when the symbol is deleted, which the expectation below relies on
        // in the "delete symbol" row. The local name hides the member function symbol(), hence the
        // direct look-up in the map.
        QPointer<ZSymbol> symbol = qobject_cast<ZSymbol *>(m_objects.value('a'));
        QVERIFY(symbol);
        const auto frame = [] {
            return qobject_cast<ZSymbolFrame *>(
                resource().createFrameByGuid(Library::rectangleFrameGuid(), QVariant()));
        };
        const auto effect = [] {
            return qobject_cast<ZSymbolEffect *>(
                resource().createEffectByGuid(Library::effectGuid(), QVariant()));
        };
        QVERIFY(symbol->setFrame(frame(), true, false));
        ZSymbolEffect *first = effect();
        ZSymbolEffect *second = effect();
        QVERIFY(symbol->addElement(first) && symbol->addElement(second));
        // These are the elements held before the change. They serve only to choose what is edited
        // at the start, since a replaced visual or frame is no longer the symbol's own afterwards.
        QHash<QString, ZEditable *> elements { { "visual", symbol->visual() },
                                               { "frame", symbol->frame() },
                                               { "first effect", first },
                                               { "second effect", second } };
        // The element is set directly with nothing selected, so the results below come from the
        // changes to the symbol and not from a selection. The spy is created afterwards and does
        // not count this call.
        designer().setEditElement(elements.value(edited));
        QCOMPARE(designer().editElement(), elements.value(edited));
        QSignalSpy changed(&designer(), &ZDesigner::editElementChanged);

        ZSymbolVisual *newVisual = nullptr;
        if (change == "replace visual") {
            newVisual = makeVisual(Library::visualGuid());
            symbol->setVisual(newVisual, true);
        } else if (change == "replace frame") {
            QVERIFY(symbol->setFrame(frame(), true, false));
        } else if (change == "drop frame") {
            QVERIFY(symbol->setFrame(nullptr, true, false));
        } else if (change == "remove second effect") {
            QVERIFY(symbol->effect()->removeEffect(second, true));
        } else if (change == "remove both effects") {
            // Removing the second effect leaves the edited first one alone. Only the next removal
            // takes the edited element away, and with no effect left the editing passes to the
            // visual.
            QVERIFY(symbol->effect()->removeEffect(second, true));
            QVERIFY(symbol->effect()->removeEffect(first, true));
        } else if (change == "delete symbol") {
            delete symbol.data();
        }

        ZEditable *expected = nullptr;
        if (after == "new visual")
            expected = newVisual;
        else if (after != "none")
            expected = symbol ? QHash<QString, ZEditable *> { { "visual", symbol->visual() },
                                                              { "first effect", first } }
                                    .value(after)
                              : nullptr;
        QCOMPARE(designer().editElement(), expected);
        // A signal is required exactly when the edited element differs afterwards. Only the row
        // "other element untouched" has equal names, visual and visual, and so expects silence.
        QCOMPARE(changed.isEmpty(), edited == after);
        designer().setEditElement(nullptr);
    }

private:
    // A letter that is missing or stands for a stage gives null, so callers must use letters of
    // symbols that are still alive.
    ZSymbol *symbol(char key) const { return qobject_cast<ZSymbol *>(m_objects.value(key)); }

    void run(const QString &step)
    {
        // An empty step has no first character to read, so it is left out here. A lone "+" is
        // different: it goes on with an empty list, which is what the row "empty list ignored"
        // needs.
        if (step.isEmpty())
            return;
        QList<QObject *> list;
        // Position 0 holds the operation, so the letters begin at 1. An unknown letter puts a null
        // pointer into the list.
        for (int i = 1; i < step.size(); ++i)
            list.append(m_objects.value(step.at(i).toLatin1()));
        ZDesigner &d = designer();
        switch (step.at(0).toLatin1()) {
        case '+':
            d.select(list, false);
            break;
        case '!':
            d.select(list, true);
            break;
        case '-':
            d.unselect(list);
            break;
        default:
            // QFAIL returns only from this helper. The test is marked as failed, but the caller
            // carries on with its next statement.
            QFAIL("unknown step");
        }
    }

    QString names(const QList<QObject *> &objects) const
    {
        QStringList list;
        // The map is searched backwards by value, comparing addresses only. An object without a
        // letter appears as "?", so an unexpected item cannot pass unnoticed.
        for (QObject *object : objects)
            list << QString(QLatin1Char(m_objects.key(object, '?')));
        return list.join(QLatin1Char(' '));
    }

    QList<QObject *> publishedList() const
    {
        ZDesigner &d = designer();
        // With nothing selected the type is empty and the symbol list is returned, which is then
        // expected to be empty as well.
        return d.selectionType() == QLatin1String("Stage") ? d.stageSelectionObj()
                                                           : d.symbolSelectionObj();
    }

    QString publishedNames() const { return names(publishedList()); }

    // Logs the designer's selection signals and every item's selectedChanged into m_log.
    void record()
    {
        ZDesigner *d = &designer();
        const auto log = [this](const char *name) {
            // The inner lambda keeps just the character pointer. That is sound because every
            // caller passes a string literal, which lives as long as the program; a temporary
            // string would leave it dangling.
            return [this, name] { m_log << QString::fromLatin1(name); };
        };
        connect(d, &ZDesigner::selectTypeChanged, this, log("selectTypeChanged"));
        connect(d, &ZDesigner::symbolSelectionChanged, this, log("symbolSelectionChanged"));
        connect(d, &ZDesigner::stageSelectionChanged, this, log("stageSelectionChanged"));
        connect(d, &ZDesigner::selectionChanged, this, log("selectionChanged"));
        connect(d, &ZDesigner::editSymbolChanged, this, log("editSymbolChanged"));
        connect(d, &ZDesigner::editElementChanged, this, log("editElementChanged"));
        // Objects added to the map after this loop are not connected, so record() has to be called
        // once all the letters of a test are in place.
        for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
            const QString name = QString(QLatin1Char(it.key())) + ".selectedChanged";
            const auto entry = [this, name] { m_log << name; };
            // Symbols and stages each have their own selectedChanged signal, so the pointer is
            // cast to the matching class before connecting.
            if (auto *s = qobject_cast<ZSymbol *>(it.value()))
                connect(s, &ZSymbol::selectedChanged, this, entry);
            else if (auto *stage = qobject_cast<ZStage *>(it.value()))
                connect(stage, &ZStage::selectedChanged, this, entry);
        }
    }

    ZekraCoreFixture m_core;
    // The stages are held as QPointers, which become null if the document deletes them, so a stale
    // stage cannot be mistaken for a live one.
    QPointer<ZStage> m_main;
    QPointer<ZStage> m_stageA;
    QPointer<ZStage> m_stageB;
    // These are plain pointers that neither own nor track the objects. After a deletion the entry
    // may be compared but not followed, until init() clears the map.
    QHash<char, QObject *> m_objects;
    QStringList m_log;
};

// The Q_OBJECT class is defined in a source file and not in a header, so the moc output has to be
// included after it, as the next line does.
ZEKRA_TEST_MAIN(TestZDesignerSelection)
#include "tst_zdesignerselection.moc"

// The page: its ordered symbols and their stacking values through adding, moving and removing,
// the queries, the z helpers, the symbol behaviour that needs a page (rotation about the
// centre, stacking, editor rectangles), the page arguments list, the JSON form, and the
// blender that takes the page's symbols into its sources.
#include "ZTestCompare.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZBlender.h"
#include "document/ZDocument.h"
#include "document/ZNameIndex.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "editing/ZDesigner.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Library = ZTestTemplateLibrary;
using SymbolPtr = std::unique_ptr<ZSymbol>;
using PagePtr = std::unique_ptr<ZPage>;

// Expected result of zCeil when no symbol in the list lies above the one asked about.
const double kInf = std::numeric_limits<double>::infinity();

ZSymbolVisual *makeVisual()
{
    // The cast gives null when the created object is missing or is not a ZSymbolVisual, so a
    // caller has to test the result before using it.
    return qobject_cast<ZSymbolVisual *>(
        resource().createVisualByGuid(Library::visualGuid(), QVariant()));
}

// The returned symbol is on no page yet. The caller owns it until it is appended to a page; a
// symbol that stays outside, or is handed back later, has to be held in a SymbolPtr.
ZSymbol *makeSymbol(const QString &name, double z, const QPointF &position = QPointF())
{
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setName(name);
    symbol->setZ(z);
    symbol->setPosition(position);
    return symbol;
}

// A symbol with the test visual (editor rectangle 0, 0, 100, 80) whose box on the page is box.
ZSymbol *makeBoxSymbol(const QString &name, const QRectF &box, double z)
{
    // The box is split in two: its corner becomes the symbol's position and its size becomes the
    // visual's own box at the origin. A box of (20, 10, 50, 40) gives position (20, 10) and an own
    // box of (0, 0, 50, 40).
    ZSymbol *symbol = makeSymbol(name, z, box.topLeft());
    ZSymbolVisual *visual = makeVisual();
    // Without the visual the caller still gets a named and placed symbol, but its box is not set.
    if (!visual)
        return symbol;
    // Only the box is set here. The editor rectangle stays 100 by 80 whatever the size of box, so
    // tests with other sizes can tell which of the two rectangles a result was computed from.
    visual->setBbxOnSelf(QRectF(QPointF(0, 0), box.size()));
    symbol->setVisual(visual, false);
    return symbol;
}

// Joins the names with spaces, so that one string comparison checks both the content and the order
// of a list. This works as long as the names themselves hold no space.
QString names(const QList<ZSymbol *> &symbols)
{
    QStringList list;
    for (const ZSymbol *symbol : symbols)
        list.append(symbol->name());
    return list.join(QLatin1Char(' '));
}

// Same text form for the lists that the page hands out as QObject pointers. Each entry has to be a
// ZSymbol, because the result of the cast is used directly.
QString names(const QList<QObject *> &objects)
{
    QStringList list;
    for (const QObject *object : objects)
        list.append(qobject_cast<const ZSymbol *>(object)->name());
    return list.join(QLatin1Char(' '));
}

// The false passed to onSerialize selects writing; the loading test passes true to read from the
// object instead.
QJsonObject save(ZGrabObject *item)
{
    QJsonObject json;
    item->onSerialize(json, false);
    return json;
}

// An invalid value leaves the argument with the value it was created with. The result is null when
// createByType knows no such type, and otherwise belongs to the caller until a page takes it.
ZArgument *makeArgument(const QString &type, const QVariant &value = QVariant())
{
    ZArgument *argument = ZArgument::createByType(type);
    if (argument && value.isValid())
        argument->setValue(value);
    return argument;
}

using ZTestCompare::near;

} // namespace

// Qt Test runs the private slots one after the other, and a slot ending in _data supplies the rows
// for the slot of the same name. The tests share the running core in m_core but build their own
// pages, so they do not depend on symbols left by an earlier test.
class TestZPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The order matters: the templates and the test blender are put in the template folder
        // before the core starts, and the tests then fetch them by guid from the running core.
        // QVERIFY leaves the function at the first failure, so the core is not started on an
        // incomplete folder.
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(Library(m_core.templateFolder()).addTestBlender());
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    void newPage()
    {
        ZPage page;
        QVERIFY(page.isPage());
        QVERIFY(!page.isStage());
        QVERIFY(page.enableBlender());
        QCOMPARE(page.page(), &page);
        QCOMPARE(page.name(), QStringLiteral("GROUP"));
        QCOMPARE(page.getTypeInfo(), QStringLiteral("PAGE"));
        QVERIFY(!page.clip());
        QVERIFY(!page.blender());
        QVERIFY(page.guidBlender().isEmpty());
        QCOMPARE(page.childrenCount(), 0);
        QCOMPARE(page.argumentCount(), 0);
        QCOMPARE(page.bbxOnSelf(), QRectF());
        QCOMPARE(page.editorRect(), QRectF());
        // With no symbols the next free layer on top is 1; with symbols it is the highest z plus
        // one.
        QCOMPARE(page.topLayerZ(), 1.0);

        std::unique_ptr<ZGrabObject> made(ZGrabObject::createByTypeInfo(QStringLiteral("PAGE")));
        QVERIFY(qobject_cast<ZPage *>(made.get()));
        std::unique_ptr<ZGrabObject> compatible(page.createCompatibleInstance());
        // Comparing the meta-object pointers asks for exactly ZPage. A qobject_cast would also
        // accept a class derived from it, such as a stage if that derives from ZPage.
        QCOMPARE(compatible->metaObject(), &ZPage::staticMetaObject);
        QVERIFY(!compatible->parentItem());
    }

    // A script of operations on four symbols (A z 3, B z 1, C z 2, D z 1): "+X" appends X to
    // the page, "-X" removes it (kept), ">X" appends it to another page, "*XYZ" appends the
    // symbols at once, "/XYZ" removes them at once.
    void orderAndStacking_data()
    {
        // The column stored is the page's own list order, byZ runs from the lowest z to the
        // highest, and other is the stored order of the second page.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("byZ");
        QTest::addColumn<QString>("other");
        QTest::newRow("append keeps the order") << "+A +B +C +D"
                                                << "A B C D"
                                                << "B D C A"
                                                << "";
        // B and D both have z 1, so only the order of appending decides between them: D came first
        // and stays below B.
        QTest::newRow("equal z keeps the stored order") << "+D +B"
                                                        << "D B"
                                                        << "D B"
                                                        << "";
        QTest::newRow("append again changes nothing") << "+A +B +A"
                                                      << "A B"
                                                      << "B A"
                                                      << "";
        QTest::newRow("remove the middle") << "+A +B +C -B"
                                           << "A C"
                                           << "C A"
                                           << "";
        QTest::newRow("remove a stranger") << "+A -C"
                                           << "A"
                                           << "A"
                                           << "";
        // A loses its old first place when it is removed, so the stored order becomes B C A. Here
        // that happens to equal the order by z (1, 2, 3).
        QTest::newRow("append after removal goes last") << "+A +B +C -A +A"
                                                        << "B C A"
                                                        << "B C A"
                                                        << "";
        QTest::newRow("move away") << "+A +B +C >A"
                                   << "B C"
                                   << "B C"
                                   << "A";
        // The trip to the other page costs B its middle place: it comes back as the last stored
        // symbol. By z it is still the lowest.
        QTest::newRow("move away and back") << "+A +B +C >B +B"
                                            << "A C B"
                                            << "B C A"
                                            << "";
        // C is already on the page and keeps its first place. The batch then adds A and B, and its
        // second A is ignored.
        QTest::newRow("batch with repeats") << "+C *ABCA"
                                            << "C A B"
                                            << "B C A"
                                            << "";
        // Both symbols start on the other page and are taken from it in the order of the batch, D
        // before B. As their z is equal, that order also decides the order by z.
        QTest::newRow("batch from another page") << ">B >D +A *DB"
                                                 << "A D B"
                                                 << "D B A"
                                                 << "";
        // B is named twice in the removal; the second mention finds it already gone and does
        // nothing.
        QTest::newRow("batch removal with repeats") << "*ABCD /BDBA"
                                                    << "C"
                                                    << "C"
                                                    << "";
    }

    void orderAndStacking()
    {
        QFETCH(QString, script);
        QFETCH(QString, stored);
        QFETCH(QString, byZ);
        QFETCH(QString, other);

        // Pages first: the symbols go before them and leave their pages as they go.
        ZPage page;
        ZPage otherPage;
        // Indexed by letter: A is 3, B is 1, C is 2 and D is 1. The equal pair is there to
        // exercise ties.
        const double zs[] = { 3, 1, 2, 1 };
        std::vector<SymbolPtr> owned;
        QHash<QChar, ZSymbol *> symbols;
        for (int i = 0; i < 4; ++i) {
            const QChar letter(QLatin1Char('A' + i));
            // Each symbol gets a position of its own, (0, 0), (10, 5), (20, 10) and (30, 15), so
            // that a move between pages that disturbed a place would show in the checks at the
            // end.
            owned.emplace_back(makeSymbol(letter, zs[i], QPointF(10 * i, 5 * i)));
            symbols.insert(letter, owned.back().get());
        }
        // Turns the letters of a step into symbols, keeping order and repeats. A letter outside A
        // to D would give a null entry.
        const auto pick = [&symbols](const QString &letters) {
            QList<ZSymbol *> list;
            for (const QChar letter : letters)
                list.append(symbols.value(letter));
            return list;
        };

        for (const QString &step : script.split(QLatin1Char(' '))) {
            // The first character of a step is the operation and the rest are its symbols: "*DB"
            // is a batch append of D, then B.
            const QChar op = step.at(0);
            const QList<ZSymbol *> list = pick(step.mid(1));
            // The single operations use just the first letter. The removals pass false because
            // owned still holds the symbols and would otherwise delete them a second time.
            if (op == QLatin1Char('+'))
                page.appendSymbol(list.first());
            else if (op == QLatin1Char('-'))
                page.removeSymbol(list.first(), false);
            else if (op == QLatin1Char('>'))
                otherPage.appendSymbol(list.first());
            else if (op == QLatin1Char('*'))
                page.appendSymbols(list);
            else if (op == QLatin1Char('/'))
                page.removeSymbols(list, false);
        }

        QCOMPARE(names(page.storedSymbols()), stored);
        QCOMPARE(page.symbolChildrenName().join(QLatin1Char(' ')), byZ);
        // symbolChildrenObj lists the topmost symbol first and has to be the exact reverse of the
        // order by z, ties included: "B D C A" becomes "A C D B".
        QStringList topFirst = byZ.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::reverse(topFirst.begin(), topFirst.end());
        QCOMPARE(names(page.symbolChildrenObj()), topFirst.join(QLatin1Char(' ')));
        QCOMPARE(names(otherPage.storedSymbols()), other);
        QCOMPARE(page.childrenCount(), page.storedSymbols().size());

        // Every symbol keeps its name, z and place; its page field and parent item follow
        // the lists.
        for (int i = 0; i < 4; ++i) {
            ZSymbol *symbol = owned[i].get();
            QCOMPARE(symbol->name(), QString(QLatin1Char('A' + i)));
            QCOMPARE(symbol->z(), zs[i]);
            QCOMPARE(symbol->position(), QPointF(10 * i, 5 * i));
            // A symbol that is on neither page is expected to have a null page and a null parent
            // item.
            ZPage *expected = page.containsSymbol(symbol) ? &page
                : otherPage.containsSymbol(symbol)        ? &otherPage
                                                          : nullptr;
            QCOMPARE(symbol->page(), expected);
            // The cast gives both sides of the comparison the same pointer type, which QCOMPARE
            // needs.
            QCOMPARE(symbol->parentItem(), static_cast<QQuickItem *>(expected));
        }
    }

    void signalsOfAppendAndRemove()
    {
        ZPage page;
        ZPage other;
        SymbolPtr symbol(makeSymbol(QStringLiteral("S"), 1));
        ZArgument *argument = makeArgument(QStringLiteral("TEXT"));
        // The argument joins the page before the spies exist, so their counts start with the first
        // symbol operation.
        QVERIFY(page.appendArgument(argument));
        QSignalSpy pageChanged(&page, &ZPage::symbolChildrenChanged);
        QSignalSpy otherChanged(&other, &ZPage::symbolChildrenChanged);
        QSignalSpy symbolMoved(symbol.get(), &ZSymbol::pageChanged);
        // This signal serves as the sign that the page refreshes its arguments when its symbols
        // change.
        QSignalSpy refresh(argument, &ZArgument::refCountChanged);

        page.appendSymbol(symbol.get());
        QCOMPARE(pageChanged.count(), 1);
        QCOMPARE(symbolMoved.count(), 1);
        QCOMPARE(refresh.count(), 1);

        // Appending a symbol the page already has, appending null and removing null are silent:
        // both counts stay at 1.
        page.appendSymbol(symbol.get());
        page.appendSymbol(nullptr);
        page.removeSymbol(nullptr, true);
        QCOMPARE(pageChanged.count(), 1);
        QCOMPARE(symbolMoved.count(), 1);

        // Moving notifies each of the two pages once. The symbol reports a single change of page,
        // not one for leaving and one for arriving, so its count goes from 1 to 2.
        other.appendSymbol(symbol.get());
        QCOMPARE(pageChanged.count(), 2);
        QCOMPARE(otherChanged.count(), 1);
        QCOMPARE(symbolMoved.count(), 2);
        page.removeSymbol(symbol.get(), true); // not this page's: nothing happens
        QCOMPARE(symbol->page(), &other);

        // Batch operations notify once, also when they change nothing.
        page.appendSymbols({});
        // Goes from 2 to 3 although the batch was empty.
        QCOMPARE(pageChanged.count(), 3);
        QCOMPARE(refresh.count(), 2);
        // The symbol is on the other page, so it is neither removed nor deleted despite the true.
        // The page still notifies, from 3 to 4.
        page.removeSymbols({ symbol.get() }, true);
        QCOMPARE(pageChanged.count(), 4);
        QCOMPARE(symbol->page(), &other);
        // The null entry is skipped, and the move out of the other page counts once on each side.
        page.appendSymbols({ symbol.get(), nullptr });
        QCOMPARE(otherChanged.count(), 2);
        QCOMPARE(pageChanged.count(), 5);
        QCOMPARE(symbol->page(), &page);
    }

    void removalHandsBackOrDeletes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("del");
        // Three ways of removing, each with and without deletion, give six rows such as
        // "removeSymbols keep" and "removeSymbols delete".
        for (const char *how : { "removeSymbol", "removeSymbols", "clearSymbols" }) {
            QTest::addRow("%s keep", how) << how << false;
            QTest::addRow("%s delete", how) << how << true;
        }
    }

    void removalHandsBackOrDeletes()
    {
        QFETCH(QString, how);
        QFETCH(bool, del);
        // Declared before the page, whose destruction still notifies the watcher below.
        QPointer<ZSymbol> watched;
        // The lambdas below hold references to these flags. They are declared before the page for
        // the same reason as the pointer: they have to outlive it.
        bool aliveAtPageChanged = false;
        bool aliveAtChildrenChanged = false;
        ZPage page;
        ZSymbol *symbol = makeSymbol(QStringLiteral("Kept"), 7, QPointF(3, 4));
        symbol->setSize(QSizeF(30, 40));
        page.appendSymbol(symbol);
        // The pointer is set and the slots are connected after the append, so the signals of the
        // append itself cannot raise the flags.
        watched = symbol;
        connect(symbol, &ZSymbol::pageChanged, this,
                [&] { aliveAtPageChanged = !watched.isNull(); });
        connect(&page, &ZPage::symbolChildrenChanged, this,
                [&] { aliveAtChildrenChanged = !watched.isNull(); });

        // The batch names the symbol twice on purpose: with deletion on, the repeat must not lead
        // to a second delete.
        if (how == QLatin1String("removeSymbol"))
            page.removeSymbol(symbol, del);
        else if (how == QLatin1String("removeSymbols"))
            page.removeSymbols({ symbol, symbol }, del);
        else
            page.clearSymbols(del);

        QCOMPARE(page.childrenCount(), 0);
        // A slot on the symbol's pageChanged can still use the symbol, in all six rows.
        QVERIFY(aliveAtPageChanged);
        // The moment of deletion differs. removeSymbol notifies about the children first and
        // deletes afterwards, whereas removeSymbols and clearSymbols delete first. A slot on
        // symbolChildrenChanged therefore must not touch a removed symbol after those two.
        QCOMPARE(aliveAtChildrenChanged, how == QLatin1String("removeSymbol") || !del);
        QCOMPARE(watched.isNull(), del);
        if (!del) {
            // Takes ownership before the checks, so the symbol is freed even if one of them leaves
            // the function early.
            SymbolPtr handedBack(symbol);
            QVERIFY(!symbol->page());
            QVERIFY(!symbol->parentItem());
            QCOMPARE(symbol->name(), QStringLiteral("Kept"));
            QCOMPARE(symbol->z(), 7.0);
            QCOMPARE(symbol->position(), QPointF(3, 4));
            QCOMPARE(symbol->size(), QSizeF(30, 40));
        }
    }

    void symbolDeletedElsewhereLeavesThePage()
    {
        ZPage page;
        ZSymbol *gone = makeSymbol(QStringLiteral("Gone"), 1);
        page.appendSymbols({ makeSymbol(QStringLiteral("Stays"), 2), gone });
        QSignalSpy changed(&page, &ZPage::symbolChildrenChanged);
        // No removal call comes before this: the page has to notice the destruction by itself,
        // drop the pointer from its list and notify once.
        delete gone;
        QCOMPARE(changed.count(), 1);
        QCOMPARE(names(page.storedSymbols()), QStringLiteral("Stays"));
        page.clearSymbols(true);
    }

    void namesAndQueries()
    {
        ZPage page;
        page.appendSymbols({ makeSymbol(QStringLiteral("A"), 3), makeSymbol(QStringLiteral("B"), 1),
                             makeSymbol(QStringLiteral("C"), 2) });
        // A newcomer's name is made unique among its siblings.
        ZSymbol *twin = makeSymbol(QStringLiteral("A"), 0);
        page.appendSymbol(twin);
        // The newcomer is the one renamed, never the symbol already there. The lookup after it
        // proves this by z: "A" still finds the symbol with z 3, not the twin with z 0.
        QVERIFY(twin->name() != QLatin1String("A"));
        QCOMPARE(page.getSymbolByName(QStringLiteral("A"))->z(), 3.0);
        // The lookup is case-sensitive, and an empty name finds nothing.
        QVERIFY(!page.getSymbolByName(QStringLiteral("a")));
        QVERIFY(!page.getSymbolByName(QString()));

        // The stored order is A, B, C and the twin, and a count of 2 gives the two at its front. A
        // count above the size gives all four symbols; zero or a negative count gives an empty
        // list.
        QCOMPARE(names(page.lastAppendSymbol(2)), QStringLiteral("A B"));
        QCOMPARE(page.lastAppendSymbol(10).size(), 4);
        QVERIFY(page.lastAppendSymbol(0).isEmpty());
        QVERIFY(page.lastAppendSymbol(-3).isEmpty());

        // A group: its page's symbols are found one level down, not two.
        auto *groupPage = new ZPage();
        auto *deeperPage = new ZPage();
        ZSymbol *group = makeSymbol(QStringLiteral("Group"), 5);
        ZSymbol *inner = makeSymbol(QStringLiteral("Inner"), 1);
        ZSymbol *deeperGroup = makeSymbol(QStringLiteral("DeeperGroup"), 2);
        // A page set as the visual of a symbol makes that symbol a group. The nesting built here
        // is page, Group, Inner and DeeperGroup, and inside DeeperGroup the symbol Deepest.
        group->setVisual(groupPage, false);
        deeperGroup->setVisual(deeperPage, false);
        groupPage->appendSymbols({ inner, deeperGroup });
        deeperPage->appendSymbol(makeSymbol(QStringLiteral("Deepest"), 1));
        page.appendSymbol(group);
        // A group cannot take itself or a group above it.
        deeperPage->appendSymbol(group);
        // The batch form has to refuse both symbols too: deeperGroup would end up inside itself,
        // and group lies above it. Accepting either would close a loop in the tree. deeperPage
        // keeps just Deepest.
        deeperPage->appendSymbols({ deeperGroup, group });
        QCOMPARE(group->page(), &page);
        QCOMPARE(deeperGroup->page(), groupPage);
        QCOMPARE(deeperPage->childrenCount(), 1);
        // querySymbol looks at the page's own symbols and at those of its groups, whereas
        // getSymbolByName stays on the page itself. Deepest is two levels down and is found by
        // neither.
        QCOMPARE(page.querySymbol(QStringLiteral("Inner")), inner);
        QCOMPARE(page.querySymbol(QStringLiteral("B")), page.getSymbolByName("B"));
        QVERIFY(!page.getSymbolByName(QStringLiteral("Inner")));
        QVERIFY(!page.querySymbol(QStringLiteral("Deepest")));

        // The layer list opens expanded groups one level, topmost first.
        QCOMPARE(names(page.symbolChildrenWithBlenderSourceObj()),
                 "Group DeeperGroup Inner A C B " + twin->name());
        // Collapsing the group takes its symbols out of the layer list. symbolChildrenObj lists
        // only the page's own symbols in any case. The order follows z from the top: 5, 3, 2, 1
        // and 0 for the twin.
        group->setExpand(false);
        QCOMPARE(names(page.symbolChildrenWithBlenderSourceObj()), "Group A C B " + twin->name());
        QCOMPARE(names(page.symbolChildrenObj()), "Group A C B " + twin->name());
    }

    // A batch of newcomers gets the names that appending them one by one gives: each made
    // unique among the page's symbols and the newcomers before it.
    void batchNamesMatchOneByOne()
    {
        // Covers a repeated name that the page has, a numbered name that the page has, a repeated
        // name that is new to it, and no name at all.
        const QStringList incoming = { QStringLiteral("A"),  QStringLiteral("A"),
                                       QStringLiteral("B1"), QStringLiteral("C"),
                                       QStringLiteral("C"),  QString() };
        const auto namesAfter = [&incoming](bool batch) {
            // Both runs start with cleared name indexes; numbers remembered from the first run
            // could otherwise change the names given in the second.
            clearNameIndexes();
            ZPage page;
            page.appendSymbols(
                { makeSymbol(QStringLiteral("A"), 1), makeSymbol(QStringLiteral("B1"), 2) });
            QList<ZSymbol *> newcomers;
            for (const QString &name : incoming)
                newcomers.append(makeSymbol(name, 3));
            if (batch) {
                page.appendSymbols(newcomers);
            } else {
                // qAsConst keeps the range loop from detaching the shared list.
                for (ZSymbol *symbol : qAsConst(newcomers))
                    page.appendSymbol(symbol);
            }
            QStringList result;
            for (const ZSymbol *symbol : qAsConst(newcomers))
                result.append(symbol->name());
            // Deletes the newcomers as well, so this has to come after their names have been
            // copied.
            page.clearSymbols(true);
            return result;
        };
        // The page holds A and B1. The first A becomes A1 and the second A2, B1 becomes B2, the
        // first C is free and stays, and the second C becomes C1.
        const QStringList oneByOne = namesAfter(false);
        QCOMPARE(namesAfter(true), oneByOne);
        // The newcomer without a name and without a visual is new: named by its kind.
        QCOMPARE(oneByOne.join(QLatin1Char(',')), QStringLiteral("A1,A2,B2,C,C1,图层1"));
        // Leaves no remembered names behind for the tests that follow.
        clearNameIndexes();
    }

    void zHelpers_data()
    {
        QTest::addColumn<QList<double>>("zs");
        // Positions in zs, with -1 for a symbol that is not in the list. The column ceilOfFirst is
        // zCeil for the first symbol of zs, so it does not depend on the subset.
        QTest::addColumn<QList<int>>("subset");
        QTest::addColumn<double>("floor");
        QTest::addColumn<double>("ceil");
        QTest::addColumn<double>("ceilOfFirst");
        // Sorted, the values are 1, 2, 4 and 5. The first symbol has z 4, so its next higher
        // neighbour is 5 in the rows that use this list.
        const QList<double> zs { 4, 1, 5, 2 };
        // The lowest symbol is in the subset, so the floor is 0. The subset also reaches the top,
        // and the ceiling is the highest z plus one, 6.
        QTest::newRow("all") << zs << QList<int> { 0, 1, 2, 3 } << 0.0 << 6.0 << 5.0;
        // The subset has z 5 and 4. The floor is the next value below it, 2. As the lowest symbol
        // is not in the subset, the ceiling is the top's own z, 5, and not 6.
        QTest::newRow("top but not lowest") << zs << QList<int> { 2, 0 } << 2.0 << 5.0 << 5.0;
        QTest::newRow("lowest") << zs << QList<int> { 1 } << 0.0 << 2.0 << 5.0;
        // For z 2 the bounds are the direct neighbours, 1 and 4.
        QTest::newRow("middle") << zs << QList<int> { 3 } << 1.0 << 4.0 << 5.0;
        QTest::newRow("top alone") << zs << QList<int> { 2 } << 4.0 << 5.0 << 5.0;
        // A single symbol is lowest and top at once: floor 0 and ceiling 3 + 1 = 4. Nothing lies
        // above it, so zCeil is infinite.
        QTest::newRow("one symbol")
            << QList<double> { 3 } << QList<int> { 0 } << 0.0 << 4.0 << kInf;
        // A symbol that is not among all symbols is left out instead of indexing outside.
        QTest::newRow("stranger in the subset") << zs << QList<int> { 3, -1 } << 1.0 << 4.0 << 5.0;
        // With the stranger left out the subset is empty, and the bounds are those of the whole
        // list, 0 and 6.
        QTest::newRow("only a stranger") << zs << QList<int> { -1 } << 0.0 << 6.0 << 5.0;
    }

    void zHelpers()
    {
        QFETCH(QList<double>, zs);
        QFETCH(QList<int>, subset);
        QFETCH(double, floor);
        QFETCH(double, ceil);
        QFETCH(double, ceilOfFirst);
        ZPage page;
        QList<ZSymbol *> all;
        for (double z : zs) {
            // The page renames the repeated "S", which does not matter here because the helpers
            // work on pointers and z.
            all.append(makeSymbol(QStringLiteral("S"), z));
            page.appendSymbol(all.last());
        }
        SymbolPtr stranger(makeSymbol(QStringLiteral("Stranger"), 3));
        QList<ZSymbol *> chosen;
        for (int i : subset)
            chosen.append(i < 0 ? stranger.get() : all.at(i));

        // No row expects -1, so a result the helper failed to write would show up.
        double f = -1;
        double c = -1;
        ZPage::zCeilFloor(all, chosen, f, c);
        QCOMPARE(f, floor);
        QCOMPARE(c, ceil);
        QCOMPARE(ZPage::zCeil(all, all.first()), ceilOfFirst);
        // The page's own rule for a new top layer: 6 for the list of four and 4 for the single
        // symbol.
        QCOMPARE(page.topLayerZ(), *std::max_element(zs.begin(), zs.end()) + 1);
    }

    void zCeilEdges()
    {
        ZPage page;
        QList<ZSymbol *> all;
        for (double z : { 2.0, 5.0, 1.0 }) {
            all.append(makeSymbol(QStringLiteral("S"), z));
            page.appendSymbol(all.last());
        }
        SymbolPtr stranger(makeSymbol(QStringLiteral("Stranger"), 9));
        // The values are 2, 5 and 1. The symbol with z 5 has nothing above it, and the lowest one
        // has 2 as its next higher value.
        QCOMPARE(ZPage::zCeil(all, all.at(1)), kInf);
        QCOMPARE(ZPage::zCeil(all, all.at(2)), 2.0);
        // Not in the list: the lowest z.
        QCOMPARE(ZPage::zCeil(all, stranger.get()), 1.0);
        double f = -1;
        double c = -1;
        // The overload for one symbol: for z 2 the neighbours are 1 and 5.
        ZPage::zCeilFloor(all, all.at(0), f, c);
        QCOMPARE(f, 1.0);
        QCOMPARE(c, 5.0);
    }

    void sortingIsStable()
    {
        ZPage page;
        ZSymbol *a = makeBoxSymbol(QStringLiteral("A"), QRectF(10, 30, 50, 10), 1);
        ZSymbol *b = makeBoxSymbol(QStringLiteral("B"), QRectF(10, 0, 20, 60), 1);
        ZSymbol *c = makeBoxSymbol(QStringLiteral("C"), QRectF(0, 20, 100, 10), 1);
        page.appendSymbols({ a, b, c });
        const QList<ZSymbol *> list { a, b, c };
        // With both flags true the left edges of the boxes are sorted upwards: C at 0, then A and
        // B at 10. The tie keeps the order of the list, A before B.
        QCOMPARE(names(ZPage::getSortedSymbolsByX(list, true, true)), QStringLiteral("C A B"));
        // With both flags false the right edges are sorted downwards: C at 100, A at 60, B at 30.
        QCOMPARE(names(ZPage::getSortedSymbolsByX(list, false, false)), QStringLiteral("C A B"));
        QCOMPARE(names(ZPage::getSortedSymbolsByY(list, true, true)), QStringLiteral("B C A"));
        // The first flag now selects the bottom edges, still upwards: C at 30, A at 40, B at 60.
        // With top edges the result was B, C, A from 0, 20 and 30.
        QCOMPARE(names(ZPage::getSortedSymbolsByY(list, false, true)), QStringLiteral("C A B"));
        // The z values are all 1, so the list comes back in its own order.
        QCOMPARE(names(ZPage::getSortedSymbolsByZ(list, false)), QStringLiteral("A B C"));
        QCOMPARE(names(ZPage::getSortedSymbolsByAnchor(list)), QStringLiteral("A B C"));
    }

    void symbolOnAPage()
    {
        ZPage page;
        ZSymbol *symbol = makeBoxSymbol(QStringLiteral("S"), QRectF(50, 60, 100, 80), 2);
        page.appendSymbols({ symbol, makeSymbol(QStringLiteral("Low"), 1),
                             makeSymbol(QStringLiteral("High"), 3) });
        // The box has the size of the test visual's editor rectangle, which makes the editor
        // rectangle and the box of the page equal. Low and High have no visual here and add
        // nothing to either.
        QCOMPARE(symbol->editorRectOnParent(), QRectF(50, 60, 100, 80));
        QCOMPARE(page.editorRect(), QRectF(50, 60, 100, 80));
        QCOMPARE(page.bbxOnSelf(), QRectF(50, 60, 100, 80));

        // Rotation turns about the centre of the editor rectangle, which keeps its place.
        symbol->setRotationZ(90);
        QCOMPARE(symbol->rotation(), 90.0);
        // The centre of the own rectangle, (50, 40), lies at (50 + 50, 60 + 40) = (100, 100) on
        // the page and has to stay there after the turn.
        QVERIFY(near(symbol->mapToItem(&page, QPointF(50, 40)), QPointF(100, 100), 1e-9));
        // The rectangle is reported as if unturned: it stays 100 wide and 80 high even at 90
        // degrees, where the area covered is 80 wide and 100 high.
        QVERIFY(near(symbol->editorRectOnParent(), QRectF(50, 60, 100, 80), 1e-9));
        symbol->setRotationZ(0);
        // Turning back restores the old position, so the shift that keeps the centre in place does
        // not add up over several turns.
        QVERIFY(near(symbol->position(), QPointF(50, 60), 1e-9));

        // Stacking values among the page's symbols (z 1, 2, 3).
        ZSymbol *low = page.getSymbolByName(QStringLiteral("Low"));
        ZSymbol *high = page.getSymbolByName(QStringLiteral("High"));
        // The top layer is the highest z plus one, 3 + 1. The bottom layer is half of the lowest
        // z, 1 / 2, so it stays above zero.
        QCOMPARE(symbol->topLayerZ(), 4.0);
        QCOMPARE(symbol->bottomLayerZ(), 0.5);
        // One step up goes past a single neighbour: z 1 moves between 2 and 3, to 2.5. The symbol
        // with z 2 has to pass 3, which has nothing above it, and gets 3.5.
        QCOMPARE(low->upLayerZ(), 2.5);
        QCOMPARE(symbol->upLayerZ(), 3.5);
        // Already on top, so the value stays as it is.
        QCOMPARE(high->upLayerZ(), 3.0);
        // One step down works the same way: z 3 moves between 1 and 2, to 1.5, and z 2 moves below
        // the lowest, to 0.5.
        QCOMPARE(high->downLayerZ(), 1.5);
        QCOMPARE(symbol->downLayerZ(), 0.5);
        QCOMPARE(page.topLayerZ(), 4.0);

        page.removeSymbol(symbol, false);
        // The page handed the symbol back, so it needs an owner again. Without a page its
        // rectangle is empty and its top layer is -1.
        SymbolPtr off(symbol);
        QCOMPARE(symbol->editorRectOnParent(), QRectF());
        QCOMPARE(symbol->topLayerZ(), -1.0);
    }

    void groupInsideAStage()
    {
        ZStage stage;
        QVERIFY(stage.isStage());
        QVERIFY(!stage.enableBlender());
        ZSymbol *group = makeSymbol(QStringLiteral("Group"), 1, QPointF(100, 50));
        auto *groupPage = new ZPage();
        group->setVisual(groupPage, false);
        group->setScale(2);
        stage.appendSymbol(group);
        ZSymbol *inner = makeBoxSymbol(QStringLiteral("Inner"), QRectF(10, 10, 20, 20), 1);
        groupPage->appendSymbol(inner);

        QCOMPARE(stage.stage(), &stage);
        QCOMPARE(groupPage->stage(), &stage);
        // The ancestors run from the nearest page outwards to the stage, while ancestorSymbols
        // gives the groups in between.
        QCOMPARE(inner->ancestors(), (QList<ZPage *> { groupPage, &stage }));
        QCOMPARE(inner->ancestorSymbols(), QList<ZSymbol *> { group });
        // The group stands at (100, 50) with scale 2, so (10, 10) becomes (100 + 2 * 10, 50 + 2 *
        // 10) = (120, 70). Sizes double as well: a rectangle of 5 by 5 becomes 10 by 10.
        QCOMPARE(groupPage->mapToStage(QPointF(10, 10)), QPointF(120, 70));
        QCOMPARE(groupPage->mapFromStage(QPointF(120, 70)), QPointF(10, 10));
        QCOMPARE(groupPage->mapRectToStage(QRectF(0, 0, 5, 5)), QRectF(100, 50, 10, 10));
        QCOMPARE(groupPage->mapRectFromStage(QRectF(100, 50, 10, 10)), QRectF(0, 0, 5, 5));
        // The ratio equals the scale of the group, the only scaling between this page and the
        // stage.
        QCOMPARE(groupPage->scaleRatioStage2Page(), 2.0);

        // A stage never takes a blender.
        QSignalSpy blenderChanged(&stage, &ZPage::blenderChanged);
        // The guid is that of an existing blender, so it is the stage that declines it, and
        // without a signal.
        stage.setGuidBlender(Library::blenderGuid());
        QVERIFY(!stage.blender());
        QCOMPARE(blenderChanged.count(), 0);

        // Without a stage the mapping leaves its argument alone.
        ZPage loose;
        QVERIFY(!loose.stage());
        QCOMPARE(loose.mapToStage(QPointF(3, 4)), QPointF(3, 4));
        QCOMPARE(loose.mapRectFromStage(QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
    }

    void adjustEditorRect()
    {
        ZPage page;
        ZSymbol *left = makeBoxSymbol(QStringLiteral("L"), QRectF(0, 0, 100, 80), 1);
        ZSymbol *right = makeBoxSymbol(QStringLiteral("R"), QRectF(100, 20, 100, 80), 2);
        page.appendSymbols({ left, right });
        right->setRotationZ(30);
        // Read after the rotation and before the change, because both the target and the expected
        // centres are computed from this rectangle.
        const QRectF old = page.editorRect();
        QSignalSpy changed(&page, &ZSymbolVisual::editorRectChanged);

        // Moved and stretched: the centres follow the new rectangle.
        const QRectF target(old.x() + 10, old.y() + 20, old.width() * 2, old.height());
        // Shifted by (10, 20) and stretched to twice the width; the height stays.
        page.setEditorRect(target);
        QCOMPARE(changed.count(), 1);
        // Takes a centre relative to the old corner, scales it and adds it to the new corner. The
        // old corner is (0, 0), so the centre (50, 40) of the left symbol is expected at (50 * 2 +
        // 10, 40 + 20) = (110, 60).
        const auto mapped = [&](const QPointF &c, double sx, double sy, const QRectF &to) {
            return QPointF((c.x() - old.x()) * sx + to.x(), (c.y() - old.y()) * sy + to.y());
        };
        QVERIFY(
            near(left->editorRectOnParent().center(), mapped(QPointF(50, 40), 2, 1, target), 1e-9));
        // Moving and stretching leave the angle alone; only mirroring changes it.
        QCOMPARE(right->rotationZ(), 30.0);

        // Mirrored horizontally: rotations are mirrored too.
        const QRectF before = page.editorRect();
        // A negative width that starts at the right edge covers the same area and stands for a
        // horizontal mirror.
        page.adjustEditorRect(QRectF(before.right(), before.y(), -before.width(), before.height()),
                              false);
        // The angle becomes 360 minus its old value: 30 gives 330, and 0 gives 360, which is not
        // brought back to 0.
        QCOMPARE(right->rotationZ(), 330.0);
        QCOMPARE(left->rotationZ(), 360.0);
        // Mirrored vertically.
        const QRectF again = page.editorRect();
        page.adjustEditorRect(QRectF(again.x(), again.bottom(), again.width(), -again.height()),
                              true);
        // 390 turns like 30: the vertical rule adds 180 to a value in [0, 360].
        QCOMPARE(right->rotationZ(), 390.0);
    }

    void arguments()
    {
        // Held by pointer because the page has to be destroyed before the test ends.
        PagePtr page(new ZPage());
        QSignalSpy changed(page.get(), &ZPage::argsChanged);
        QVERIFY(!page->existArgs(QString()));
        QVERIFY(!page->insertArgument(0, nullptr));

        ZArgument *text = makeArgument(QStringLiteral("TEXT"), QStringLiteral("hello"));
        ZArgument *image = makeArgument(QStringLiteral("IMAGE"));
        ZArgument *set = makeArgument(QStringLiteral("IMAGE_SET"),
                                      QVariantList { QStringLiteral("a"), QStringLiteral("b") });
        QVERIFY(page->appendArgument(text));
        // The same argument cannot be in the list twice. The refused call emits nothing, as the
        // count of 3 below shows.
        QVERIFY(!page->appendArgument(text));
        // Out-of-range positions are brought into the list.
        QVERIFY(page->insertArgument(99, set));
        QVERIFY(page->insertArgument(-5, image));
        // One signal for each of the three accepted insertions. The position 99 put set at the end
        // and -5 put image at the front.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(page->arguments(), (QList<QObject *> { image, text, set }));
        QCOMPARE(page->indexOfArgument(set), 2);
        QCOMPARE(page->indexOfArgument(nullptr), -1);
        QCOMPARE(text->owner(), static_cast<ZEditable *>(page.get()));

        // Asking for IMAGE also gives the IMAGE_SET argument, in list order. An empty type gives
        // all three.
        QCOMPARE(page->args(QStringLiteral("IMAGE")), (QList<ZArgument *> { image, set }));
        QCOMPARE(page->args(QString()).size(), 3);
        QVERIFY(page->args(QStringLiteral("VIDEO")).isEmpty());
        QVERIFY(page->existArgs(QString()));
        QVERIFY(page->existArgs(set->name()));
        // Names, not types, are looked for.
        QVERIFY(!page->existArgs(set->type()));
        // The second parameter is the index where the search starts: set is at index 2, so a
        // search from 2 finds it and one from 3, past the end, gives null.
        QCOMPARE(page->findArgument(set->name(), 2), set);
        QVERIFY(!page->findArgument(set->name(), 3));
        QVERIFY(!page->findArgument(QStringLiteral("nothing"), 0));

        // Handed back: no owner, still alive.
        QVERIFY(page->removeArgument(text, false));
        // The argument has already left the list, so a second removal reports false.
        QVERIFY(!page->removeArgument(text, false));
        QVERIFY(!text->owner());
        std::unique_ptr<ZArgument> keptText(text);
        // Deleted elsewhere: leaves the list.
        delete image;
        QCOMPARE(page->arguments(), QList<QObject *> { set });

        changed.clear();
        QPointer<ZArgument> watched(set);
        // The release passes ownership to the page, so the following clear may delete the
        // argument.
        page->appendArgument(keptText.release());
        page->clearArguments(true);
        // One signal for the append, then three during the clear, which removes two arguments.
        QCOMPARE(changed.count(), 1 + 2 + 1);
        QVERIFY(watched.isNull());
        QCOMPARE(page->argumentCount(), 0);

        // The page deletes its arguments with itself; a kept pointer sees that.
        QPointer<ZArgument> last(makeArgument(QStringLiteral("URL")));
        // The page takes ownership here, so resetting it is what empties the pointer.
        page->appendArgument(last);
        page.reset();
        QVERIFY(last.isNull());
    }

    void usedResourcesOfSymbolsAndArguments()
    {
        ZPage page;
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/data/picture.png"));
        page.appendArgument(makeArgument(QStringLiteral("IMAGE"), file));
        ZSymbol *symbol = makeBoxSymbol(QStringLiteral("S"), QRectF(0, 0, 10, 10), 1);
        const QUrl other = QUrl::fromLocalFile(QStringLiteral("/data/other.png"));
        // The URL is stored as plain text in an attribute of the visual, and the page still has to
        // report it as a resource, next to the value of the image argument.
        symbol->visual()->attribute()->setProperty("label", other.toString());
        page.appendSymbol(symbol);
        QSet<QUrl> urls;
        QVERIFY(page.usedResources(urls));
        QVERIFY(urls.contains(file));
        QVERIFY(urls.contains(other));
    }

    void jsonRoundTrip()
    {
        ZPage page;
        ZSymbol *one = makeBoxSymbol(QStringLiteral("One"), QRectF(10, 20, 100, 80), 1);
        ZSymbol *two = makeBoxSymbol(QStringLiteral("Two"), QRectF(60, 30, 100, 80), 2);
        two->addElement(qobject_cast<ZSymbolEffect *>(
            resource().createEffectByGuid(Library::effectGuid(), QVariant())));
        // The group brings a nested page into the JSON, so that saving and loading have to go down
        // a level.
        ZSymbol *group = makeSymbol(QStringLiteral("Group"), 3);
        auto *groupPage = new ZPage();
        group->setVisual(groupPage, false);
        groupPage->appendSymbol(makeBoxSymbol(QStringLiteral("Inner"), QRectF(1, 2, 3, 4), 1));
        page.appendSymbols({ one, two, group });
        page.appendArgument(makeArgument(QStringLiteral("TEXT"), QStringLiteral("hello")));
        page.appendArgument(makeArgument(QStringLiteral("IMAGE_SET"),
                                         QVariantList { QStringLiteral("file:///a.png") }));
        page.setGuidBlender(Library::blenderGuid());
        // Without this check the comparisons below could agree simply because neither side has a
        // blender.
        QVERIFY(page.blender());

        const QJsonObject json = save(&page);
        QCOMPARE(json.value("type_info").toString(), QStringLiteral("PAGE"));
        QCOMPARE(json.value("children").toArray().size(), 3);
        QCOMPARE(json.value("blender").toString(), Library::blenderGuid());
        QCOMPARE(json.value("args").toArray().size(), 2);

        // Loading works on a copy, so the JSON used in the later comparisons stays as it was
        // saved.
        QJsonObject copy = json;
        std::unique_ptr<ZGrabObject> loadedItem(ZGrabObject::loadFromJson(copy));
        auto *loaded = qobject_cast<ZPage *>(loadedItem.get());
        QVERIFY(loaded);
        // Saving the loaded page again has to give the same text. Reading both sides back would
        // miss a field that is lost on loading, but here it would be absent from the second save.
        QCOMPARE(QJsonDocument(save(loaded)).toJson(), QJsonDocument(json).toJson());
        QCOMPARE(names(loaded->storedSymbols()), QStringLiteral("One Two Group"));
        QCOMPARE(loaded->getSymbolByName("Two")->effect()->effects().size(), 1);
        auto *loadedGroup = qobject_cast<ZPage *>(loaded->getSymbolByName("Group")->visual());
        QVERIFY(loadedGroup);
        QCOMPARE(loadedGroup->childrenCount(), 1);
        QVERIFY(loaded->blender());
        // Having the guid is not enough: the blender has to be attached to the loaded page, not to
        // the original.
        QCOMPARE(loaded->blender()->parentItem(), static_cast<QQuickItem *>(loaded));
        QCOMPARE(qobject_cast<ZArgument *>(loaded->arguments().at(0))->value().toString(),
                 QStringLiteral("hello"));
        QCOMPARE(qobject_cast<ZArgument *>(loaded->arguments().at(1))->owner(),
                 static_cast<ZEditable *>(loaded));

        std::unique_ptr<ZGrabObject> cloned(page.clone());
        QVERIFY(qobject_cast<ZPage *>(cloned.get()));
        // A clone keeps names, z and arguments as they are, since its JSON equals that of the
        // original.
        QCOMPARE(save(cloned.get()), json);
    }

    void jsonWritesOnlyWhatThePageHas()
    {
        ZPage page;
        const QJsonObject json = save(&page);
        // A page without symbols, blender or arguments leaves these keys out and does not write
        // empty values.
        QVERIFY(!json.contains("children"));
        QVERIFY(!json.contains("blender"));
        QVERIFY(!json.contains("args"));
    }

    void jsonLoadingAddsAndSkipsBadEntries_data()
    {
        // The test page starts with one symbol and one argument, so both counts are one higher
        // than the number of entries that the JSON adds.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("children");
        QTest::addColumn<int>("arguments");
        QTest::addColumn<QString>("blender");
        QTest::newRow("adds to what is there")
            << QByteArray(
                   R"({"children": [{"name": "N"}], "args": [{"type": "URL", "name": "U"}]})")
            << 2 << 2 << QString();
        // Of the four children only the object counts, giving 1 + 1 = 2. Neither element of args
        // is an object, so the one existing argument remains.
        QTest::newRow("non-object elements skipped")
            << QByteArray(R"({"children": [1, "x", null, {"name": "N"}], "args": [3, []]})") << 2
            << 1 << QString();
        // Type names are case-sensitive: "text" is as unknown as a missing type.
        QTest::newRow("unknown argument type skipped")
            << QByteArray(
                   R"({"args": [{"type": "text"}, {"name": "no type"}, {"type": "UNKNOWN"}]})")
            << 1 << 1 << QString();
        QTest::newRow("wrong value types ignored")
            << QByteArray(R"({"children": {"name": "N"}, "args": "TEXT", "blender": 5})") << 1 << 1
            << QString();
        // A guid that leads to no blender is not kept, so guidBlender stays empty after loading.
        QTest::newRow("unknown blender")
            << QByteArray(R"({"blender": "no-such-blender"})") << 1 << 1 << QString();
        QTest::newRow("blender") << QByteArray(
                                        R"({"blender": "7E57A1A1-0000-4000-8000-000000000006"})")
                                 << 1 << 1 << Library::blenderGuid();
    }

    void jsonLoadingAddsAndSkipsBadEntries()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, children);
        QFETCH(int, arguments);
        QFETCH(QString, blender);
        ZPage page;
        page.appendSymbol(makeSymbol(QStringLiteral("Existing"), 1));
        page.appendArgument(makeArgument(QStringLiteral("TEXT")));
        QJsonObject object = QJsonDocument::fromJson(json).object();
        // A typing error in a row would parse to an empty object and could pass the rows that
        // expect no change, so it is ruled out first.
        QVERIFY(!object.isEmpty());
        // The clip flag of a loaded page is always off.
        object.insert("item_attributes", QJsonObject { { "clip", true } });
        // The true selects reading. The result is true even for the rows with bad entries, which
        // are skipped without failing the load.
        QVERIFY(page.onSerialize(object, true));
        QCOMPARE(page.childrenCount(), children);
        QCOMPARE(page.argumentCount(), arguments);
        QCOMPARE(page.guidBlender(), blender);
        QCOMPARE(page.blender() != nullptr, !blender.isEmpty());
        QVERIFY(page.getSymbolByName(QStringLiteral("Existing")));
        QVERIFY(!page.clip());
    }

    void blenderTakesThePageSymbols()
    {
        ZPage page;
        ZSymbol *low = makeBoxSymbol(QStringLiteral("Low"), QRectF(0, 0, 50, 40), 1);
        ZSymbol *mid = makeBoxSymbol(QStringLiteral("Mid"), QRectF(20, 10, 50, 40), 2);
        ZSymbol *top = makeBoxSymbol(QStringLiteral("Top"), QRectF(30, 20, 50, 40), 3);
        // Appended out of z order on purpose: the sources have to be filled by z and not by stored
        // order.
        page.appendSymbols({ top, low, mid });

        // The test owns this blender, because it is attached directly and not through the page's
        // guid.
        std::unique_ptr<ZBlender> blender(resource().createBlenderByGuid(Library::blenderGuid()));
        QVERIFY(blender);
        QVERIFY(!blender->attachToPage(nullptr));
        // The source rectangle of a blender on no page. A refused attach leaves it alone, and
        // detaching brings it back.
        QCOMPARE(blender->sourceRect(), QRectF(0, 0, 1, 1));
        QVERIFY(blender->attachToPage(&page));
        QCOMPARE(blender->blenderPage(), &page);
        QCOMPARE(blender->parentItem(), static_cast<QQuickItem *>(&page));
        // The sources lie at z 0 and 1, so the blender at 2 is stacked above both.
        QCOMPARE(blender->z(), 2.0);
        QQuickItem *source1 = blender->source1();
        QQuickItem *source2 = blender->source2();
        QCOMPARE(source1->parentItem(), static_cast<QQuickItem *>(&page));
        QCOMPARE(source1->z(), 0.0);
        QCOMPARE(source2->z(), 1.0);
        QVERIFY(!source1->isVisible() && !source2->isVisible());
        // source2 takes the topmost symbol and source1 takes the others.
        QCOMPARE(low->parentItem(), source1);
        QCOMPARE(mid->parentItem(), source1);
        QCOMPARE(top->parentItem(), source2);
        QCOMPARE(blender->property("heldSymbols").toInt(), 3);
        // The union of the boxes: Top reaches furthest, to 30 + 50 = 80 and 20 + 40 = 60. The
        // editor rectangles of 100 by 80 would have given a larger area.
        QCOMPARE(blender->sourceRect(), QRectF(0, 0, 80, 60));
        QCOMPARE(QRectF(blender->position(), blender->size()), QRectF(0, 0, 80, 60));
        // Symbols keep their place on the page while the sources hold them.
        QCOMPARE(mid->editorRectOnParent(), QRectF(20, 10, 100, 80));

        // The sources follow the page's symbols.
        ZSymbol *newTop = makeBoxSymbol(QStringLiteral("NewTop"), QRectF(0, 0, 10, 10), 9);
        // With z 9 the newcomer becomes the topmost and takes over source2, so Top moves down to
        // source1. Removing it reverses this.
        page.appendSymbol(newTop);
        QCOMPARE(newTop->parentItem(), source2);
        QCOMPARE(top->parentItem(), source1);
        page.removeSymbol(newTop, true);
        QCOMPARE(top->parentItem(), source2);
        // A change of z alone has to redistribute the symbols: Top falls below Low, and Mid with z
        // 2 is now the highest.
        top->setZ(0);
        QCOMPARE(top->parentItem(), source1);
        QCOMPARE(mid->parentItem(), source2);

        // With one symbol, source1 is source2.
        page.removeSymbols({ low, top }, true);
        QCOMPARE(blender->source1(), blender->source2());

        // Detaching returns the symbol to the page and takes the blender and its source off it.
        blender->detachFromPage();
        QCOMPARE(mid->parentItem(), static_cast<QQuickItem *>(&page));
        QVERIFY(!blender->parentItem());
        QVERIFY(!source1->parentItem());
        QCOMPARE(blender->sourceRect(), QRectF(0, 0, 1, 1));
        QCOMPARE(QRectF(blender->position(), blender->size()), QRectF(0, 0, 1, 1));

        // A blender deleted while attached gives the symbols back first.
        QVERIFY(blender->attachToPage(&page));
        // The only symbol left counts as the topmost one and goes to source2.
        QCOMPARE(mid->parentItem(), blender->source2());
        blender.reset();
        QCOMPARE(mid->parentItem(), static_cast<QQuickItem *>(&page));
    }

    // While the designer edits inside a group whose page blends its symbols in a region other
    // than the union, the blender shows its sources faintly; back on the stage they hide.
    void blenderSourcesFollowTheDesignPage_data()
    {
        QTest::addColumn<int>("region");
        QTest::addColumn<bool>("faint");
        QTest::newRow("union: never shown") << int(ZBlender::SOURCE1_OR_SOURCE2) << false;
        QTest::newRow("intersection: shown") << int(ZBlender::SOURCE1_AND_SOURCE2) << true;
        QTest::newRow("difference: shown") << int(ZBlender::SOURCE2_NOT_SOURCE1) << true;
    }

    void blenderSourcesFollowTheDesignPage()
    {
        QFETCH(int, region);
        QFETCH(bool, faint);
        QVERIFY(document().create());
        ZStage *stage = document().mainStage();
        QVERIFY(stage);
        // Starts from the stage, so that the later switch to the group's page is a real change of
        // the design page.
        designer().setDesignPage(stage);
        ZSymbol *group = makeSymbol(QStringLiteral("Blended"), 1);
        auto *groupPage = new ZPage();
        group->setVisual(groupPage, false);
        stage->appendSymbol(group);
        groupPage->appendSymbols(
            { makeBoxSymbol(QStringLiteral("Low"), QRectF(0, 0, 50, 40), 1),
              makeBoxSymbol(QStringLiteral("Top"), QRectF(30, 20, 50, 40), 2) });
        groupPage->setGuidBlender(Library::blenderGuid());
        ZBlender *blender = groupPage->blender();
        QVERIFY(blender);
        // The rows carry the region as an int, hence the cast back to the enum.
        blender->setBlenderRegion(ZBlender::BlenderRegion(region));

        designer().setDesignPage(groupPage);
        for (QQuickItem *source : { blender->source1(), blender->source2() }) {
            // The faint rows show both sources at opacity 0.2; in the union row they stay hidden
            // and keep full opacity.
            QCOMPARE(source->isVisible(), faint);
            QCOMPARE(source->opacity(), faint ? 0.2 : 1.0);
        }

        // Leaving the group hides the sources again and also resets their opacity to 1.
        designer().setDesignPage(stage);
        for (QQuickItem *source : { blender->source1(), blender->source2() }) {
            QVERIFY(!source->isVisible());
            QCOMPARE(source->opacity(), 1.0);
        }
        // Deletes the group together with its page and blender. The design page is the stage again
        // by now, so the designer is not left with a deleted page.
        stage->removeSymbol(group, true);
    }

    void sourceRectByRegion_data()
    {
        // The numbers are the values of ZBlender::BlenderRegion, in the order the row names give.
        QTest::addColumn<int>("region");
        QTest::addColumn<QRectF>("lower");
        QTest::addColumn<QRectF>("upper");
        QTest::addColumn<QRectF>("expected");
        // The two boxes overlap from x 30 to 50 and from y 20 to 40. The "and" row expects that
        // area of 20 by 20, and the "or" row the union of 80 by 60.
        const QRectF a(0, 0, 50, 40);
        const QRectF b(30, 20, 50, 40);
        QTest::newRow("or") << 0 << a << b << QRectF(0, 0, 80, 60);
        QTest::newRow("and") << 1 << a << b << QRectF(30, 20, 20, 20);
        QTest::newRow("source1 not source2") << 2 << a << b << a;
        QTest::newRow("source2 not source1") << 3 << a << b << b;
        // Each of the four numbers is rounded up by itself: 10.2 to 11, 3.5 to 4, 5.1 to 6, while
        // 2 stays.
        QTest::newRow("rounded up") << 3 << a << QRectF(10.2, 3.5, 5.1, 2) << QRectF(11, 4, 6, 2);
        // Boxes that do not meet give an empty rectangle at the origin.
        QTest::newRow("and without overlap")
            << 1 << a << QRectF(200, 200, 10, 10) << QRectF(0, 0, 0, 0);
    }

    void sourceRectByRegion()
    {
        QFETCH(int, region);
        QFETCH(QRectF, lower);
        QFETCH(QRectF, upper);
        QFETCH(QRectF, expected);
        ZPage page;
        page.appendSymbols({ makeBoxSymbol(QStringLiteral("Lower"), lower, 1),
                             makeBoxSymbol(QStringLiteral("Upper"), upper, 2) });
        page.setGuidBlender(Library::blenderGuid());
        ZBlender *blender = page.blender();
        QVERIFY(blender);
        // The spies start after the blender is in place, so they count only what the change of
        // region causes.
        QSignalSpy regionChanged(blender, &ZBlender::blenderRegionChanged);
        QSignalSpy boxChanged(&page, &ZGrabObject::bbxOnSelfChanged);
        blender->setBlenderRegion(ZBlender::BlenderRegion(region));
        // Region 0 is what a new blender starts with. Setting it again changes nothing and emits
        // nothing.
        QCOMPARE(regionChanged.count(), region == 0 ? 0 : 1);
        QCOMPARE(boxChanged.count() > 0, region != 0);
        QCOMPARE(blender->sourceRect(), expected);
        // With a blender the page takes its box and its editor rectangle from the source rectangle
        // of the blender and not from the symbols, so a change of region changes the page's extent
        // too.
        QCOMPARE(page.bbxOnSelf(), expected);
        QCOMPARE(page.editorRect(), expected);
        QCOMPARE(QRectF(blender->position(), blender->size()), expected);
    }

    void setGuidBlender()
    {
        ZPage page;
        page.appendSymbol(makeBoxSymbol(QStringLiteral("S"), QRectF(0, 0, 10, 10), 1));
        ZSymbol *symbol = page.getSymbolByName(QStringLiteral("S"));
        QSignalSpy changed(&page, &ZPage::blenderChanged);

        page.setGuidBlender(Library::blenderGuid());
        // A guarded pointer, so that the deletion of the blender further down can be seen.
        QPointer<ZBlender> first = page.blender();
        QVERIFY(first);
        QCOMPARE(page.blenderName(), QStringLiteral("Test blender"));
        // Setting the same guid again keeps the existing blender and emits nothing.
        page.setGuidBlender(Library::blenderGuid());
        QCOMPARE(page.blender(), first.data());
        QCOMPARE(changed.count(), 1);

        // An empty guid removes the blender: it is deleted during the call, and the symbol is a
        // direct child of the page again.
        page.setGuidBlender(QString());
        QVERIFY(first.isNull());
        QVERIFY(!page.blender());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(symbol->parentItem(), static_cast<QQuickItem *>(&page));
        QVERIFY(page.blenderName().isEmpty());

        // An unknown guid leaves the page without a blender and with an empty guid. It still emits
        // blenderChanged, which takes the count from 2 to 3.
        page.setGuidBlender(QStringLiteral("no-such-blender"));
        QVERIFY(!page.blender());
        QVERIFY(page.guidBlender().isEmpty());
        QCOMPARE(changed.count(), 3);
    }

    void pageDeletesItsBlenderAndSymbols()
    {
        auto *page = new ZPage();
        ZSymbol *symbol = makeBoxSymbol(QStringLiteral("S"), QRectF(0, 0, 10, 10), 1);
        QPointer<ZSymbol> watchedSymbol(symbol);
        QPointer<ZSymbolVisual> watchedVisual(symbol->visual());
        page->appendSymbol(symbol);
        page->setGuidBlender(Library::blenderGuid());
        // The blender is attached when the page goes, so the symbol is then held by a source and
        // not directly by the page. It has to be deleted all the same, together with its visual.
        QPointer<ZBlender> watchedBlender(page->blender());
        QVERIFY(watchedBlender);
        delete page;
        QVERIFY(watchedBlender.isNull());
        QVERIFY(watchedSymbol.isNull());
        QVERIFY(watchedVisual.isNull());
    }

private:
    // One core for the whole class, started in initTestCase and stopped in cleanupTestCase.
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZPage)
#include "tst_zpage.moc"

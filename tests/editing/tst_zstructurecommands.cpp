// The structure commands: adding and removing symbols and stages, moving stages, grouping
// and ungrouping. Each is pushed on the history and undone and redone; the replay check
// compares the whole document, and every class goes through each way a command is destroyed
// (stack cleared while done or undone, discarded by a push, dropped by the undo limit).
#include "ZHistoryReplay.h"
#include "ZTestCommands.h"
#include "ZTestCompare.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "editing/Commands/CommonEditCommands/ZAddStageCommand.h"
#include "editing/Commands/CommonEditCommands/ZAddSymbolCommand.h"
#include "editing/Commands/CommonEditCommands/ZAddSymbolsCommand.h"
#include "editing/Commands/CommonEditCommands/ZMoveStageCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveStageCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveSymbolCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveSymbolsCommand.h"
#include "editing/Commands/CommonEditCommands/ZSymbolGroupCommand.h"
#include "editing/Commands/CommonEditCommands/ZSymbolUngroupCommand.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QHash>
#include <QJsonObject>
#include <QLineF>
#include <QPointer>
#include <QSet>
#include <QUndoStack>

#include <algorithm>

namespace {

using Library = ZTestTemplateLibrary;

ZStage *mainStage()
{
    return document().mainStage();
}

int steps()
{
    return history().undoStack()->count();
}

// A free symbol with the test visual (100 x 80).
ZSymbol *newSymbol(const QString &name = QString(), double z = 0, QPointF position = QPointF())
{
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(qobject_cast<ZSymbolVisual *>(
                          resource().createVisualByGuid(Library::visualGuid(), QVariant())),
                      false);
    if (!name.isEmpty())
        symbol->setName(name);
    symbol->setZ(z);
    symbol->setPosition(position);
    return symbol;
}

ZSymbol *placeSymbol(ZPage *page, double z, QPointF position = QPointF(),
                     const QString &name = QString())
{
    ZSymbol *symbol = newSymbol(name, z, position);
    page->appendSymbol(symbol);
    return symbol;
}

// A group symbol on page at z; its own page is returned in groupPage.
ZSymbol *placeGroup(ZPage *page, double z, ZPage **groupPage)
{
    ZSymbol *group = ZSymbol::createSymbol();
    group->setName(QStringLiteral("Group"));
    group->setZ(z);
    *groupPage = new ZPage();
    group->setVisual(*groupPage, false);
    page->appendSymbol(group);
    return group;
}

QList<double> zOf(const QList<ZSymbol *> &symbols)
{
    QList<double> zs;
    for (const ZSymbol *symbol : symbols)
        zs.append(symbol->z());
    return zs;
}

QSet<ZSymbol *> asSet(const QList<ZSymbol *> &symbols)
{
    return QSet<ZSymbol *>(symbols.begin(), symbols.end());
}

// Where a symbol is seen on page: two opposite corners of its editor rectangle.
QLineF seenAt(ZSymbol *symbol, ZPage *page)
{
    const QRectF rect = symbol->editorRectOnSelf();
    return QLineF(symbol->mapToItem(page, rect.topLeft()),
                  symbol->mapToItem(page, rect.bottomRight()));
}

using ZTestCompare::near;

QJsonObject documentJson()
{
    QJsonObject json;
    document().onSerialize(json, false);
    return json;
}

QString replayFailure(const QList<ZHistoryReplay::Edit> &edits)
{
    QString failure;
    return ZHistoryReplay::run(edits, &failure) ? QString() : failure;
}

} // namespace

class TestZStructureCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    void init()
    {
        QVERIFY(document().create());
        QCOMPARE(designer().designPage(), mainStage());
        QCOMPARE(steps(), 0);
    }

    void cleanup()
    {
        explorer()->setCurrentTool(nullptr);
        designer().unselectAll();
        document().close();
        QCOMPARE(steps(), 0);
    }

    // One added symbol goes on top of the page and keeps that z through undo and redo.
    void addSymbolTakesTopLayer_data()
    {
        QTest::addColumn<QList<double>>("pageZs");
        QTest::addColumn<double>("expected");

        QTest::newRow("empty page") << QList<double>() << 1.0;
        QTest::newRow("page with symbols") << QList<double> { 3, 10, 2 } << 11.0;
    }

    void addSymbolTakesTopLayer()
    {
        QFETCH(QList<double>, pageZs);
        QFETCH(double, expected);

        ZStage *page = mainStage();
        for (double z : pageZs)
            placeSymbol(page, z);
        ZSymbol *symbol = newSymbol();
        history().push(new ZAddSymbolCommand(page, symbol));
        QCOMPARE(symbol->page(), page);
        QCOMPARE(symbol->z(), expected);

        designer().select(static_cast<QObject *>(symbol), true);
        history().undo();
        QCOMPARE(symbol->page(), nullptr);
        QVERIFY(designer().noSelection());
        history().redo();
        QCOMPARE(symbol->page(), page);
        QCOMPARE(symbol->z(), expected);
    }

    // Several added symbols: just above the selection's top on the design page, else on top
    // of the page; the z values are fixed when the command is built.
    void addSymbolsZOrder_data()
    {
        QTest::addColumn<QList<double>>("pageZs");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("onDesignPage");
        QTest::addColumn<QList<double>>("expected");

        QTest::newRow("selection top 4, next above 10")
            << QList<double> { 1, 4, 10 } << QList<int> { 0, 1 } << true
            << QList<double> { 5, 6, 7 };
        QTest::newRow("nothing above the selection")
            << QList<double> { 1, 4 } << QList<int> { 1, 0 } << true << QList<double> { 5, 6, 7 };
        QTest::newRow("narrow gap above the selection")
            << QList<double> { 4, 7 } << QList<int> { 0 } << true << QList<double> { 4.5, 5, 5.5 };
        QTest::newRow("no selection")
            << QList<double> { 1, 4, 10 } << QList<int>() << true << QList<double> { 11, 12, 13 };
        QTest::newRow("empty page")
            << QList<double>() << QList<int>() << true << QList<double> { 1, 2, 3 };
        QTest::newRow("not the design page") << QList<double> { 1, 4, 10 } << QList<int> { 1 }
                                             << false << QList<double> { 11, 12, 13 };
    }

    void addSymbolsZOrder()
    {
        QFETCH(QList<double>, pageZs);
        QFETCH(QList<int>, selected);
        QFETCH(bool, onDesignPage);
        QFETCH(QList<double>, expected);

        ZPage *page = mainStage();
        if (!onDesignPage) {
            auto *stage = new ZStage();
            document().appendStage(stage);
            page = stage;
        }
        QList<ZSymbol *> placed;
        for (double z : pageZs)
            placed.append(placeSymbol(page, z));
        // The selection lies on the design page; for another page it is one at z 4 of the
        // design page, which must not count.
        QList<ZSymbol *> selection;
        for (int i : selected)
            selection.append(onDesignPage ? placed.at(i) : placeSymbol(mainStage(), 4));
        designer().select(selection, true);
        QCOMPARE(asSet(designer().symbolSelection()), asSet(selection));

        const QList<ZSymbol *> added { newSymbol(), newSymbol(), newSymbol() };
        history().push(new ZAddSymbolsCommand(page, added));
        QCOMPARE(zOf(added), expected);
        for (ZSymbol *symbol : added)
            QCOMPARE(symbol->page(), page);

        history().undo();
        for (ZSymbol *symbol : added)
            QCOMPARE(symbol->page(), nullptr);
        QVERIFY(designer().noSelection());
        history().redo();
        QCOMPARE(zOf(added), expected);
        for (ZSymbol *symbol : added)
            QCOMPARE(symbol->page(), page);
    }

    // The removal changes neither z nor position, and undo brings the symbol back as it was.
    void removeSymbolKeepsPlace()
    {
        ZStage *page = mainStage();
        placeSymbol(page, 1);
        ZSymbol *symbol = placeSymbol(page, 7.5, QPointF(33, 44));
        designer().select(static_cast<QObject *>(symbol), true);

        history().push(new ZRemoveSymbolCommand(page, symbol));
        QCOMPARE(symbol->page(), nullptr);
        QVERIFY(designer().noSelection());
        QCOMPARE(symbol->z(), 7.5);
        QCOMPARE(symbol->position(), QPointF(33, 44));

        history().undo();
        QCOMPARE(symbol->page(), page);
        QCOMPARE(symbol->z(), 7.5);
        QCOMPARE(symbol->position(), QPointF(33, 44));
    }

    // Removing several symbols makes the selection tool current; undo brings them back,
    // selected, with the selection tool current again.
    void removeSymbolsReselects()
    {
        ZStage *page = mainStage();
        ZSymbol *a = placeSymbol(page, 1, QPointF(10, 20));
        ZSymbol *b = placeSymbol(page, 2, QPointF(30, 40));
        ZSymbol *c = placeSymbol(page, 3);
        designer().select(QList<ZSymbol *> { a, b }, true);

        explorer()->setCurrentTool(nullptr);
        history().push(new ZRemoveSymbolsCommand(page, { a, b }));
        QCOMPARE(a->page(), nullptr);
        QCOMPARE(b->page(), nullptr);
        QCOMPARE(c->page(), page);
        QVERIFY(designer().noSelection());
        QCOMPARE(explorer()->currentTool(), &selector());

        explorer()->setCurrentTool(nullptr);
        designer().select(static_cast<QObject *>(c), true);
        history().undo();
        QCOMPARE(a->page(), page);
        QCOMPARE(b->page(), page);
        QCOMPARE(zOf({ a, b }), (QList<double> { 1, 2 }));
        QCOMPARE(b->position(), QPointF(30, 40));
        QCOMPARE(asSet(designer().symbolSelection()), (QSet<ZSymbol *> { a, b }));
        QCOMPARE(explorer()->currentTool(), &selector());
    }

    // A remove command takes only what its redo finds in place, and owns (and deletes) only
    // that; for anything else both directions leave the document alone.
    void removeOnlyWhatRedoTook_data()
    {
        QTest::addColumn<QString>("scenario");

        QTest::newRow("symbol of another page") << "symbol";
        QTest::newRow("symbols partly on the page") << "symbols";
        QTest::newRow("main stage") << "main stage";
        QTest::newRow("stage outside the document") << "free stage";
        QTest::newRow("group of another page") << "group";
    }

    void removeOnlyWhatRedoTook()
    {
        QFETCH(QString, scenario);

        ZDocument &doc = document();
        auto *other = new ZStage();
        doc.appendStage(other);
        ZSymbol *onMain = placeSymbol(mainStage(), 1);
        ZSymbol *elsewhere = placeSymbol(other, 1);
        ZPage *groupPage = nullptr;
        ZSymbol *group = placeGroup(other, 2, &groupPage);
        ZSymbol *inGroup = placeSymbol(groupPage, 1);
        auto *freeStage = new ZStage();
        const QJsonObject before = documentJson();

        QUndoCommand *command = nullptr;
        QList<QPointer<QObject>> taken;
        if (scenario == QLatin1String("symbol")) {
            command = new ZRemoveSymbolCommand(mainStage(), elsewhere);
        } else if (scenario == QLatin1String("symbols")) {
            command = new ZRemoveSymbolsCommand(mainStage(), { elsewhere, onMain });
            taken << onMain;
        } else if (scenario == QLatin1String("main stage")) {
            command = new ZRemoveStageCommand(mainStage());
        } else if (scenario == QLatin1String("free stage")) {
            command = new ZRemoveStageCommand(freeStage);
        } else {
            command = new ZSymbolUngroupCommand(mainStage(), group);
        }
        const QList<QPointer<QObject>> kept { elsewhere, group,       inGroup, other,
                                              freeStage, mainStage(), onMain };

        history().push(command);
        QCOMPARE(onMain->page(), taken.isEmpty() ? mainStage() : nullptr);
        QCOMPARE(elsewhere->page(), other);
        QCOMPARE(group->page(), other);
        QCOMPARE(doc.stages(), QList<ZStage *> { other });
        QCOMPARE(freeStage->stageIndex(), -2);
        QCOMPARE(inGroup->page(), groupPage);
        history().undo();
        QCOMPARE(documentJson(), before);
        history().redo();
        history().undoStack()->clear();
        for (const QPointer<QObject> &object : kept)
            QCOMPARE(object.isNull(), taken.contains(object));
        QCOMPARE(elsewhere->page(), other);
        QCOMPARE(group->page(), other);
        delete freeStage;
    }

    // A command whose page is gone changes nothing and keeps owning what it took out.
    void goneTargetKeepsOwnership()
    {
        auto *stage = new ZStage();
        document().appendStage(stage);
        QPointer<ZSymbol> symbol = placeSymbol(stage, 1);
        history().push(new ZRemoveSymbolCommand(stage, symbol));
        document().removeStage(stage, true);
        QVERIFY(symbol);
        history().undo();
        QCOMPARE(symbol->page(), nullptr);
        history().undoStack()->clear();
        QVERIFY(symbol.isNull());
    }

    // After a stage is removed its neighbour is current: the one before it, else the one that
    // took its place, else the main stage. Undo puts it back and restores the current stage.
    void removeStageCurrentIndex_data()
    {
        QTest::addColumn<int>("stageCount");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("currentAfter");

        QTest::newRow("first of four") << 4 << 0 << 2 << 0;
        QTest::newRow("only stage") << 1 << 0 << 0 << -1;
        QTest::newRow("fourth of four") << 4 << 3 << 1 << 2;
        QTest::newRow("second, main stage current") << 4 << 1 << -1 << 0;
    }

    void removeStageCurrentIndex()
    {
        QFETCH(int, stageCount);
        QFETCH(int, removed);
        QFETCH(int, current);
        QFETCH(int, currentAfter);

        ZDocument &doc = document();
        for (int i = 0; i < stageCount; ++i)
            doc.appendStage(new ZStage());
        const QList<ZStage *> stages = doc.stages();
        ZStage *stage = stages.at(removed);
        designer().setCurrentStageIndex(current);
        ZStage *currentStage = designer().currentStage();

        history().push(new ZRemoveStageCommand(stage));
        QVERIFY(!doc.containsStage(stage));
        QCOMPARE(stage->stageIndex(), -2);
        QCOMPARE(designer().currentStageIndex(), currentAfter);

        history().undo();
        QCOMPARE(doc.stages(), stages);
        QCOMPARE(designer().currentStage(), currentStage);
        history().redo();
        QCOMPARE(designer().currentStageIndex(), currentAfter);
    }

    // An added stage is inserted before the index (appended for an index outside the list)
    // and designed; undo takes it out and returns to the stage that was current.
    void addStage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("landsAt");

        QTest::newRow("before index 1") << 1 << 1;
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("beyond the list") << 7 << 3;
        QTest::newRow("negative") << -1 << 3;
    }

    void addStage()
    {
        QFETCH(int, index);
        QFETCH(int, landsAt);

        ZDocument &doc = document();
        for (int i = 0; i < 3; ++i)
            doc.appendStage(new ZStage());
        const QList<ZStage *> stages = doc.stages();
        designer().setCurrentStageIndex(1);
        ZStage *current = designer().currentStage();

        auto *stage = new ZStage();
        history().push(new ZAddStageCommand(stage, index));
        QCOMPARE(doc.indexOfStage(stage), landsAt);
        QCOMPARE(designer().designPage(), stage);
        history().undo();
        QCOMPARE(doc.stages(), stages);
        QCOMPARE(stage->stageIndex(), -2);
        QCOMPARE(designer().currentStage(), current);
        history().redo();
        QCOMPARE(doc.indexOfStage(stage), landsAt);
    }

    void moveStage_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");

        QTest::newRow("first to last") << 0 << 2 << "BCA";
        QTest::newRow("last to first") << 2 << 0 << "CAB";
        QTest::newRow("count names the last") << 3 << 0 << "CAB";
        QTest::newRow("to the count places last") << 0 << 3 << "BCA";
        QTest::newRow("same place") << 1 << 1 << "ABC";
    }

    void moveStage()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);

        ZDocument &doc = document();
        QHash<ZStage *, QChar> letters;
        for (QChar letter : QStringLiteral("ABC")) {
            auto *stage = new ZStage();
            doc.appendStage(stage);
            letters.insert(stage, letter);
        }
        auto orderNow = [&] {
            QString text;
            for (ZStage *stage : doc.stages())
                text.append(letters.value(stage));
            return text;
        };
        history().push(new ZMoveStageCommand(from, to));
        QCOMPARE(orderNow(), order);
        history().undo();
        QCOMPARE(orderNow(), QStringLiteral("ABC"));
        history().redo();
        QCOMPARE(orderNow(), order);
    }

    // Grouping gathers the symbols (lowest z first) into a new group ("组合2" beside a "组合1")
    // at the top z of them; they stay where they were seen. Undo gives them their z back and
    // selects them.
    void groupGathersByZ()
    {
        ZStage *page = mainStage();
        placeSymbol(page, 1, QPointF(), QStringLiteral("组合1"));
        ZSymbol *s9 = placeSymbol(page, 9, QPointF(200, 10));
        ZSymbol *s2 = placeSymbol(page, 2, QPointF(20, 30));
        ZSymbol *s5 = placeSymbol(page, 5, QPointF(60, 300));
        const QList<ZSymbol *> symbols { s9, s2, s5 };
        QList<QLineF> seen;
        for (ZSymbol *symbol : symbols)
            seen.append(seenAt(symbol, page));
        designer().select(symbols, true);

        auto *command = new ZSymbolGroupCommand(page, symbols, QString());
        history().push(command);
        QCOMPARE(s2->page()->symbolParent(), s9->page()->symbolParent());
        QPointer<ZSymbol> group = s2->page()->symbolParent();
        QVERIFY(group);
        QCOMPARE(group->page(), page);
        QCOMPARE(group->z(), 9.0);
        QCOMPARE(group->name(), QStringLiteral("组合2"));
        auto *groupPage = qobject_cast<ZPage *>(group->visual());
        QVERIFY(groupPage);
        QCOMPARE(groupPage->storedSymbols(), (QList<ZSymbol *> { s2, s5, s9 }));
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { group });
        for (int i = 0; i < symbols.size(); ++i)
            QVERIFY(near(seenAt(symbols.at(i), page), seen.at(i), 1e-6));

        history().undo();
        QCOMPARE(group->page(), nullptr);
        QCOMPARE(zOf(symbols), (QList<double> { 9, 2, 5 }));
        for (ZSymbol *symbol : symbols)
            QCOMPARE(symbol->page(), page);
        QCOMPARE(asSet(designer().symbolSelection()), asSet(symbols));

        // Every redo reuses the one group.
        history().redo();
        QCOMPARE(s5->page(), groupPage);
        QCOMPARE(groupPage->symbolParent(), group.data());
        QCOMPARE(group->page(), page);
    }

    // A group being designed is left for its page by undoing the grouping or by the
    // ungrouping; the symbols dimmed around it get their full opacity back, and undoing the
    // ungrouping leaves the page designed.
    void leavingAnEnteredGroup()
    {
        ZStage *page = mainStage();
        ZSymbol *outside = placeSymbol(page, 1);
        ZSymbol *a = placeSymbol(page, 2);
        ZSymbol *b = placeSymbol(page, 3);

        history().push(new ZSymbolGroupCommand(page, { a, b }, QString()));
        ZPage *groupPage = a->page();
        designer().setDesignPage(groupPage);
        QVERIFY(outside->focusOpacity() < 1);
        history().undo();
        QCOMPARE(designer().designPage(), page);
        QCOMPARE(outside->focusOpacity(), 1.0);

        history().redo();
        ZSymbol *group = groupPage->symbolParent();
        designer().setDesignPage(groupPage);
        history().push(new ZSymbolUngroupCommand(page, group));
        QCOMPARE(designer().designPage(), page);
        QCOMPARE(outside->focusOpacity(), 1.0);
        history().undo();
        QCOMPARE(designer().designPage(), page);
        QCOMPARE(group->page(), page);
    }

    // The ungrouped symbols share the free z interval around the group evenly, lowest first.
    void ungroupSpreadsOverFreeInterval_data()
    {
        QTest::addColumn<QList<double>>("others");
        QTest::addColumn<double>("groupZ");
        QTest::addColumn<QList<double>>("expected");

        QTest::newRow("only symbol: 0 to z + 1")
            << QList<double>() << 3.0 << QList<double> { 1, 2 };
        QTest::newRow("between two symbols")
            << QList<double> { 1, 7 } << 3.0 << QList<double> { 2.5, 4 };
        QTest::newRow("topmost: below to own z")
            << QList<double> { 1 } << 5.0 << QList<double> { 2, 3 };
    }

    void ungroupSpreadsOverFreeInterval()
    {
        QFETCH(QList<double>, others);
        QFETCH(double, groupZ);
        QFETCH(QList<double>, expected);

        ZStage *page = mainStage();
        for (double z : others)
            placeSymbol(page, z);
        ZPage *groupPage = nullptr;
        ZSymbol *group = placeGroup(page, groupZ, &groupPage);
        // Stored against their stacking: the upper one first.
        ZSymbol *upper = placeSymbol(groupPage, 20);
        ZSymbol *lower = placeSymbol(groupPage, 10);

        history().push(new ZSymbolUngroupCommand(page, group));
        QCOMPARE(group->page(), nullptr);
        QCOMPARE(zOf({ lower, upper }), expected);
        QCOMPARE(asSet(designer().symbolSelection()), (QSet<ZSymbol *> { lower, upper }));
        history().undo();
        QCOMPARE(groupPage->storedSymbols(), (QList<ZSymbol *> { upper, lower }));
        QCOMPARE(zOf({ lower, upper }), (QList<double> { 10, 20 }));
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { group });
    }

    // Ungrouping a rotated group keeps every symbol where it was seen and adds the group's
    // rotation to its own; undo restores each symbol exactly as it was in the group, its
    // name included, and the next redo names it on the page as the first did.
    void ungroupRotatedGroup()
    {
        ZStage *page = mainStage();
        placeSymbol(page, 1, QPointF(), QStringLiteral("Twin"));
        ZPage *groupPage = nullptr;
        ZSymbol *group = placeGroup(page, 2, &groupPage);
        ZSymbol *b = placeSymbol(groupPage, 2, QPointF(150.25, 60.5), QStringLiteral("Other"));
        ZSymbol *a = placeSymbol(groupPage, 1, QPointF(0.1, 0.2), QStringLiteral("Twin"));
        b->setRotationZ(15.3);
        group->setPosition(QPointF(300, 200));
        group->setRotationZ(30);
        const QList<ZSymbol *> children { a, b };

        struct State
        {
            QPointF position;
            double rotation;
            double z;
            QString name;
            QLineF seen;
        };
        QList<State> before;
        for (ZSymbol *child : children)
            before.append({ child->position(), child->rotationZ(), child->z(), child->storedName(),
                            seenAt(child, page) });

        history().push(new ZSymbolUngroupCommand(page, group));
        QCOMPARE(group->page(), nullptr);
        QVERIFY(groupPage->storedSymbols().isEmpty());
        QStringList pageNames;
        for (int i = 0; i < children.size(); ++i) {
            ZSymbol *child = children.at(i);
            QCOMPARE(child->page(), page);
            QCOMPARE(child->rotationZ(), before.at(i).rotation + 30);
            QVERIFY2(near(seenAt(child, page), before.at(i).seen, 1e-6),
                     qPrintable(QStringLiteral("symbol %1 moved").arg(i)));
            pageNames.append(child->storedName());
        }
        QVERIFY(pageNames.at(0) != QLatin1String("Twin"));

        history().undo();
        QCOMPARE(groupPage->storedSymbols(), (QList<ZSymbol *> { b, a }));
        for (int i = 0; i < children.size(); ++i) {
            ZSymbol *child = children.at(i);
            const State &was = before.at(i);
            QCOMPARE(child->page(), groupPage);
            // Exactly, not within a tolerance.
            QVERIFY(child->position() == was.position);
            QVERIFY(child->rotationZ() == was.rotation);
            QVERIFY(child->z() == was.z);
            QCOMPARE(child->storedName(), was.name);
        }
        QCOMPARE(group->page(), page);
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { group });

        history().redo();
        for (int i = 0; i < children.size(); ++i)
            QCOMPARE(children.at(i)->storedName(), pageNames.at(i));
    }

    // Undo and redo of every class bring the whole document back exactly (in two rounds: the
    // group the second one takes apart is made outside the history).
    void replayEveryClass()
    {
        ZDocument &doc = document();
        ZStage *page = mainStage();
        ZHistory &h = history();
        for (int i = 0; i < 3; ++i)
            doc.appendStage(new ZStage());
        placeSymbol(page, 1, QPointF(5, 5), QStringLiteral("Base"));
        ZSymbol *top = placeSymbol(page, 3, QPointF(40, 50));
        designer().select(static_cast<QObject *>(top), true);

        ZSymbol *single = newSymbol();
        const QList<ZSymbol *> several { newSymbol(), newSymbol() };
        auto *added = new ZStage();
        QString failure = replayFailure({
            [&] { h.push(new ZAddSymbolCommand(page, single)); },
            [&] { h.push(new ZAddSymbolsCommand(page, several)); },
            // Undo appends: the symbol removed is the last one stored, so the order holds.
            [&] { h.push(new ZRemoveSymbolCommand(page, several.last())); },
            [&] {
                h.push(new ZRemoveSymbolsCommand(page, { single, several.first() }));
            },
            [&] { h.push(new ZAddStageCommand(added, 1)); },
            [&] { h.push(new ZRemoveStageCommand(doc.stages().at(2))); },
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        h.undoStack()->clear();

        // A rotated group, last on the page, whose symbol "Base" meets a namesake there.
        ZPage *groupPage = nullptr;
        ZSymbol *group = placeGroup(page, 5, &groupPage);
        ZSymbol *inner = placeSymbol(groupPage, 4, QPointF(10.5, 20.25), QStringLiteral("Base"));
        inner->setRotationZ(12.7);
        placeSymbol(groupPage, 2, QPointF(80, 0.3));
        group->setPosition(QPointF(123.4, 56.7));
        group->setRotationZ(30);
        failure = replayFailure({
            [&] { h.push(new ZMoveStageCommand(0, 2)); },
            [&] { h.push(new ZSymbolUngroupCommand(page, group)); },
            // The ungrouped symbols are now last on the page, in z order.
            [&] { h.push(new ZSymbolGroupCommand(page, page->storedSymbols().mid(2), QString())); },
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Each class through every way the stack destroys a command: it deletes what is out of
    // the document in the state it was left in, and nothing else.
    void ownership_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("path");

        const QStringList commands { "add symbol",     "add symbols", "remove symbol",
                                     "remove symbols", "add stage",   "remove stage",
                                     "move stage",     "group",       "ungroup" };
        const QStringList paths { "clear while done", "clear while undone", "discarded by a push",
                                  "dropped by the undo limit" };
        for (const QString &command : commands) {
            for (const QString &path : paths)
                QTest::newRow(qPrintable(command + QStringLiteral(": ") + path)) << command << path;
        }
    }

    void ownership()
    {
        QFETCH(QString, command);
        QFETCH(QString, path);

        ZDocument &doc = document();
        ZStage *page = mainStage();
        ZSymbol *filler = placeSymbol(page, 1);
        ZSymbol *a = placeSymbol(page, 2);
        ZSymbol *b = placeSymbol(page, 3);
        auto *stage = new ZStage();
        doc.appendStage(stage);
        doc.appendStage(new ZStage());
        ZPage *groupPage = nullptr;
        ZSymbol *group = placeGroup(page, 4, &groupPage);
        ZSymbol *inner = placeSymbol(groupPage, 1);

        // What the command holds out of the document when done, and when undone.
        QList<QPointer<QObject>> outWhenDone;
        QList<QPointer<QObject>> outWhenUndone;
        QList<QPointer<QObject>> all { filler, a, b, stage, group, inner, groupPage };
        QUndoCommand *built = nullptr;
        if (command == QLatin1String("add symbol")) {
            ZSymbol *symbol = newSymbol();
            built = new ZAddSymbolCommand(page, symbol);
            outWhenUndone << symbol;
        } else if (command == QLatin1String("add symbols")) {
            const QList<ZSymbol *> symbols { newSymbol(), newSymbol() };
            built = new ZAddSymbolsCommand(page, symbols);
            outWhenUndone << symbols.at(0) << symbols.at(1);
        } else if (command == QLatin1String("remove symbol")) {
            built = new ZRemoveSymbolCommand(page, a);
            outWhenDone << a;
        } else if (command == QLatin1String("remove symbols")) {
            built = new ZRemoveSymbolsCommand(page, { a, b });
            outWhenDone << a << b;
        } else if (command == QLatin1String("add stage")) {
            auto *added = new ZStage();
            built = new ZAddStageCommand(added, 0);
            outWhenUndone << added;
        } else if (command == QLatin1String("remove stage")) {
            built = new ZRemoveStageCommand(stage);
            outWhenDone << stage;
        } else if (command == QLatin1String("move stage")) {
            built = new ZMoveStageCommand(0, 1);
        } else if (command == QLatin1String("group")) {
            auto *grouping = new ZSymbolGroupCommand(page, { a, b }, QString());
            built = grouping;
        } else {
            built = new ZSymbolUngroupCommand(page, group);
            outWhenDone << group << groupPage;
        }
        all << outWhenDone << outWhenUndone;

        ZHistory &h = history();
        h.push(built);
        if (command == QLatin1String("group")) {
            // The group exists from here on: the command's while undone.
            outWhenUndone << a->page()->symbolParent() << a->page();
            all << outWhenUndone;
        }
        bool done = true;
        if (path == QLatin1String("clear while done")) {
            h.undoStack()->clear();
        } else if (path == QLatin1String("clear while undone")) {
            h.undo();
            done = false;
            h.undoStack()->clear();
        } else if (path == QLatin1String("discarded by a push")) {
            h.undo();
            done = false;
            h.push(new ZTestCommands::OpacityCommand(filler, 0.5));
            QCOMPARE(steps(), 1);
        } else {
            for (int i = 0; i < h.undoStack()->undoLimit(); ++i)
                h.push(new ZTestCommands::OpacityCommand(filler, 0.1 * (i + 1)));
            QCOMPARE(steps(), h.undoStack()->undoLimit());
        }

        const QList<QPointer<QObject>> &gone = done ? outWhenDone : outWhenUndone;
        for (const QPointer<QObject> &object : qAsConst(all))
            QCOMPARE(object.isNull(), gone.contains(object));
        // What is left is a sound document.
        QVERIFY(!documentJson().isEmpty());
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZStructureCommands)
#include "tst_zstructurecommands.moc"

// The commands that add, remove, move and replace the elements of symbols and stages: effects,
// effect groups, frames, visuals, backgrounds and map grids. Where each puts things, what undo
// and redo restore, and which objects each command deletes on every way out of the history.
#include "ZHistoryReplay.h"
#include "ZTestCommands.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "editing/Commands/CommonEditCommands/ZAddEffectCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyPageBackgroundCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolEffectCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolFrameCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolVisualCommand.h"
#include "editing/Commands/CommonEditCommands/ZMoveEffectCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveEffectCommmand.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "geo/MapStage/ZAddMapGridCommand.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"
#include "geo/MapStage/ZRemoveMapGridCommand.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QUndoStack>

#include <functional>

using Lib = ZTestTemplateLibrary;

namespace {

ZStage *mainStage()
{
    return document().mainStage();
}

ZSymbolVisual *newVisual()
{
    // The cast gives null when the factory returns nothing or another kind of visual, and that
    // null passes straight to the caller.
    return qobject_cast<ZSymbolVisual *>(
        resource().createVisualByGuid(Lib::visualGuid(), QVariant()));
}

ZSymbolFrame *newFrame()
{
    return qobject_cast<ZSymbolFrame *>(
        resource().createFrameByGuid(Lib::photoFrameGuid(), QVariant()));
}

ZBackground *newBackground()
{
    return resource().createBackgroundByGuid(Lib::backgroundGuid(), QVariant());
}

// An effect named tag (the name is saved, so the document's JSON shows the order).
ZSymbolEffect *newEffect(const QString &tag)
{
    auto *effect =
        qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(Lib::effectGuid(), QVariant()));
    // A failed creation returns null, so the names are set only on a real effect.
    if (effect) {
        // order() reads the object name, so this is the one the in-memory checks depend on.
        effect->setObjectName(tag);
        effect->setName(tag);
    }
    return effect;
}

// A group of the effects named by the letters of tags.
ZSymbolEffectGroup *newGroup(const QString &tags)
{
    // The group starts without a parent; the symbol or command it is handed to decides its fate.
    auto *group = new ZSymbolEffectGroup(nullptr);
    // One effect is made per letter, in reading order: "AB" gives A at index 0 and B at index 1.
    for (const QChar tag : tags)
        group->appendEffect(newEffect(tag));
    return group;
}

// A symbol with a visual on the main stage; with effects, also a group of those effects.
ZSymbol *placeSymbol(const QString &effects = QString())
{
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(newVisual(), false);
    // An empty string leaves the symbol with no group at all, which is the starting state the
    // first-effect cases need.
    if (!effects.isEmpty())
        symbol->setEffect(newGroup(effects), false);
    mainStage()->appendSymbol(symbol);
    return symbol;
}

// A map symbol on the main stage; its visual is the map stage returned.
ZMapStage *placeMap()
{
    ZSymbol *symbol = ZSymbol::createSymbol();
    auto *map = new ZMapStage();
    symbol->setVisual(map, false);
    mainStage()->appendSymbol(symbol);
    return map;
}

// The object names of the group's effects in order, e.g. "ABC".
QString order(const ZSymbolEffectGroup *group)
{
    QString text;
    // A null group and an empty group both give an empty string, so tests that care about the
    // difference check the pointer as well.
    if (group) {
        for (const ZSymbolEffect *effect : group->effects())
            text += effect->objectName();
    }
    return text;
}

QUndoStack *stack()
{
    return history().undoStack();
}

// A command of the test kit that changes nothing of interest: it fills the history.
void pushFiller()
{
    // The target outlives a single test because it is static. The QPointer turns null when a
    // closed document deletes the symbol, and the next call then places a new one.
    static QPointer<ZSymbol> target;
    // Reusing the target while it is still on the current main stage lets a long run of fillers
    // add just one symbol.
    if (!target || target->page() != mainStage())
        target = placeSymbol();
    // Half of the current opacity is a new value on each call, e.g. 1, 0.5, 0.25. Pushing onto a
    // stack with undone commands also makes QUndoStack delete those, which is how tests discard an
    // undone command.
    history().push(new ZTestCommands::OpacityCommand(target, target->opacityVs() / 2));
}

// One command under test with the two objects whose ownership it decides: the one it owns
// while done (what its redo took out of the document) and the one it owns while undone (what
// its undo took out). Either may be null.
struct Stake
{
    // A plain pointer is enough here, since the undo stack takes ownership once the command is
    // pushed.
    QUndoCommand *command = nullptr;
    // The QPointers turn null when the object is deleted, so a test can ask afterwards what became
    // of it without touching freed memory.
    QPointer<QObject> ownedWhenDone;
    QPointer<QObject> ownedWhenUndone;
};

// Builds the command named by kind on a fresh symbol, stage or map.
Stake makeStake(const QString &kind)
{
    // A kind that matches no branch returns with a null command, which ownership() catches before
    // pushing.
    Stake s;
    if (kind == QLatin1String("add effect")) {
        ZSymbol *symbol = placeSymbol(QStringLiteral("AB"));
        ZSymbolEffect *effect = newEffect(QStringLiteral("N"));
        // With no reference the new effect goes to the end of the group; while undone it is
        // outside the document and belongs to the command.
        s.command = new ZAddEffectCommand(symbol, effect, nullptr);
        s.ownedWhenUndone = effect;
    } else if (kind == QLatin1String("add first effect")) {
        // No group exists yet, so the command has to make one. The stake follows just the effect,
        // because the group remains on the symbol after undo.
        ZSymbol *symbol = placeSymbol();
        ZSymbolEffect *effect = newEffect(QStringLiteral("N"));
        s.command = new ZAddEffectCommand(symbol, effect, nullptr);
        s.ownedWhenUndone = effect;
    } else if (kind == QLatin1String("remove effect")) {
        ZSymbol *symbol = placeSymbol(QStringLiteral("ABC"));
        // The middle effect, B, is taken. Nothing is set for the undone state, since undo puts B
        // back and leaves nothing outside the document.
        ZSymbolEffect *effect = symbol->effect()->effects().at(1);
        s.command = new ZRemoveEffectCommmand(symbol, effect);
        s.ownedWhenDone = effect;
    } else if (kind == QLatin1String("move effect")) {
        ZSymbol *symbol = placeSymbol(QStringLiteral("ABC"));
        // A move takes nothing out of the document, so both stakes stay null and this kind only
        // checks that each exit from the history runs through.
        s.command = new ZMoveEffectCommand(symbol->effect(), 0, 2);
    } else if (kind == QLatin1String("effect group")) {
        ZSymbol *symbol = placeSymbol(QStringLiteral("AB"));
        ZSymbolEffectGroup *group = newGroup(QStringLiteral("XY"));
        // The old group is noted before the command exists, because symbol->effect() returns the
        // new group once the command has run.
        s.ownedWhenDone = symbol->effect();
        s.command = new ZModifySymbolEffectCommand(symbol, group);
        s.ownedWhenUndone = group;
    } else if (kind == QLatin1String("frame")) {
        ZSymbol *symbol = placeSymbol();
        // The first frame is set directly, without the history, so that the command has an old
        // frame to replace.
        symbol->setFrame(newFrame(), false, false);
        ZSymbolFrame *frame = newFrame();
        s.ownedWhenDone = symbol->frame();
        s.command = new ZModifySymbolFrameCommand(symbol, frame);
        s.ownedWhenUndone = frame;
    } else if (kind == QLatin1String("frame onto none")) {
        ZSymbol *symbol = placeSymbol();
        ZSymbolFrame *frame = newFrame();
        // There is no old frame here, so a command dropped while done has nothing to delete, and
        // the new frame must stay with the symbol.
        s.command = new ZModifySymbolFrameCommand(symbol, frame);
        s.ownedWhenUndone = frame;
    } else if (kind == QLatin1String("visual")) {
        ZSymbol *symbol = placeSymbol();
        ZSymbolVisual *visual = newVisual();
        s.ownedWhenDone = symbol->visual();
        s.command = new ZModifySymbolVisualCommand(symbol, visual, nullptr);
        s.ownedWhenUndone = visual;
    } else if (kind == QLatin1String("visual as child")) {
        ZSymbol *symbol = placeSymbol();
        ZSymbolVisual *visual = newVisual();
        s.ownedWhenDone = symbol->visual();
        s.command = new QUndoCommand(QStringLiteral("replace visual"));
        // The child registers itself with its parent through the constructor. The parent then runs
        // it on redo and undo and deletes it, so the returned pointer needs no keeping.
        new ZModifySymbolVisualCommand(symbol, visual, s.command);
        s.ownedWhenUndone = visual;
    } else if (kind == QLatin1String("background")) {
        ZBackground *background = newBackground();
        // A newly created document already has a background on its main stage, and this is the one
        // that gets replaced.
        s.ownedWhenDone = mainStage()->background();
        s.command = new ZModifyPageBackgroundCommand(mainStage(), background);
        s.ownedWhenUndone = background;
    } else if (kind == QLatin1String("add map grid")) {
        auto *command = new ZAddMapGridCommand(placeMap(), QStringLiteral("Graticule"));
        s.command = command;
        // The command makes the grid in its constructor, so the grid can be noted before the first
        // push.
        s.ownedWhenUndone = command->mapGrid();
    } else if (kind == QLatin1String("remove map grid")) {
        ZMapStage *map = placeMap();
        auto *grid = new ZMapGrid(map, QStringLiteral("Kilometer"));
        map->mapDecoration()->appendMapGrid(new ZMapGrid(map, QStringLiteral("Graticule")));
        // The grid to be removed is appended second and so sits at index 1, after the Graticule.
        map->mapDecoration()->appendMapGrid(grid);
        s.command = new ZRemoveMapGridCommand(map, grid);
        s.ownedWhenDone = grid;
    }
    return s;
}

// Each name must match a branch of makeStake() exactly; ownership_data() crosses this list with
// the ways out of the history.
const QStringList kStakeKinds { "add effect",      "add first effect", "remove effect",
                                "move effect",     "effect group",     "frame",
                                "frame onto none", "visual",           "visual as child",
                                "background",      "add map grid",     "remove map grid" };

} // namespace

// The core is started once for the whole class, while each test gets its own document and leaves
// the undo stack empty for the next one.
class TestZElementCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The templates go in before the core starts. If either step fails, Qt Test runs none of
        // the test functions.
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    void init() { QVERIFY(document().create()); }

    void cleanup()
    {
        // A failed check returns from the middle of a test and may leave macros open. They can
        // nest, so each pass ends one until suspendBeginMacro() returns false.
        while (history().suspendBeginMacro())
            history().endMacro();
        document().close();
        // Closing must also empty the history; commands left on the stack would point at symbols
        // of a closed document.
        QCOMPARE(stack()->count(), 0);
    }

    void addEffectGoesAfterReference_data();
    void addEffectGoesAfterReference();
    void firstEffectMakesGroup();
    void moveEffect_data();
    void moveEffect();
    void removeEffect();
    void removeEffectNotInGroup();
    void backgroundBecomesEditElement_data();
    void backgroundBecomesEditElement();
    void mapGrids();
    void mapDecorationListAndJson();
    void oversizedSymbolKeepsElements_data();
    void oversizedSymbolKeepsElements();
    void oversizedSymbolRefusesFirstEffect();
    void replay_data();
    void replay();
    void ownership_data();
    void ownership();

private:
    ZekraCoreFixture m_core;
};

void TestZElementCommands::addEffectGoesAfterReference_data()
{
    QTest::addColumn<int>("reference"); // index in the group, -1 outside it, -2 null
    QTest::addColumn<QString>("after");
    // The reference is B, so N lands at index 2, between B and C.
    QTest::newRow("after index 1 of 3") << 1 << "ABNC";
    QTest::newRow("after the last") << 2 << "ABCN";
    QTest::newRow("after the first") << 0 << "ANBC";
    // The reference is a real effect but in another symbol's group; the command then falls back to
    // appending.
    QTest::newRow("reference outside the group") << -1 << "ABCN";
    QTest::newRow("no reference") << -2 << "ABCN";
}

void TestZElementCommands::addEffectGoesAfterReference()
{
    QFETCH(int, reference);
    QFETCH(QString, after);

    ZSymbol *symbol = placeSymbol(QStringLiteral("ABC"));
    ZSymbolEffectGroup *group = symbol->effect();
    // The second symbol supplies the foreign reference X, and its group is checked at the end to
    // show that it was not touched.
    ZSymbol *other = placeSymbol(QStringLiteral("XYZ"));
    ZSymbolEffect *ref = nullptr;
    if (reference >= 0)
        ref = group->effects().at(reference);
    else if (reference == -1)
        ref = other->effect()->effects().at(0);
    ZSymbolEffect *effect = newEffect(QStringLiteral("N"));

    history().push(new ZAddEffectCommand(symbol, effect, ref));
    QCOMPARE(order(symbol->effect()), after);
    QCOMPARE(effect->symbolParent(), symbol);
    history().undo();
    QCOMPARE(order(symbol->effect()), QStringLiteral("ABC"));
    // After undo the effect has left the group but is still alive in the command, so it can be
    // asked through the plain pointer.
    QVERIFY(!effect->group());
    history().redo();
    QCOMPARE(order(symbol->effect()), after);
    // The edits work on the group the symbol already had; the command must not put another group
    // in its place.
    QCOMPARE(symbol->effect(), group);
    QCOMPARE(order(other->effect()), QStringLiteral("XYZ"));
}

// A symbol without effects gets a group with the new effect; undo leaves that group on the
// symbol, empty, and redo fills the same group again.
void TestZElementCommands::firstEffectMakesGroup()
{
    ZSymbol *symbol = placeSymbol();
    // The QPointer shows whether the effect is still alive at each stage, including after the
    // command is gone.
    QPointer<ZSymbolEffect> effect = newEffect(QStringLiteral("N"));
    history().push(new ZAddEffectCommand(symbol, effect, nullptr));
    QPointer<ZSymbolEffectGroup> group = symbol->effect();
    QVERIFY(group);
    QCOMPARE(order(group), QStringLiteral("N"));
    QCOMPARE(group->symbolParent(), symbol);

    history().undo();
    QCOMPARE(symbol->effect(), group.data());
    QVERIFY(group->isEmpty());
    // The effect is off the symbol but not deleted, as redo needs the same object again.
    QVERIFY(effect);
    QVERIFY(!effect->symbolParent());

    history().redo();
    QCOMPARE(symbol->effect(), group.data());
    QCOMPARE(order(group), QStringLiteral("N"));

    // Dropped while done: the effect stays with the symbol.
    stack()->clear();
    QVERIFY(effect);
    QCOMPARE(order(symbol->effect()), QStringLiteral("N"));
}

void TestZElementCommands::moveEffect_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("after");
    // The target is the index the effect ends up at: without A the list is BC, and inserting at 2
    // gives BCA.
    QTest::newRow("0 to 2") << 0 << 2 << "BCA";
    // The count itself, 3, is accepted as a target and means the end, so the result is the same as
    // for 0 to 2.
    QTest::newRow("0 to count") << 0 << 3 << "BCA";
    QTest::newRow("2 to 0") << 2 << 0 << "CAB";
    QTest::newRow("1 to count") << 1 << 3 << "ACB";
    // C is already last, so asking for the end changes nothing.
    QTest::newRow("last to count") << 2 << 3 << "ABC";
    // Three effects have the indexes 0 to 2, so there is nothing to take at 3 and the order stays.
    QTest::newRow("from out of range") << 3 << 0 << "ABC";
    // A target may be at most the count, so 4 is refused and the order stays.
    QTest::newRow("to out of range") << 0 << 4 << "ABC";
    QTest::newRow("in place") << 1 << 1 << "ABC";
}

// Undo moves the effect back from where it landed, so every move undoes to the first order.
void TestZElementCommands::moveEffect()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, after);

    ZSymbol *symbol = placeSymbol(QStringLiteral("ABC"));
    // Swapping the two arguments would not be enough for undo: 0 to 3 lands at index 2, and a move
    // back from 3 would be out of range and do nothing.
    history().push(new ZMoveEffectCommand(symbol->effect(), from, to));
    QCOMPARE(order(symbol->effect()), after);
    history().undo();
    QCOMPARE(order(symbol->effect()), QStringLiteral("ABC"));
    history().redo();
    QCOMPARE(order(symbol->effect()), after);
}

void TestZElementCommands::removeEffect()
{
    ZSymbol *symbol = placeSymbol(QStringLiteral("ABC"));
    QPointer<ZSymbolEffect> effect = symbol->effect()->effects().at(2);
    auto *command = new ZRemoveEffectCommmand(symbol, effect);
    // The index is looked up when the command is built, before it has run, and undo depends on it
    // to find the old place.
    QCOMPARE(command->index(), 2);
    history().push(command);
    QCOMPARE(order(symbol->effect()), QStringLiteral("AB"));
    QVERIFY(!effect->symbolParent());
    history().undo();
    QCOMPARE(order(symbol->effect()), QStringLiteral("ABC"));
    // The same object comes back at its old index, rather than a copy of it.
    QCOMPARE(symbol->effect()->indexOfEffect(effect), 2);
    QCOMPARE(effect->symbolParent(), symbol);
    history().redo();
    QCOMPARE(order(symbol->effect()), QStringLiteral("AB"));
    // Dropped while done: the command deletes what it took out.
    stack()->clear();
    QVERIFY(!effect);
}

// An effect that is not in the symbol's group: nothing happens either way, and the command
// never deletes it, whichever way it leaves the history.
void TestZElementCommands::removeEffectNotInGroup()
{
    ZSymbol *symbol = placeSymbol(QStringLiteral("ABC"));
    ZSymbol *bare = placeSymbol();
    ZSymbol *other = placeSymbol(QStringLiteral("X"));
    QPointer<ZSymbolEffect> foreign = other->effect()->effects().at(0);
    // This effect has never been in a group, unlike the foreign one, which belongs to the other
    // symbol.
    QPointer<ZSymbolEffect> loose = newEffect(QStringLiteral("L"));

    // The pairs cover an effect of another group, an effect of no group, and a symbol that has no
    // group at all.
    const QList<QPair<ZSymbol *, ZSymbolEffect *>> cases { { symbol, foreign },
                                                           { symbol, loose },
                                                           { bare, loose } };
    for (const auto &c : cases) {
        auto *command = new ZRemoveEffectCommmand(c.first, c.second);
        // An index of -1 marks an effect that was not found in the symbol's group.
        QCOMPARE(command->index(), -1);
        history().push(command);
        // The command still counts as done although it changed nothing, so being done does not
        // mean that it took something out.
        QVERIFY(command->done());
        QCOMPARE(order(symbol->effect()), QStringLiteral("ABC"));
        QCOMPARE(order(other->effect()), QStringLiteral("X"));
        // Undo must not insert the effect either; with an index of -1 there is no place to put it
        // back.
        history().undo();
        QCOMPARE(order(symbol->effect()), QStringLiteral("ABC"));
        QCOMPARE(order(other->effect()), QStringLiteral("X"));
        // Discarded while undone.
        pushFiller();
    }
    // Dropped while done.
    history().push(new ZRemoveEffectCommmand(symbol, loose));
    stack()->clear();
    QVERIFY(foreign);
    QVERIFY(loose);
    // No group or command owns the loose effect, so the test deletes it. The foreign one goes with
    // its symbol when the document closes.
    delete loose.data();
}

void TestZElementCommands::backgroundBecomesEditElement_data()
{
    QTest::addColumn<bool>("editingSymbol");
    QTest::newRow("no edit symbol") << false;
    QTest::newRow("a symbol is edited") << true;
}

void TestZElementCommands::backgroundBecomesEditElement()
{
    QFETCH(bool, editingSymbol);

    ZDesigner &d = designer();
    ZStage *stage = mainStage();
    ZSymbol *symbol = placeSymbol();
    // Whether a symbol is being edited decides if the edit element follows the background in the
    // checks below.
    d.setEditSymbol(editingSymbol ? symbol : nullptr);
    QPointer<ZBackground> old = stage->background();
    QVERIFY(old);
    // It is read after the edit symbol is set, so in the second row it is the element that all
    // three steps must leave in place.
    ZEditable *element = d.editElement();
    QPointer<ZBackground> background = newBackground();

    history().push(new ZModifyPageBackgroundCommand(stage, background));
    QCOMPARE(stage->background(), background.data());
    // With no symbol edited the new background becomes the edit element; otherwise the user's
    // current element keeps its role.
    QCOMPARE(d.editElement(), editingSymbol ? element : background.data());
    history().undo();
    QCOMPARE(stage->background(), old.data());
    // Undo has to hand the role back to the old background, as the new one is now off the stage.
    QCOMPARE(d.editElement(), editingSymbol ? element : old.data());
    history().redo();
    QCOMPARE(stage->background(), background.data());
    QCOMPARE(d.editElement(), editingSymbol ? element : background.data());
    // The designer is used by all tests, so no edit symbol is left set when the document closes.
    d.setEditSymbol(nullptr);
}

// A grid added and undone stays alive with the command until a new push discards it;
// removing puts it back where it was; a grid outside the decoration is left alone.
void TestZElementCommands::mapGrids()
{
    ZMapStage *map = placeMap();
    ZMapDecoration *decoration = map->mapDecoration();
    QVERIFY(decoration);
    QCOMPARE(decoration->parentItem(), map);

    auto *add = new ZAddMapGridCommand(map, QStringLiteral("Graticule"));
    // The grid exists as soon as the command is built, before it is in the decoration.
    QPointer<ZMapGrid> graticule = add->mapGrid();
    QCOMPARE(graticule->gridType(), QStringLiteral("Graticule"));
    history().push(add);
    QCOMPARE(decoration->mapGrids(), QList<ZMapGrid *> { graticule });
    history().undo();
    QVERIFY(decoration->mapGrids().isEmpty());
    QVERIFY(graticule);
    history().redo();
    QCOMPARE(decoration->mapGrids(), QList<ZMapGrid *> { graticule });
    // The add command has to be undone first: the filler then discards it together with the grid
    // it holds.
    history().undo();
    pushFiller();
    QVERIFY(!graticule);

    auto *first = new ZMapGrid(map, QStringLiteral("Kilometer"));
    // The grid to remove is in the middle, so putting it back at either end would show up in the
    // comparison.
    QPointer<ZMapGrid> middle = new ZMapGrid(map, QStringLiteral("IndexGrid"));
    auto *last = new ZMapGrid(map, QStringLiteral("Graticule"));
    for (ZMapGrid *grid : { first, middle.data(), last })
        decoration->appendMapGrid(grid);
    auto *remove = new ZRemoveMapGridCommand(map, middle);
    QCOMPARE(remove->index(), 1);
    history().push(remove);
    QCOMPARE(decoration->mapGrids(), (QList<ZMapGrid *> { first, last }));
    history().undo();
    QCOMPARE(decoration->mapGrids(), (QList<ZMapGrid *> { first, middle, last }));

    // Not in the decoration: nothing either way, never deleted.
    QPointer<ZMapGrid> outside = new ZMapGrid(map, QStringLiteral("Graticule"));
    auto *noop = new ZRemoveMapGridCommand(map, outside);
    QCOMPARE(noop->index(), -1);
    // This push also discards the undone remove command. It had given the middle grid back, so it
    // must not delete it, which is checked below.
    history().push(noop);
    history().undo();
    history().redo();
    QCOMPARE(decoration->mapGrids(), (QList<ZMapGrid *> { first, middle, last }));
    // The last step was a redo, so the command is dropped while done, the state in which a real
    // removal would delete its grid.
    stack()->clear();
    QVERIFY(outside);
    QVERIFY(middle);
    // The decoration never listed this grid and the command does not own it, so the test deletes
    // it.
    delete outside.data();
}

// The grid list the commands work on: insertion clamps the index, a listed grid is not
// listed twice, and the stage's JSON carries the grids, read back in place of the old ones.
void TestZElementCommands::mapDecorationListAndJson()
{
    // The stage stands alone, without symbol or document, so the list is tested apart from the
    // commands.
    ZMapStage map;
    ZMapDecoration *decoration = map.mapDecoration();
    QSignalSpy changed(decoration, &ZMapDecoration::mapGridChanged);
    auto *kilometer = new ZMapGrid(&map, QStringLiteral("Kilometer"));
    auto *graticule = new ZMapGrid(&map, QStringLiteral("Graticule"));
    auto *index = new ZMapGrid(&map, QStringLiteral("IndexGrid"));
    // The list is empty, so 99 is brought down to 0.
    decoration->insertMapGrid(99, kilometer);
    // A negative index is brought up to 0, which puts the Graticule before the Kilometer grid.
    decoration->insertMapGrid(-5, graticule);
    decoration->appendMapGrid(index);
    QCOMPARE(changed.count(), 3);
    // Neither a grid already listed nor a null one changes the list, and so neither may send the
    // signal.
    decoration->appendMapGrid(kilometer);
    decoration->insertMapGrid(0, nullptr);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(decoration->mapGrids(), (QList<ZMapGrid *> { graticule, kilometer, index }));
    QCOMPARE(decoration->mapGridObjs().size(), 3);

    QJsonObject json;
    // The flag gives the direction: false writes the stage into the JSON, and true reads it back.
    QVERIFY(map.onSerialize(json, false));
    QJsonArray grids = json.value(QStringLiteral("grids")).toArray();
    QCOMPARE(grids.size(), 3);
    QJsonObject first = grids.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("gridType")).toString(), QStringLiteral("Graticule"));
    QVERIFY(first.contains(QStringLiteral("objectName")));
    // QObject::setProperty() with an unknown name would create a dynamic property, so the test
    // plants one to show that reading leaves it out.
    first.insert(QStringLiteral("noSuchProperty"), 5);
    grids.replace(0, first);
    // This fourth entry is not an object. Reading must skip it, which is why three grids are
    // expected from four entries.
    grids.append(QStringLiteral("not a grid"));
    json.insert(QStringLiteral("grids"), grids);

    ZMapStage copy;
    // The copy starts with a grid of its own, which reading must delete and not just drop from the
    // list.
    QPointer<ZMapGrid> replaced = new ZMapGrid(&copy, QStringLiteral("Kilometer"));
    copy.mapDecoration()->appendMapGrid(replaced);
    QVERIFY(copy.onSerialize(json, true));
    QVERIFY(!replaced);
    const QList<ZMapGrid *> loaded = copy.mapDecoration()->mapGrids();
    QCOMPARE(loaded.size(), 3);
    QCOMPARE(loaded.at(0)->gridType(), QStringLiteral("Graticule"));
    QCOMPARE(loaded.at(2)->gridType(), QStringLiteral("IndexGrid"));
    QVERIFY(!loaded.at(0)->property("noSuchProperty").isValid());

    // A stage without "grids" keeps its list.
    QJsonObject none;
    // Missing "grids" is not the same as an empty list: the very same grid objects must still be
    // there.
    QVERIFY(copy.onSerialize(none, true));
    QCOMPARE(copy.mapDecoration()->mapGrids(), loaded);

    decoration->removeMapGrid(kilometer, true);
    // The count goes from 3 to 4, so the removal sends one signal; writing the JSON and filling
    // the copy sent none here.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(decoration->mapGrids(), (QList<ZMapGrid *> { graticule, index }));
}

void TestZElementCommands::oversizedSymbolKeepsElements_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("exit");
    // Two elements and three exits give six rows. Qt Test turns the plain literals into strings
    // for the QString columns.
    for (const char *element : { "frame", "effect group" }) {
        for (const char *exit :
             { "discarded after undo", "cleared while done", "dropped by the undo limit" }) {
            QTest::addRow("%s, %s", element, exit) << element << exit;
        }
    }
}

// A symbol over the size limit refuses a new frame or effect group: the one it has stays on
// it through push, undo and redo, and when the command leaves the history only the refused
// element is deleted.
void TestZElementCommands::oversizedSymbolKeepsElements()
{
    QFETCH(QString, element);
    QFETCH(QString, exit);

    ZSymbol *symbol = placeSymbol();
    symbol->visual()->setEditorRect(QRectF(0, 0, 9000, 80));
    // If the size had not been taken, the symbol would not be over the limit and the refusal would
    // go untested.
    QCOMPARE(symbol->editorRectOnSelf().width(), 9000.0);
    // Elements an editor took off for an edit come back whatever the size.
    symbol->restoreFrame(newFrame());
    symbol->restoreEffect(newGroup(QStringLiteral("AB")));
    QPointer<ZSymbolFrame> oldFrame = symbol->frame();
    QPointer<ZSymbolEffectGroup> oldGroup = symbol->effect();
    QVERIFY(oldFrame);
    QVERIFY(oldGroup);

    const bool frame = element == QLatin1String("frame");
    // A pointer to the common base class can follow either a frame or a group, so the checks below
    // need no second path.
    QPointer<QObject> refused;
    if (frame) {
        ZSymbolFrame *replacement = newFrame();
        refused = replacement;
        history().push(new ZModifySymbolFrameCommand(symbol, replacement));
    } else {
        ZSymbolEffectGroup *replacement = newGroup(QStringLiteral("XY"));
        refused = replacement;
        history().push(new ZModifySymbolEffectCommand(symbol, replacement));
    }
    // The refused element must also be alive in each state, because the command still holds it and
    // redo tries it again.
    const auto unchanged = [&] {
        return symbol->frame() == oldFrame.data() && symbol->effect() == oldGroup.data() &&
            order(oldGroup) == QLatin1String("AB") && refused;
    };
    QVERIFY(unchanged());
    history().undo();
    QVERIFY(unchanged());
    history().redo();
    QVERIFY(unchanged());

    if (exit == QLatin1String("discarded after undo")) {
        history().undo();
        pushFiller();
    } else if (exit == QLatin1String("cleared while done")) {
        stack()->clear();
    } else {
        // The command is the oldest entry. With a limit of 50, for instance, 50 fillers make 51
        // commands, and the stack drops the first one while it is done. This needs a limit above
        // 0, which in QUndoStack means no limit.
        for (int i = 0; i < stack()->undoLimit(); ++i)
            pushFiller();
    }
    QVERIFY(!refused);
    QCOMPARE(symbol->frame(), oldFrame.data());
    QCOMPARE(symbol->effect(), oldGroup.data());
    QCOMPARE(order(oldGroup), QStringLiteral("AB"));
}

// The group the add-effect command makes is refused too: the effect stays with the command
// and goes with it.
void TestZElementCommands::oversizedSymbolRefusesFirstEffect()
{
    ZSymbol *symbol = placeSymbol();
    symbol->visual()->setEditorRect(QRectF(0, 0, 9000, 80));
    QPointer<ZSymbolEffect> effect = newEffect(QStringLiteral("N"));
    history().push(new ZAddEffectCommand(symbol, effect, nullptr));
    QVERIFY(!symbol->effect());
    QVERIFY(effect);
    // The effect must not be left inside the refused group either, or its fate would depend on
    // that group.
    QVERIFY(!effect->group());
    history().undo();
    // Redo goes through the refusal again, so the command leaves the history in the done state but
    // still owns the effect.
    history().redo();
    QVERIFY(!symbol->effect());
    stack()->clear();
    QVERIFY(!effect);
}

void TestZElementCommands::replay_data()
{
    QTest::addColumn<QString>("edits");
    // The names are split at ", " and looked up in the map in replay(). Together the four rows use
    // all twelve edits, so a new edit needs a place in one of them.
    QTest::newRow("effects") << "add effect, move effect, remove effect";
    QTest::newRow("replacements") << "effect group, frame, visual";
    QTest::newRow("stage and map") << "background, add map grid, remove map grid";
    QTest::newRow("first effect, visual as child") << "add first effect, frame onto none, "
                                                      "visual as child";
}

// Every class in a row of undoable edits: each undo and redo brings back the document's JSON.
void TestZElementCommands::replay()
{
    QFETCH(QString, edits);

    // Everything the edits work on exists before the replay records the first state.
    ZSymbol *symbol = placeSymbol(QStringLiteral("ABC"));
    symbol->setFrame(newFrame(), false, false);
    // The old frame gets an offset different from the (10, 20) of its replacements, so that the
    // two can be told apart.
    symbol->frame()->setVisualOffset(QPointF(4, 6));
    ZSymbol *bare = placeSymbol();
    ZMapStage *map = placeMap();
    auto *kept = new ZMapGrid(map, QStringLiteral("IndexGrid"));
    map->mapDecoration()->appendMapGrid(kept);
    // It is declared outside the edits so that the add edit can fill it in and the last check can
    // compare against it.
    QPointer<ZMapGrid> added;

    // The edits capture local variables by reference, so they may run only while this function is
    // active.
    QMap<QString, ZHistoryReplay::Edit> all;
    all[QStringLiteral("add effect")] = [&] {
        // The effects are looked up when the edit runs and not when it is built, as earlier edits
        // change the list. After A, ABC becomes ANBC.
        history().push(new ZAddEffectCommand(symbol, newEffect(QStringLiteral("N")),
                                             symbol->effect()->effects().at(0)));
    };
    all[QStringLiteral("move effect")] = [&] {
        // By now there are four effects, so 4 is the end: ANBC becomes NBCA.
        history().push(new ZMoveEffectCommand(symbol->effect(), 0, 4));
    };
    all[QStringLiteral("remove effect")] = [&] {
        // Index 1 now holds B, so NBCA becomes NCA, the order checked after the replay.
        history().push(new ZRemoveEffectCommmand(symbol, symbol->effect()->effects().at(1)));
    };
    all[QStringLiteral("add first effect")] = [&] {
        history().push(new ZAddEffectCommand(bare, newEffect(QStringLiteral("N")), nullptr));
    };
    all[QStringLiteral("effect group")] = [&] {
        history().push(new ZModifySymbolEffectCommand(symbol, newGroup(QStringLiteral("XY"))));
    };
    all[QStringLiteral("frame")] = [&] {
        ZSymbolFrame *frame = newFrame();
        frame->setVisualOffset(QPointF(10, 20));
        frame->setVisualScale(0.5);
        history().push(new ZModifySymbolFrameCommand(symbol, frame));
    };
    all[QStringLiteral("frame onto none")] = [&] {
        ZSymbolFrame *frame = newFrame();
        frame->setVisualOffset(QPointF(10, 20));
        history().push(new ZModifySymbolFrameCommand(bare, frame));
    };
    all[QStringLiteral("visual")] = [&] {
        ZSymbolVisual *visual = newVisual();
        // The width is changed so that the new visual differs from the old one in more than its
        // identity.
        visual->setWidth(140);
        history().push(new ZModifySymbolVisualCommand(symbol, visual, nullptr));
    };
    all[QStringLiteral("visual as child")] = [&] {
        ZSymbolVisual *visual = newVisual();
        visual->setWidth(140);
        auto *parent = new QUndoCommand(QStringLiteral("replace visual"));
        // The child must be attached before the parent is pushed, since the push runs the parent's
        // redo and with it the children it has at that time.
        new ZModifySymbolVisualCommand(symbol, visual, parent);
        history().push(parent);
    };
    all[QStringLiteral("background")] = [&] {
        history().push(new ZModifyPageBackgroundCommand(mainStage(), newBackground()));
    };
    all[QStringLiteral("add map grid")] = [&] {
        auto *command = new ZAddMapGridCommand(map, QStringLiteral("Graticule"));
        // The grid is noted before the push, after which the stack owns the command.
        added = command->mapGrid();
        history().push(command);
    };
    all[QStringLiteral("remove map grid")] = [&] {
        // This takes out the IndexGrid placed before the replay, so that just the added Graticule
        // is left at the end.
        history().push(new ZRemoveMapGridCommand(map, kept));
    };

    QList<ZHistoryReplay::Edit> list;
    for (const QString &name : edits.split(QStringLiteral(", "))) {
        // A misspelt name would otherwise give an empty function from the map and fail only when
        // called.
        QVERIFY2(all.contains(name), qPrintable(name));
        list << all.value(name);
    }
    QString failure;
    QVERIFY2(ZHistoryReplay::run(list, &failure), qPrintable(failure));

    // The edits did change what the replay compared.
    if (edits.startsWith(QLatin1String("add effect")))
        QCOMPARE(order(symbol->effect()), QStringLiteral("NCA"));
    if (edits.contains(QLatin1String("map grid"))) {
        QJsonObject json;
        map->onSerialize(json, false);
        const QJsonArray grids = json.value(QStringLiteral("grids")).toArray();
        QCOMPARE(grids.size(), 1);
        QCOMPARE(grids.at(0).toObject().value(QStringLiteral("gridType")).toString(),
                 QStringLiteral("Graticule"));
        QCOMPARE(map->mapDecoration()->mapGrids(), QList<ZMapGrid *> { added });
    }
}

void TestZElementCommands::ownership_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("exit");
    for (const QString &kind : kStakeKinds) {
        // Twelve kinds and four exits give 48 rows; the first two exits leave the history while
        // done, the last two while undone.
        for (const char *exit : { "cleared while done", "dropped by the undo limit",
                                  "discarded after undo", "cleared after undo" }) {
            QTest::addRow("%s, %s", qPrintable(kind), exit) << kind << QString::fromLatin1(exit);
        }
    }
}

// Every command deletes exactly what is out of the document in the state it leaves the
// history in: what its redo took out when it goes while done, what its undo took out when it
// goes while undone. The other object stays in the document.
void TestZElementCommands::ownership()
{
    QFETCH(QString, kind);
    QFETCH(QString, exit);

    Stake s = makeStake(kind);
    QVERIFY(s.command);
    const bool whileDone = exit == QLatin1String("cleared while done") ||
        exit == QLatin1String("dropped by the undo limit");
    // One object should go with the command and the other stay. For "frame" dropped while done,
    // the old frame goes and the new one stays.
    QPointer<QObject> deleted = whileDone ? s.ownedWhenDone : s.ownedWhenUndone;
    QPointer<QObject> kept = whileDone ? s.ownedWhenUndone : s.ownedWhenDone;
    // It is recorded before anything runs, because a null pointer later could mean either deleted
    // or never set.
    const bool keeps = kept;

    history().push(s.command);
    if (!whileDone)
        history().undo();
    if (exit.startsWith(QLatin1String("cleared"))) {
        stack()->clear();
    } else if (exit == QLatin1String("dropped by the undo limit")) {
        // One command and a full limit's worth of fillers are one too many, so the stack drops the
        // oldest, the command under test.
        for (int i = 0; i < stack()->undoLimit(); ++i)
            pushFiller();
        // A stack exactly at its limit after that many pushes confirms that one command was
        // dropped.
        QCOMPARE(stack()->count(), stack()->undoLimit());
    } else {
        // A single push is enough, as the stack deletes undone commands before it takes a new one.
        pushFiller();
    }

    // A kind with nothing at stake in this state has a null pointer from the start and passes
    // here.
    QVERIFY(!deleted);
    if (keeps) {
        // Still in the document: closing it deletes it.
        QVERIFY(kept);
        // Being alive could also mean leaked. That the close deletes the object shows that the
        // document really owns it.
        document().close();
        QVERIFY(!kept);
    }
}

ZEKRA_TEST_MAIN(TestZElementCommands)

#include "tst_zelementcommands.moc"

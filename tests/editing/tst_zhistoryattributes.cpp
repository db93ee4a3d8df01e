// The history's operations on attributes, effects, frames, backgrounds, the page switcher,
// gradient stops, page arguments, the page size and map grids: which calls become one undo
// step, which merge, and which push nothing at all.
#include "ZHistoryReplay.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "document/geometry/ZGeometry.h"
#include "editing/Commands/CommonEditCommands/ZModifyBackgroundGradientCommand.h"
#include "editing/ZAttributeOperations.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"
#include "resource/ZResource.h"
#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZStyleShape.h"

#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUndoStack>
#include <QUrl>

#include <functional>
#include <limits>
#include <memory>

using Lib = ZTestTemplateLibrary;

namespace {

// The tables use this GUID for the case where the resource library makes nothing. The outcome
// differs by operation: an unknown background or frame GUID takes the present one away, while an
// unknown effect or effect group GUID changes nothing.
const QString kUnknownGuid = QStringLiteral("00000000-DEAD-4000-8000-000000000000");

// Counts are read from the QUndoStack itself, while undo and redo go through the history.
// QUndoStack::count() also includes steps that are undone but can still be redone, so a count
// stays the same after an undo and drops only when a new push discards the undone steps.
QUndoStack *stack()
{
    return history().undoStack();
}

ZStage *mainStage()
{
    return document().mainStage();
}

// A plain visual that takes the size of the editor rectangle it is given.
ZSymbolVisual *newVisual()
{
    // The cast gives null when the library makes nothing or an object of another type, so the
    // connection below is made only for a real visual.
    auto *visual =
        qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(Lib::visualGuid(), QVariant()));
    if (visual) {
        // The visual is both sender and context of the connection, so the connection ends with the
        // visual and the raw pointer captured in the lambda cannot outlive it.
        QObject::connect(visual, &ZSymbolVisual::resetEditorRect, visual,
                         [visual](const QRectF &rect, bool) { visual->setSize(rect.size()); });
    }
    return visual;
}

// The tag becomes the object name, which is what order() reads back. Effects that the history
// creates itself lack such a tag until a test names them.
ZSymbolEffect *newEffect(const QString &tag)
{
    auto *effect =
        qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(Lib::effectGuid(), QVariant()));
    if (effect)
        effect->setObjectName(tag);
    return effect;
}

// A symbol with a plain visual on page; with effects, also a group of effects named by its
// letters.
ZSymbol *placeSymbol(ZPage *page, const QString &effects = QString())
{
    // Everything here goes through the plain setters and not through the history, so placing a
    // symbol leaves the undo stack as it was. Tests can call this midway without upsetting their
    // step counts.
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(newVisual(), false);
    if (!effects.isEmpty()) {
        auto *group = new ZSymbolEffectGroup(nullptr);
        // One effect per letter, in the order of the string: "ABC" gives three effects of the same
        // template that differ only in their object names.
        for (const QChar tag : effects)
            group->appendEffect(newEffect(tag));
        symbol->setEffect(group, false);
    }
    page->appendSymbol(symbol);
    return symbol;
}

// The object names of the group's effects in order, e.g. "ABC".
QString order(const ZSymbolEffectGroup *group)
{
    QString text;
    if (group) {
        for (const ZSymbolEffect *effect : group->effects())
            text += effect->objectName();
    }
    return text;
}

// Reads through QObject::property(), so a misspelt name gives an invalid QVariant and not an
// error.
QVariant attributeOf(const ZSymbol *symbol, const char *name)
{
    return symbol->visual()->attribute()->property(name);
}

// Gives the content of a group for comparison where two groups are different objects. A null group
// gives an empty object.
QJsonObject jsonOf(ZSymbolEffectGroup *group)
{
    QJsonObject json;
    if (group)
        group->onSerialize(json, false);
    return json;
}

// A symbol without a frame gives an empty string, the same value that the frame table uses for
// "none".
QString frameGuidOf(const ZSymbol *symbol)
{
    return symbol->frame() ? symbol->frame()->guidTemplate() : QString();
}

// Undoes every step on the stack.
void undoAll()
{
    // The undone steps stay on the stack and can be redone; merging() relies on this when it goes
    // forward again.
    while (stack()->canUndo())
        history().undo();
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and again around each row of its
// table, so every row starts with a new document and an empty stack. The core and the resource
// library are set up once and shared by all of them.
class TestZHistoryAttributes : public QObject
{
    Q_OBJECT

public:
    // The edit sequences of the merge table.
    enum MergeCase {
        AttributeSameId,
        AttributeNoId,
        AttributeStringThenNumber,
        AttributeCurrentValue,
        AttributeMergeCurrentValue,
        SymbolAttributeNoIdCurrentValue,
        SymbolAttributeSameId,
        GeometryCurrentValue,
        GeometryTwice,
        EditorRectSameId,
        EditorRectBelowTolerance,
    };
    Q_ENUM(MergeCase)

private slots:
    // The templates are put in place before the core starts. The decoration packages are added
    // afterwards, so the library has to be uninitialized and initialized again on the same folders
    // before their GUIDs can be found. If a check fails here, Qt Test runs none of the test
    // functions.
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(Lib(m_core.templateFolder()).addGradientBackground());
        QVERIFY(m_core.start());
        // A package with a collected effect group; the library reads its folders again.
        QVERIFY(Lib::addDecorationPackages(m_core.resourceFolder(), Lib::visualGuid()));
        resource().uninitialize();
        QVERIFY(resource().initialize(QUrl::fromLocalFile(m_core.templateFolder()),
                                      QUrl::fromLocalFile(m_core.resourceFolder())));
    }

    void cleanupTestCase() { m_core.stop(); }

    // A main stage with the gradient background and a symbol with the effects A, B, C; a
    // shape whose geometry has the attribute "radius".
    void init()
    {
        // The document comes first because the main stage belongs to it. The objects below are
        // then set directly, without the history.
        QVERIFY(document().create());
        m_background = resource().createBackgroundByGuid(Lib::gradientBackgroundGuid());
        QVERIFY(m_background);
        mainStage()->setBackground(m_background, true);
        // This command is never pushed. It is built only to ask which gradient model belongs to
        // the background, and it is gone at the end of the statement. The model has to outlive it,
        // and since m_model is a QPointer, the next check would fail if it did not.
        m_model = ZModifyBackgroundGradientCommand(m_background, QVariant(), -1).gradientModel();
        QVERIFY(m_model);
        m_symbol = placeSymbol(mainStage(), QStringLiteral("ABC"));

        // The radius of 5 is the value that the "current value" cases write back, so changing it
        // here means changing merging() and unchangedEditKeepsRedo() too.
        m_geometry = qobject_cast<ZGeometry *>(m_core.createQml(
            "import Zekra 1.0\nZGeometry { ZAttribute { property real radius: 5 } }"));
        QVERIFY(m_geometry);
        auto *shape = new ZStyleShape(false);
        shape->setGeometry(m_geometry, true);
        m_shape = shape;
        ZSymbol *shapeSymbol = ZSymbol::createSymbol();
        shapeSymbol->setVisual(shape, true);
        mainStage()->appendSymbol(shapeSymbol);
        // The set-up must leave no step behind, since the tests compare absolute counts and not
        // differences.
        QCOMPARE(stack()->count(), 0);
    }

    void cleanup()
    {
        // A failed QVERIFY or QCOMPARE returns from the test function at once, but cleanup() still
        // runs. Macros are therefore ended here before the document closes, and the check below
        // makes sure that closing also emptied the stack for the next row.
        while (history().suspendBeginMacro())
            history().endMacro();
        document().close();
        QCOMPARE(stack()->count(), 0);
    }

    // Qt Test pairs each slot with the one of the same name plus "_data", which fills its table.
    // Renaming one without the other leaves QFETCH without its columns.
    void merging_data();
    void merging();
    void unchangedEditKeepsRedo();
    void pageBackground_data();
    void pageBackground();
    void backgroundGradient_data();
    void backgroundGradient();
    void addSymbolEffect_data();
    void addSymbolEffect();
    void removeSymbolEffect();
    void addSymbolEffectAfterReference();
    void moveSymbolEffect_data();
    void moveSymbolEffect();
    void modifySymbolEffect();
    void modifySymbolEffectByGuid_data();
    void modifySymbolEffectByGuid();
    void modifySymbolFrame_data();
    void modifySymbolFrame();
    void gradientStops_data();
    void gradientStops();
    void arguments();
    void designerPageSize();
    void mapGrids();
    void nullTargets();
    void replay_data();
    void replay();

private:
    ZekraCoreFixture m_core;
    // The document's objects are held by QPointer because they are replaced in each init() and go
    // away with the document; a pointer left from an earlier row reads as null and does not
    // dangle.
    QPointer<ZBackground> m_background;
    QPointer<ZGradientModel> m_model;
    QPointer<ZSymbol> m_symbol;
    QPointer<ZShape> m_shape;
    QPointer<ZGeometry> m_geometry;
};

// The first two rows show what the merge id does. Two writes "a" and "b" with id 42 become one
// step, so one undo passes over "a" to the starting value. With -1 they stay two steps, and one
// undo stops at "a".
void TestZHistoryAttributes::merging_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("steps");
    // The value after one undo; invalid: the value from before the edits.
    QTest::addColumn<QVariant>("afterOneUndo");

    QTest::newRow("attribute, merge id 42 twice") << int(AttributeSameId) << 1 << QVariant();
    QTest::newRow("attribute, merge id -1 twice") << int(AttributeNoId) << 2 << QVariant("a");
    // Both writes use id 42, yet they must not merge: the value changes from a string to a number,
    // and one undo has to bring the string "a" back.
    QTest::newRow("attribute, a string then a number")
        << int(AttributeStringThenNumber) << 2 << QVariant("a");
    QTest::newRow("attribute, the current value") << int(AttributeCurrentValue) << 0 << QVariant();
    // Unlike the plain form above, the merge form pushes a step even when the value is the current
    // one. The symbol form in the next row, called with -1, pushes none.
    QTest::newRow("attribute merge form, the current value")
        << int(AttributeMergeCurrentValue) << 1 << QVariant();
    QTest::newRow("symbol attribute, -1 and the current value")
        << int(SymbolAttributeNoIdCurrentValue) << 0 << QVariant();
    QTest::newRow("symbol attribute, merge id 7 twice")
        << int(SymbolAttributeSameId) << 1 << QVariant();
    QTest::newRow("geometry attribute, the current value")
        << int(GeometryCurrentValue) << 0 << QVariant();
    // The geometry calls take no merge id, so two of them stay two steps: 5 becomes 6 and then 7,
    // and one undo gives 6.
    QTest::newRow("geometry attribute twice") << int(GeometryTwice) << 2 << QVariant(6.0);
    QTest::newRow("editor rect, merge id 9 twice") << int(EditorRectSameId) << 1 << QVariant();
    QTest::newRow("editor rect, below the fuzzy tolerance")
        << int(EditorRectBelowTolerance) << 0 << QVariant();
}

// Runs the edits of one case and checks how many steps they left and what undo restores.
void TestZHistoryAttributes::merging()
{
    QFETCH(int, kind);
    QFETCH(int, steps);
    QFETCH(QVariant, afterOneUndo);

    ZHistory &h = history();
    ZSymbol *symbol = m_symbol;
    ZSymbolVisual *visual = symbol->visual();
    const QString label = QStringLiteral("label");
    // Each case supplies how to read its value and which edits to run; the checks after the switch
    // are shared. This reader of "label" serves the cases that do not replace it.
    std::function<QVariant()> read = [symbol] { return attributeOf(symbol, "label"); };
    std::function<void()> run;

    switch (MergeCase(kind)) {
    case AttributeSameId:
    case AttributeNoId:
        // Capturing the locals by reference is fine because run is called further down in this
        // same function, while they still exist.
        run = [&, kind] {
            const qlonglong id = kind == AttributeSameId ? 42 : -1;
            h.modifyItemAttributeMerge(visual, label, QStringLiteral("a"), id);
            h.modifyItemAttributeMerge(visual, label, QStringLiteral("b"), id);
        };
        break;
    case AttributeStringThenNumber:
        run = [&] {
            h.modifyItemAttributeMerge(visual, label, QStringLiteral("a"), 42);
            // The id is the same as in the call before and only the type of the value differs, so
            // the id alone cannot explain a second step.
            h.modifyItemAttributeMerge(visual, label, 5, 42);
        };
        break;
    case AttributeCurrentValue:
        run = [&] { h.modifyItemAttribute(visual, label, attributeOf(symbol, "label")); };
        break;
    case AttributeMergeCurrentValue:
        run = [&] { h.modifyItemAttributeMerge(visual, label, attributeOf(symbol, "label"), 42); };
        break;
    case SymbolAttributeNoIdCurrentValue:
        read = [symbol] { return QVariant(symbol->x()); };
        // The x position is read when the edit runs, so the value passed is exactly the one the
        // symbol has.
        run = [&] { h.modifySymbolAttributeMerge(symbol, QStringLiteral("x"), symbol->x(), -1); };
        break;
    case SymbolAttributeSameId:
        read = [symbol] { return QVariant(symbol->x()); };
        run = [&] {
            h.modifySymbolAttributeMerge(symbol, QStringLiteral("x"), 30.0, 7);
            h.modifySymbolAttributeMerge(symbol, QStringLiteral("x"), 40.0, 7);
        };
        break;
    case GeometryCurrentValue:
    case GeometryTwice: {
        // This pointer is local to the case block, while read is called after the block has ended.
        // It must be captured by value; a reference to it would dangle.
        QObject *attributes = m_geometry->attribute();
        read = [attributes] { return attributes->property("radius"); };
        run = [&, kind] {
            if (kind == GeometryCurrentValue) {
                h.modifyGeometryAttribute(m_shape, QStringLiteral("radius"), 5.0);
            } else {
                // The first edit names the shape and the second its geometry. Both have to reach
                // the same "radius", or the undo from 7 would not arrive at 6.
                h.modifyGeometryAttribute(m_shape, QStringLiteral("radius"), 6.0);
                h.modifyGeometryAttribute(m_geometry, QStringLiteral("radius"), 7.0);
            }
        };
        break;
    }
    case EditorRectSameId:
    case EditorRectBelowTolerance:
        read = [symbol] { return QVariant(symbol->editorRectOnSelf()); };
        run = [&, kind] {
            // The rectangle is read once, before either edit, so both adjustments start from the
            // original. The second makes it 20 wider and 5 higher than at the start, not 30 wider.
            const QRectF rect = symbol->editorRectOnSelf();
            if (kind == EditorRectSameId) {
                h.modifySymbolEditorRect(symbol, rect.adjusted(0, 0, 10, 0), 9);
                h.modifySymbolEditorRect(symbol, rect.adjusted(0, 0, 20, 5), 9);
            } else {
                // The first call passes the rectangle unchanged and the second widens it by 1e-13.
                // That is less than the fuzzy comparison can tell apart, so neither may leave a
                // step.
                h.modifySymbolEditorRect(symbol, rect, 9);
                h.modifySymbolEditorRect(symbol, rect.adjusted(0, 0, 1e-13, 0), 9);
            }
        };
        break;
    }

    // For two geometry edits the checks go: before 5, after 7, one undo 6, all undone 5, all
    // redone 7. The first reading must come before run(), as it is the value that a complete undo
    // is measured against.
    const QVariant before = read();
    run();
    QCOMPARE(stack()->count(), steps);
    // With nothing pushed there is nothing to undo or redo, so the count is the whole check.
    if (steps == 0)
        return;
    const QVariant after = read();
    h.undo();
    // An invalid QVariant in the table stands for the starting value. This is the expected result
    // where the edits merged, since their one step spans both of them.
    QCOMPARE(read(), afterOneUndo.isValid() ? afterOneUndo : before);
    undoAll();
    QCOMPARE(read(), before);
    while (stack()->canRedo())
        h.redo();
    QCOMPARE(read(), after);
}

// An edit to the current value never reaches the stack, so the steps that can be redone stay.
void TestZHistoryAttributes::unchangedEditKeepsRedo()
{
    // Pushing onto a QUndoStack deletes the steps that were undone. That makes canRedo() a sharper
    // check than the count: an unwanted push would replace the undone step and still leave a count
    // of 1.
    ZSymbolVisual *visual = m_symbol->visual();
    history().modifyItemAttribute(visual, QStringLiteral("label"), QStringLiteral("new"));
    history().undo();
    QVERIFY(history().canRedo());
    // After the undo the label is back at "visual", the value the template visual starts with, so
    // this writes what is already there.
    history().modifyItemAttribute(visual, QStringLiteral("label"), QStringLiteral("visual"));
    // An int 5 is written to a real property that holds 5.0. The comparison has to see them as
    // equal in spite of their types.
    history().modifyGeometryAttribute(m_shape, QStringLiteral("radius"), 5);
    QVERIFY(history().canRedo());
    QCOMPARE(stack()->count(), 1);
}

void TestZHistoryAttributes::pageBackground_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<bool>("made");
    QTest::newRow("a known background") << Lib::backgroundGuid() << true;
    QTest::newRow("an unknown GUID: no background") << kUnknownGuid << false;
}

// Both rows push one step, because an unknown GUID also changes the page: it takes the background
// away. The pointers are then compared through undo and redo, so the same objects must come back
// and not new ones of the same template.
void TestZHistoryAttributes::pageBackground()
{
    QFETCH(QString, guid);
    QFETCH(bool, made);
    ZStage *stage = mainStage();
    QPointer<ZBackground> old = stage->background();

    QPointer<ZBackground> background = history().modifyPageBackground(stage, guid);
    QCOMPARE(bool(background), made);
    QCOMPARE(stack()->count(), 1);
    // In the unknown GUID row both sides are null, which checks that the stage has lost its old
    // background.
    QCOMPARE(stage->background(), background.data());
    if (made) {
        QCOMPARE(background->guidTemplate(), guid);
        // An object returned to QML without a parent could be garbage collected by the engine. C++
        // ownership keeps it alive for the stage and the undo step.
        QCOMPARE(QQmlEngine::objectOwnership(background), QQmlEngine::CppOwnership);
    }
    history().undo();
    QCOMPARE(stage->background(), old.data());
    history().redo();
    QCOMPARE(stage->background(), background.data());

    // Without a stage the background would die with its command under the caller.
    QVERIFY(!history().modifyPageBackground(nullptr, guid));
    QCOMPARE(stack()->count(), 1);
}

void TestZHistoryAttributes::backgroundGradient_data()
{
    QTest::addColumn<qlonglong>("firstId");
    QTest::addColumn<qlonglong>("secondId");
    QTest::addColumn<int>("steps");
    QTest::newRow("one id") << qlonglong(1234) << qlonglong(1234) << 1;
    QTest::newRow("-1 twice") << qlonglong(-1) << qlonglong(-1) << 2;
    // Time stamps in milliseconds do not fit an int: cut to 32 bits these two would be equal.
    QTest::newRow("ids equal in their low 32 bits")
        << ((qlonglong(1) << 32) + 5) << ((qlonglong(2) << 32) + 5) << 2;
}

// Each call replaces the whole list of stops, so the colour of the first stop tells which edit is
// in force. After one undo it is red if the edits stayed apart, and white, the colour from the
// template, if they merged.
void TestZHistoryAttributes::backgroundGradient()
{
    QFETCH(qlonglong, firstId);
    QFETCH(qlonglong, secondId);
    QFETCH(int, steps);
    const QVariantList red { QVariantList { 0.0, QStringLiteral("red") },
                             QVariantList { 1.0, QStringLiteral("white") } };
    const QVariantList blue { QVariantList { 0.0, QStringLiteral("blue") },
                              QVariantList { 0.5, QStringLiteral("white") } };

    history().modifyBackgroundGradient(m_background, red, firstId);
    history().modifyBackgroundGradient(m_background, blue, secondId);
    QCOMPARE(stack()->count(), steps);
    QCOMPARE(m_model->gradientAt(0)->color(), QColor(Qt::blue));
    history().undo();
    QCOMPARE(m_model->gradientAt(0)->color(), steps == 1 ? QColor(Qt::white) : QColor(Qt::red));

    // Any other background is left alone.
    ZBackground *plain = resource().createBackgroundByGuid(Lib::backgroundGuid());
    // The plain background is set directly, so this adds no step and leaves the undone gradient
    // step in place. The edit after it must not push either, as canRedo() would then turn false.
    mainStage()->setBackground(plain, true);
    history().modifyBackgroundGradient(plain, red, -1);
    QCOMPARE(stack()->count(), steps);
    QVERIFY(history().canRedo());
}

// The guard compares the GUID of the new effect with those present and not merely whether there is
// any effect, so a different effect is added even with the guard on. An unknown GUID adds nothing
// and leaves no step, even with the guard off.
void TestZHistoryAttributes::addSymbolEffect_data()
{
    QTest::addColumn<bool>("dontRepeat");
    QTest::addColumn<QString>("secondGuid");
    QTest::addColumn<int>("added");
    QTest::newRow("twice, repeat guard on") << true << Lib::effectGuid() << 1;
    QTest::newRow("twice, repeat guard off") << false << Lib::effectGuid() << 2;
    QTest::newRow("guard on, another effect") << true << Lib::transformEffectGuid() << 2;
    QTest::newRow("then an unknown GUID") << false << kUnknownGuid << 1;
}

// Two clicks in the effect picker; each addition is one step.
void TestZHistoryAttributes::addSymbolEffect()
{
    QFETCH(bool, dontRepeat);
    QFETCH(QString, secondGuid);
    QFETCH(int, added);

    // This symbol starts without effects, so the number of effects and the number of steps both
    // count only what the two calls added.
    ZSymbol *symbol = placeSymbol(mainStage());
    history().addSymbolEffect(symbol, Lib::effectGuid(), nullptr, dontRepeat);
    history().addSymbolEffect(symbol, secondGuid, nullptr, dontRepeat);
    QVERIFY(symbol->effect());
    QCOMPARE(symbol->effect()->count(), added);
    QCOMPARE(stack()->count(), added);
    undoAll();
    // Undoing the additions empties the group but does not take it from the symbol: effect() still
    // has to give an object here.
    QCOMPARE(symbol->effect()->count(), 0);
}

// Only an effect of the symbol is removed, as one step.
void TestZHistoryAttributes::removeSymbolEffect()
{
    ZSymbolEffectGroup *group = m_symbol->effect();
    ZSymbol *other = placeSymbol(mainStage(), QStringLiteral("X"));
    // This effect is in no group, so the test keeps ownership and deletes it at the end.
    QPointer<ZSymbolEffect> loose = newEffect(QStringLiteral("L"));

    // Another symbol's effect and an effect in no group must both be refused. The first must also
    // stay in its own group, which the check on "X" confirms.
    history().removeSymbolEffect(m_symbol, other->effect()->effects().at(0));
    history().removeSymbolEffect(m_symbol, loose);
    QCOMPARE(stack()->count(), 0);
    QCOMPARE(order(other->effect()), QStringLiteral("X"));

    // Index 1 is B, so "AC" remains. Undo must put B back between the two and not at the end.
    history().removeSymbolEffect(m_symbol, group->effects().at(1));
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(order(group), QStringLiteral("AC"));
    history().undo();
    QCOMPARE(order(group), QStringLiteral("ABC"));
    delete loose.data();
}

// The new effect goes after the reference, or last when the reference is no effect of the
// symbol.
void TestZHistoryAttributes::addSymbolEffectAfterReference()
{
    // A, B and C come from the same template as the effects added here, and the calls leave out
    // the repeat guard. Its default must therefore allow repeats.
    ZSymbolEffectGroup *group = m_symbol->effect();
    ZSymbol *other = placeSymbol(mainStage(), QStringLiteral("X"));

    history().addSymbolEffect(m_symbol, Lib::effectGuid(), group->effects().at(1));
    // The new effect has no tag, so it is named at the index where it should be. This also checks
    // its place: had it gone to the end, index 2 would be C and the order would read "ABN"
    // followed by the new effect's own name.
    group->effects().at(2)->setObjectName(QStringLiteral("N"));
    QCOMPARE(order(group), QStringLiteral("ABNC"));
    // The reference is an effect, but of another symbol, so the new effect goes last, at index 4.
    // A visual as the reference, further down, is not an effect at all and is accepted in the same
    // way.
    history().addSymbolEffect(m_symbol, Lib::effectGuid(), other->effect()->effects().at(0));
    group->effects().at(4)->setObjectName(QStringLiteral("M"));
    QCOMPARE(order(group), QStringLiteral("ABNCM"));
    history().addSymbolEffect(m_symbol, Lib::effectGuid(), m_symbol->visual());
    QCOMPARE(group->count(), 6);
    QCOMPARE(order(other->effect()), QStringLiteral("X"));
    QCOMPARE(stack()->count(), 3);
}

// The target is the index the effect has after the move: from 0 to 1, "ABC" becomes "BAC". The
// count, 3, is also accepted and means the last place, so 0 to 3 gives "BCA". Anything beyond it
// or below 0 is refused.
void TestZHistoryAttributes::moveSymbolEffect_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("after"); // empty: nothing pushed
    QTest::newRow("(2, 2) in place") << 2 << 2 << QString();
    QTest::newRow("(0, -1)") << 0 << -1 << QString();
    QTest::newRow("(0, count + 1)") << 0 << 4 << QString();
    QTest::newRow("from count") << 3 << 0 << QString();
    QTest::newRow("from -1") << -1 << 1 << QString();
    // The last effect is already where this target would put it, so it counts as no move although
    // the two numbers differ.
    QTest::newRow("the last to count") << 2 << 3 << QString();
    QTest::newRow("(0, count) puts it last") << 0 << 3 << QStringLiteral("BCA");
    QTest::newRow("(2, 0)") << 2 << 0 << QStringLiteral("CAB");
    QTest::newRow("(0, 1)") << 0 << 1 << QStringLiteral("BAC");
}

void TestZHistoryAttributes::moveSymbolEffect()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, after);
    ZSymbolEffectGroup *group = m_symbol->effect();

    history().moveSymbolEffect(group, from, to);
    QCOMPARE(stack()->count(), after.isEmpty() ? 0 : 1);
    QCOMPARE(order(group), after.isEmpty() ? QStringLiteral("ABC") : after);
    // In the rows that push nothing the stack is empty and this undo has no effect, so the same
    // check serves both kinds of row.
    history().undo();
    QCOMPARE(order(group), QStringLiteral("ABC"));
}

// The object form replaces the group unless it is the current one.
void TestZHistoryAttributes::modifySymbolEffect()
{
    // Setting the group a symbol already has, and setting null on a symbol without a group, are
    // both no change and must leave the stack empty.
    ZSymbolEffectGroup *group = m_symbol->effect();
    history().attributes().modifySymbolEffect(m_symbol, group);
    ZSymbol *bare = placeSymbol(mainStage());
    history().attributes().modifySymbolEffect(bare, static_cast<ZSymbolEffectGroup *>(nullptr));
    QCOMPARE(stack()->count(), 0);
    QCOMPARE(m_symbol->effect(), group);

    // The cast gives the null the type of a group, so that it selects the object form. Null
    // removes the group as one step, and undo has to restore the same group object, as the
    // pointers are compared.
    history().attributes().modifySymbolEffect(m_symbol, static_cast<ZSymbolEffectGroup *>(nullptr));
    QCOMPARE(stack()->count(), 1);
    QVERIFY(!m_symbol->effect());
    history().undo();
    QCOMPARE(m_symbol->effect(), group);
}

// The GUID has to name a collected group. The GUID of a single effect is known to the library but
// is refused like an unknown one, and an empty GUID does not remove the group, unlike an empty
// GUID for a frame.
void TestZHistoryAttributes::modifySymbolEffectByGuid_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<bool>("applies");
    QTest::newRow("collected effect group") << Lib::collectedEffectGroupGuid() << true;
    QTest::newRow("unknown GUID") << kUnknownGuid << false;
    QTest::newRow("an effect, no group") << Lib::effectGuid() << false;
    QTest::newRow("empty GUID") << QString() << false;
}

// The GUID form gives the symbol a copy of the collected effect group in place of its whole
// group, as one step; a GUID that names no collected group changes nothing and adds no step.
void TestZHistoryAttributes::modifySymbolEffectByGuid()
{
    QFETCH(QString, guid);
    QFETCH(bool, applies);
    ZSymbolEffectGroup *old = m_symbol->effect();
    // The content is recorded before the edit, so that after the undo both the identity of the old
    // group and what is in it can be checked.
    const QJsonObject oldJson = jsonOf(old);

    history().modifySymbolEffect(m_symbol, guid);
    if (!applies) {
        QCOMPARE(stack()->count(), 0);
        QCOMPARE(m_symbol->effect(), old);
        QCOMPARE(order(old), QStringLiteral("ABC"));
        return;
    }
    QCOMPARE(stack()->count(), 1);
    ZSymbolEffectGroup *applied = m_symbol->effect();
    QVERIFY(applied && applied != old);
    // The symbol has its own copy, so it is compared by content with a second group made from the
    // same GUID. The unique_ptr owns that second group, which is never given to a symbol.
    const std::unique_ptr<ZSymbolEffectGroup> collected(resource().createEffectGroupByGuid(guid));
    QVERIFY(collected);
    QCOMPARE(applied->count(), collected->count());
    QCOMPARE(jsonOf(applied), jsonOf(collected.get()));
    // Without this check the test could pass with a collected group that happens to equal the old
    // one, and would then not show that anything was replaced.
    QVERIFY(jsonOf(applied) != oldJson);

    history().undo();
    QCOMPARE(m_symbol->effect(), old);
    QCOMPARE(jsonOf(old), oldJson);
    QCOMPARE(order(old), QStringLiteral("ABC"));
    history().redo();
    QCOMPARE(m_symbol->effect(), applied);
}

// What counts is whether the frame changes. Both an empty and an unknown GUID mean "no frame":
// that is one step when the symbol has a frame and none when it has not. The GUID of the present
// frame leaves no step.
void TestZHistoryAttributes::modifySymbolFrame_data()
{
    QTest::addColumn<bool>("hasFrame");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("frameAfter"); // the frame's GUID, empty for none
    QTest::addColumn<int>("steps");
    const QString photo = Lib::photoFrameGuid();
    QTest::newRow("no frame, \"\"") << false << QString() << QString() << 0;
    QTest::newRow("no frame, unknown GUID") << false << kUnknownGuid << QString() << 0;
    QTest::newRow("no frame, a frame") << false << photo << photo << 1;
    QTest::newRow("a frame, \"\" removes it") << true << QString() << QString() << 1;
    QTest::newRow("a frame, unknown GUID removes it") << true << kUnknownGuid << QString() << 1;
    QTest::newRow("a frame, its own GUID") << true << photo << photo << 0;
    QTest::newRow("a frame, another frame")
        << true << Lib::rectangleFrameGuid() << Lib::rectangleFrameGuid() << 1;
}

void TestZHistoryAttributes::modifySymbolFrame()
{
    QFETCH(bool, hasFrame);
    QFETCH(QString, guid);
    QFETCH(QString, frameAfter);
    QFETCH(int, steps);

    ZSymbol *symbol = placeSymbol(mainStage());
    if (hasFrame) {
        // The frame is set directly, so the step count covers only the call under test.
        symbol->setFrame(qobject_cast<ZSymbolFrame *>(
                             resource().createFrameByGuid(Lib::photoFrameGuid(), QVariant())),
                         false, false);
    }
    const QString before = frameGuidOf(symbol);
    history().modifySymbolFrame(symbol, guid);
    QCOMPARE(stack()->count(), steps);
    QCOMPARE(frameGuidOf(symbol), frameAfter);
    history().undo();
    QCOMPARE(frameGuidOf(symbol), before);
}

// The index is a double that is cut towards zero: 1.9 means stop 1 and -0.5 means stop 0, while -1
// and 3, the number of stops at that point, are out of range. NaN and infinity have to be refused
// before any conversion, as turning them into an int is undefined in C++.
void TestZHistoryAttributes::gradientStops_data()
{
    QTest::addColumn<double>("index");
    QTest::addColumn<QList<double>>("after"); // empty: nothing pushed
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("1.9 is stop 1") << 1.9 << QList<double> { 0, 1 };
    QTest::newRow("-0.5 is stop 0") << -0.5 << QList<double> { 0.5, 1 };
    QTest::newRow("-1") << -1.0 << QList<double>();
    QTest::newRow("the count") << 3.0 << QList<double>();
    QTest::newRow("NaN") << nan << QList<double>();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QList<double>();
}

void TestZHistoryAttributes::gradientStops()
{
    QFETCH(double, index);
    QFETCH(QList<double>, after);
    // Gives the positions in the order of the model's list, so the comparisons check the order of
    // the stops as well as their values.
    auto positions = [this] {
        QList<double> list;
        for (const ZGradient *stop : m_model->gradientList())
            list << stop->position();
        return list;
    };

    // A NaN position must be turned away without a step. The valid stop that follows then makes
    // three stops, at 0, 0.5 and 1, and it is those that the indexes of the table refer to.
    history().addGradient(m_model, std::numeric_limits<double>::quiet_NaN(), Qt::red);
    QCOMPARE(stack()->count(), 0);
    history().addGradient(m_model, 0.5, Qt::red);
    QCOMPARE(positions(), (QList<double> { 0, 0.5, 1 }));

    history().removeGradient(m_model, index);
    // The addition is one step and an accepted removal the second. For 1.9, stop 1 at 0.5 goes and
    // 0 and 1 remain; for -0.5, stop 0 goes and 0.5 and 1 remain.
    QCOMPARE(stack()->count(), after.isEmpty() ? 1 : 2);
    QCOMPARE(positions(), after.isEmpty() ? (QList<double> { 0, 0.5, 1 }) : after);
    undoAll();
    QCOMPARE(positions(), (QList<double> { 0, 1 }));
}

// Appending with and without a value, an unknown kind, and removing an argument of another
// page.
void TestZHistoryAttributes::arguments()
{
    ZStage *stage = mainStage();
    // Sizes are checked relative to this number, so the test does not depend on whether a new
    // stage already has arguments.
    const int count = stage->argumentList().size();

    history().appendArgument(stage, QStringLiteral("NO SUCH KIND"), QStringLiteral("x"));
    QCOMPARE(stack()->count(), 0);

    history().appendArgument(stage, QStringLiteral("TEXT"));
    QCOMPARE(stage->argumentList().size(), count + 1);
    // Without a value the argument must keep the default of its kind. A newly made argument of
    // that kind supplies it, so the test need not know what it is.
    QScopedPointer<ZArgument> fresh(ZArgument::createByType(QStringLiteral("TEXT")));
    QCOMPARE(stage->argumentList().last()->value(), fresh->value());

    // Appending and setting the value form a single step: the count is 2 after two calls, and redo
    // brings back the same argument with "hello" already in it.
    history().appendArgument(stage, QStringLiteral("TEXT"), QStringLiteral("hello"));
    QPointer<ZArgument> valued = stage->argumentList().last();
    QCOMPARE(valued->value(), QVariant("hello"));
    QCOMPARE(stack()->count(), 2);

    history().undo();
    QCOMPARE(stage->argumentList().size(), count + 1);
    history().redo();
    QCOMPARE(stage->argumentList().last(), valued.data());
    QCOMPARE(valued->value(), QVariant("hello"));

    // A second page, placed on the stage as the visual of a symbol. The argument belongs to the
    // stage, so asking this page to remove it must do nothing, and the count stays at 2.
    auto *group = new ZPage();
    ZSymbol *groupSymbol = ZSymbol::createSymbol();
    groupSymbol->setVisual(group, true);
    stage->appendSymbol(groupSymbol);
    history().removeArgument(group, valued);
    QCOMPARE(stack()->count(), 2);
    history().removeArgument(stage, valued);
    QCOMPARE(stack()->count(), 3);
    QVERIFY(!stage->containsArgument(valued));
    history().undo();
    QVERIFY(stage->containsArgument(valued));
}

void TestZHistoryAttributes::designerPageSize()
{
    // The size is read from the page at run time, so the first call passes exactly the current
    // size and must push nothing. Only the call that adds 100 to the width makes a step.
    ZPage *page = designer().designPage();
    QVERIFY(page);
    const QSizeF size(page->width(), page->height());
    history().modifyDesignerPageSize(size.width(), size.height(), 0, 0);
    QCOMPARE(stack()->count(), 0);
    history().modifyDesignerPageSize(size.width() + 100, size.height(), 0, 0);
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(page->width(), size.width() + 100);
    history().undo();
    QCOMPARE(page->width(), size.width());
}

void TestZHistoryAttributes::mapGrids()
{
    ZSymbol *symbol = ZSymbol::createSymbol();
    auto *map = new ZMapStage();
    symbol->setVisual(map, false);
    mainStage()->appendSymbol(symbol);
    ZMapDecoration *decoration = map->mapDecoration();

    history().addMapGrid(map, QStringLiteral("Graticule"));
    QCOMPARE(decoration->mapGrids().size(), 1);
    // This grid is made for the same map but is not among the grids of its decoration, so removing
    // it must push nothing. It stays with the test, which deletes it at the end.
    QPointer<ZMapGrid> outside = new ZMapGrid(map, QStringLiteral("Kilometer"));
    history().removeMapGrid(map, outside);
    history().removeMapGrid(map, nullptr);
    QCOMPARE(stack()->count(), 1);
    history().removeMapGrid(map, decoration->mapGrids().first());
    QCOMPARE(stack()->count(), 2);
    QVERIFY(decoration->mapGrids().isEmpty());
    // Undoing the removal puts the grid back and undoing the addition takes it out again, so the
    // list ends empty as it began. The grid from outside must still be alive, as no step has taken
    // it over.
    undoAll();
    QVERIFY(decoration->mapGrids().isEmpty());
    QVERIFY(outside);
    delete outside.data();
}

// Null targets, as QML hands them on, and objects of the wrong kind change nothing.
void TestZHistoryAttributes::nullTargets()
{
    ZHistory &h = history();
    const QString label = QStringLiteral("label");
    // The calls are kept as closures so that each can be checked by itself. Besides nulls there is
    // one object of the wrong kind: the symbol passed as a geometry target is neither a shape nor
    // a geometry.
    const QList<std::function<void()>> calls {
        [&] { h.modifyItemAttribute(nullptr, label, 1); },
        [&] { h.modifyItemAttributeMerge(nullptr, label, 1, 42); },
        [&] { h.modifySymbolAttribute(nullptr, label, 1); },
        [&] { h.modifySymbolAttributeMerge(nullptr, label, 1, 42); },
        [&] { h.modifyGeometryAttribute(nullptr, label, 1); },
        [&] { h.modifyGeometryAttribute(m_symbol, label, 1); },
        [&] { h.modifySymbolEditorRect(nullptr, QRectF(0, 0, 5, 5), -1); },
        [&] { h.modifyBackgroundGradient(nullptr, QVariantList(), -1); },
        [&] { h.addSymbolEffect(nullptr, Lib::effectGuid()); },
        [&] { h.removeSymbolEffect(nullptr, m_symbol->effect()->effects().at(0)); },
        [&] { h.removeSymbolEffect(m_symbol, nullptr); },
        [&] { h.moveSymbolEffect(nullptr, 0, 1); },
        [&] {
            h.attributes().modifySymbolEffect(nullptr, static_cast<ZSymbolEffectGroup *>(nullptr));
        },
        [&] { h.modifySymbolEffect(nullptr, Lib::collectedEffectGroupGuid()); },
        [&] { h.modifySymbolFrame(nullptr, Lib::photoFrameGuid()); },
        [&] { h.attributes().modifySymbolFrame(nullptr, static_cast<ZSymbolFrame *>(nullptr)); },
        [&] { h.modifySymbolVisual(nullptr, nullptr); },
        [&] { h.modifySymbolVisual(m_symbol, nullptr); },
        [&] { h.addGradient(nullptr, 0.5, Qt::red); },
        [&] { h.removeGradient(nullptr, 0); },
        [&] { h.modifyArgumentValue(nullptr, 1); },
        [&] { h.appendArgument(nullptr, QStringLiteral("TEXT")); },
        [&] { h.removeArgument(nullptr, nullptr); },
        [&] { h.removeArgument(mainStage(), nullptr); },
        [&] { h.addMapGrid(nullptr, QStringLiteral("Graticule")); },
        [&] { h.removeMapGrid(nullptr, nullptr); },
    };
    for (int i = 0; i < calls.size(); ++i) {
        calls.at(i)();
        // The stack is checked after each call and not once at the end, so the message gives the
        // position in the list, from 0, of the first call that pushed.
        QVERIFY2(stack()->count() == 0, qPrintable(QStringLiteral("call %1 pushed").arg(i)));
    }
}

// Each name must match a branch in replay() letter for letter. A name without a branch leaves the
// list of edits empty, and the row fails there instead of passing without a check.
void TestZHistoryAttributes::replay_data()
{
    QTest::addColumn<QString>("group");
    for (const char *group :
         { "attributes", "effects", "effect style", "frame, visual and background", "arguments",
           "gradient stops", "background gradient and page size", "map grids" })
        QTest::newRow(group) << QString::fromLatin1(group);
}

// Undo and redo of each group of operations bring the document back exactly.
void TestZHistoryAttributes::replay()
{
    // The edits are only collected here and run later, in order, by ZHistoryReplay::run. Anything
    // that depends on an earlier edit, such as an index or the first item of a list, is therefore
    // looked up inside the closure.
    QFETCH(QString, group);
    ZHistory &h = history();
    ZSymbol *symbol = m_symbol;
    ZStage *stage = mainStage();
    ZGradientModel *model = m_model;
    QList<ZHistoryReplay::Edit> edits;

    if (group == QLatin1String("attributes")) {
        edits << [&h, symbol] {
            h.modifyItemAttribute(symbol->visual(), QStringLiteral("label"), QStringLiteral("r"));
        } << [&h, this] {
            h.modifyGeometryAttribute(m_shape, QStringLiteral("radius"), 9.0);
        } << [&h, symbol] { h.modifySymbolEditorRect(symbol, QRectF(5, 5, 150, 60), -1); };
    } else if (group == QLatin1String("effects")) {
        // With T for the added effect, the order goes from "ABC" to "ABCT", then "TABC" after the
        // move from 3 to 0, and then "TBC", as index 1 is A by that time.
        edits << [&h, symbol] { h.addSymbolEffect(symbol, Lib::transformEffectGuid()); }
              << [&h, symbol] { h.moveSymbolEffect(symbol->effect(), 3, 0); }
              << [&h, symbol] { h.removeSymbolEffect(symbol, symbol->effect()->effects().at(1)); };
    } else if (group == QLatin1String("effect style")) {
        // The style is applied a second time after an effect was added to it, so the last step
        // replaces a group that has itself been edited and undo has to bring that edited group
        // back.
        edits << [&h, symbol] { h.modifySymbolEffect(symbol, Lib::collectedEffectGroupGuid()); }
              << [&h, symbol] { h.addSymbolEffect(symbol, Lib::transformEffectGuid()); }
              << [&h, symbol] { h.modifySymbolEffect(symbol, Lib::collectedEffectGroupGuid()); };
    } else if (group == QLatin1String("frame, visual and background")) {
        edits << [&h, symbol] { h.modifySymbolFrame(symbol, Lib::photoFrameGuid()); }
              << [&h, symbol] { h.modifySymbolVisual(symbol, newVisual()); }
              << [&h, stage] { h.modifyPageBackground(stage, Lib::backgroundGuid()); };
    } else if (group == QLatin1String("arguments")) {
        edits << [&h, stage] {
            h.appendArgument(stage, QStringLiteral("TEXT"), QStringLiteral("v"));
        } << [&h, stage] { h.removeArgument(stage, stage->argumentList().first()); };
    } else if (group == QLatin1String("gradient stops")) {
        // The stops at 0 and 1 become 0, 0.3 and 1, and then 0.3 and 1, so the removal takes away
        // a stop that the first edit did not add.
        edits << [&h, model] { h.addGradient(model, 0.3, Qt::yellow); }
              << [&h, model] { h.removeGradient(model, 0); };
    } else if (group == QLatin1String("background gradient and page size")) {
        edits << [&h, this] {
            h.modifyBackgroundGradient(
                m_background,
                QVariantList { QVariantList { 0.0, QStringLiteral("red") },
                               QVariantList { 0.4, QStringLiteral("blue") },
                               QVariantList { 1.0, QStringLiteral("green") } },
                -1);
        } << [&h] { h.modifyDesignerPageSize(640, 480, -1, 1); };
    } else if (group == QLatin1String("map grids")) {
        // The map is placed on the stage before the edits run and without the history, so it
        // belongs to the state that undo has to return to.
        ZSymbol *mapSymbol = ZSymbol::createSymbol();
        auto *map = new ZMapStage();
        mapSymbol->setVisual(map, false);
        stage->appendSymbol(mapSymbol);
        edits << [&h, map] { h.addMapGrid(map, QStringLiteral("Graticule")); } << [&h, map] {
            h.addMapGrid(map, QStringLiteral("Kilometer"));
        } << [&h, map] { h.removeMapGrid(map, map->mapDecoration()->mapGrids().first()); };
    }
    QVERIFY(!edits.isEmpty());
    QString failure;
    QVERIFY2(ZHistoryReplay::run(edits, &failure), qPrintable(failure));
}

ZEKRA_TEST_MAIN(TestZHistoryAttributes)
#include "tst_zhistoryattributes.moc"

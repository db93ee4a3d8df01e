// The element editor and the attribute panel: which targets they take, the on-target hit
// test, and the effect group and frame an editor takes off a symbol while it is installed.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"
#include "view/ZExplorer.h"

#include "document/ZAttributeEditor.h"
#include "document/ZEditor.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QPointer>
#include <QScopedPointer>
#include <QSignalSpy>

using Lib = ZTestTemplateLibrary;

namespace {

// The guid has to name a visual template known to the resource library: the cast gives null for
// any other result, and callers go straight on with what they get. The caller takes care of
// deleting the visual unless it hands it to a symbol.
ZSymbolVisual *newVisual(const QString &guid)
{
    return qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, QVariant()));
}

// A symbol with a visual of visualGuid, a frame of frameGuid (none when empty) and one effect
// per letter of effects: "N" used and keeping the geometry, "T" used and transforming, "t"
// transforming but unused.
ZSymbol *newSymbol(const QString &visualGuid, const QString &frameGuid, const QString &effects)
{
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(newVisual(visualGuid), false);
    if (!frameGuid.isEmpty()) {
        auto *frame =
            qobject_cast<ZSymbolFrame *>(resource().createFrameByGuid(frameGuid, QVariant()));
        // This offset is what installTakesOffAndRestores reads back as the visual's position
        // before, during and after an install. Being non-zero and different in x and y, it shows
        // up a lost or swapped offset.
        frame->setVisualOffset(QPointF(5, 6));
        symbol->setFrame(frame, false, false);
    }
    for (const QChar kind : effects) {
        // Both letter cases pick the transforming template here; the case only matters for the
        // used flag below. "Nt" thus gives a used keeping effect followed by an unused
        // transforming one.
        const bool transforming = kind.toLower() == QLatin1Char('t');
        auto *effect = qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(
            transforming ? Lib::transformEffectGuid() : Lib::effectGuid(), QVariant()));
        effect->setUsed(kind != QLatin1Char('t'));
        symbol->addElement(effect);
    }
    return symbol;
}

// Passing false selects writing. QJsonObject compares by content, so snapshots taken at different
// moments can be checked against each other with QCOMPARE.
QJsonObject saved(ZSymbol *symbol)
{
    QJsonObject json;
    symbol->onSerialize(json, false);
    return json;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name, which then runs once per row.
class TestZEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void setTarget_data();
    void setTarget();
    void targetFollowsDeletion();
    void isPointOnTarget();
    void installTakesOffAndRestores_data();
    void installTakesOffAndRestores();
    void restoreGoesToSymbolEditedFirst();
    void restoreIgnoresSizeLimit();
    void elementsOfDeletedSymbolAreFreed();
    void deletedEditorGivesElementsBack();

private:
    // One core serves all test functions: it is started once in initTestCase and stopped in
    // cleanupTestCase, so resource() and explorer() are used only between the two.
    ZekraCoreFixture m_core;
};

// The templates go in before the core starts. QVERIFY returns on failure, so a failed installation
// also keeps the core from being started.
void TestZEditor::initTestCase()
{
    QVERIFY(m_core.installTestTemplates());
    QVERIFY(m_core.start());
}

void TestZEditor::cleanupTestCase()
{
    m_core.stop();
}

void TestZEditor::setTarget_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("result");
    // Counts only the signals of the second setTarget call, since the spies are attached after the
    // start target is in place.
    QTest::addColumn<int>("emitted");
    // a and b are visuals of the tool's template, other one of another template.
    QTest::newRow("element of the template") << ""
                                             << "a"
                                             << "a" << 1;
    QTest::newRow("second element of the template") << "a"
                                                    << "b"
                                                    << "b" << 1;
    QTest::newRow("other template refused") << "a"
                                            << "other"
                                            << "a" << 0;
    QTest::newRow("other template refused without target") << ""
                                                           << "other"
                                                           << "" << 0;
    QTest::newRow("null clears") << "a"
                                 << ""
                                 << "" << 1;
    QTest::newRow("current target again") << "a"
                                          << "a"
                                          << "a" << 0;
}

// The editor and the panel go through the same steps and must agree on target, signal count and
// current value, so a change to the rules of one has to be made in the other too.
void TestZEditor::setTarget()
{
    QFETCH(QString, start);
    QFETCH(QString, next);
    QFETCH(QString, result);
    QFETCH(int, emitted);

    // Declared before the editor and the panel, the visuals are destroyed after them, so neither
    // loses its target while it is still being checked.
    QScopedPointer<ZSymbolVisual> a(newVisual(Lib::visualGuid()));
    QScopedPointer<ZSymbolVisual> b(newVisual(Lib::visualGuid()));
    QScopedPointer<ZSymbolVisual> other(newVisual(Lib::textVisualGuid()));
    // The table is filled before these visuals exist, so rows name them by key. QHash::value also
    // gives null for an unknown key, which means a misspelt key in a row acts like "no target".
    const QHash<QString, ZEditable *> elements {
        { "", nullptr }, { "a", a.data() }, { "b", b.data() }, { "other", other.data() }
    };

    ZEditor editor(QStringLiteral("testEditor"));
    QCOMPARE(editor.objectName(), QStringLiteral("testEditor"));
    // The spy has to exist before the template is set, or the one expected signal would be missed.
    QSignalSpy guid(&editor, &ZEditor::guidTemplateChanged);
    editor.setGuidTemplate(Lib::visualGuid());
    QCOMPARE(guid.count(), 1);
    ZAttributeEditor panel;
    panel.setGuidTemplate(Lib::visualGuid());

    editor.setTarget(elements.value(start));
    panel.setTarget(elements.value(start));
    QSignalSpy editorChanged(&editor, &ZEditor::targetChanged);
    QSignalSpy panelChanged(&panel, &ZAttributeEditor::targetChanged);
    editor.setTarget(elements.value(next));
    panel.setTarget(elements.value(next));

    ZEditable *expected = elements.value(result);
    QCOMPARE(editor.target(), expected);
    QCOMPARE(panel.target(), expected);
    QCOMPARE(editorChanged.count(), emitted);
    QCOMPARE(panelChanged.count(), emitted);
    // The current value is not the target itself but its attribute object, and it is null when
    // there is no target.
    QObject *value = expected ? expected->attribute() : nullptr;
    QCOMPARE(editor.currentValue(), value);
    QCOMPARE(panel.currentValue(), value);
    // Reading through the meta-object, as QML does, checks the property declaration as well as the
    // getter.
    QCOMPARE(editor.property("currentValue").value<QObject *>(), value);
}

void TestZEditor::targetFollowsDeletion()
{
    ZSymbolVisual *visual = newVisual(Lib::visualGuid());
    ZEditor editor;
    editor.setGuidTemplate(Lib::visualGuid());
    ZAttributeEditor panel;
    panel.setGuidTemplate(Lib::visualGuid());
    editor.setTarget(visual);
    panel.setTarget(visual);
    // The target goes away without a setTarget(nullptr) first. Both objects must notice the
    // deletion themselves and report null instead of a dangling pointer, and the hit test must
    // cope with having no target.
    delete visual;
    QVERIFY(!editor.target());
    QVERIFY(!editor.currentValue());
    QVERIFY(!panel.target());
    QVERIFY(!editor.isPointOnTarget(0, 0));
}

void TestZEditor::isPointOnTarget()
{
    QQuickItem root;
    // The editor is a child of root but lives on the stack. Declared after root, it is destroyed
    // first and leaves root's child list, so root does not try to delete it.
    ZEditor editor(&root);
    editor.setPosition(QPointF(5, 5));
    editor.setSize(QSizeF(300, 300));
    editor.setGuidTemplate(Lib::visualGuid());
    // The same point passes further down once a target is set, so this refusal can only come from
    // the missing target.
    QVERIFY(!editor.isPointOnTarget(60, 60));

    QScopedPointer<ZSymbolVisual> visual(newVisual(Lib::visualGuid()));
    // This sets the visual parent only; root does not own the visual, and the scoped pointer still
    // deletes it.
    visual->setParentItem(&root);
    visual->setPosition(QPointF(50, 50));
    // The visual owns the part through the QObject parent, so it needs no delete of its own.
    QQuickItem *part = new QQuickItem(visual.data());
    part->setPosition(QPointF(10, 10));
    part->setSize(QSizeF(20, 20));
    editor.setTarget(visual.data());

    // Editor coordinates: the part spans (55, 55) to (75, 75).
    QVERIFY(editor.isPointOnTarget(60, 60));
    // Just inside the far corner. In x: editor 74 is root 79, and minus 50 for the visual and 10
    // for the part gives 19 of a width of 20.
    QVERIFY(editor.isPointOnTarget(74, 74));
    // Inside the target's bounds (100 x 80) but on no part of it.
    QVERIFY(!editor.isPointOnTarget(48, 48));
    // Editor (120, 100) is root (125, 105) and so (75, 55) in the visual, well past the part,
    // which ends at 30 there.
    QVERIFY(!editor.isPointOnTarget(120, 100));
    visual->setParentItem(nullptr);
}

void TestZEditor::installTakesOffAndRestores_data()
{
    QTest::addColumn<QString>("visualGuid");
    QTest::addColumn<QString>("frameGuid");
    QTest::addColumn<QString>("effects");
    QTest::addColumn<bool>("frameHidden");
    // groupOff and frameOff say that the editor takes the effect group or the frame away from the
    // symbol; frameShown says that a hidden frame stays on but is made visible during the install.
    QTest::addColumn<bool>("groupOff");
    QTest::addColumn<bool>("frameOff");
    QTest::addColumn<bool>("frameShown");

    const QString text = Lib::textVisualGuid();
    const QString plain = Lib::visualGuid();
    const QString photo = Lib::photoFrameGuid();
    const QString rectangle = Lib::rectangleFrameGuid();
    QTest::newRow("text, photo frame, two effects")
        << text << photo << "NN" << false << true << true << false;
    // Same visual and effects as the row above: the kind of frame alone decides that it stays
    // while the group still goes.
    QTest::newRow("text, rectangle frame stays")
        << text << rectangle << "NN" << false << true << false << false;
    QTest::newRow("text, frame, no effects")
        << text << photo << "" << false << false << true << false;
    QTest::newRow("plain, keeping effects")
        << plain << photo << "NN" << false << false << false << false;
    // One used transforming effect is enough: the whole group goes, including the effect that
    // keeps the geometry, and the photo frame with it. The next row shows that an unused one does
    // not count.
    QTest::newRow("plain, transforming effect")
        << plain << photo << "NT" << false << true << true << false;
    QTest::newRow("plain, unused transforming effect")
        << plain << photo << "Nt" << false << false << false << false;
    // The hidden frame is shown here because an effect stays on the symbol; the next row has no
    // effects and its frame stays hidden.
    QTest::newRow("plain, hidden frame shown")
        << plain << photo << "N" << true << false << false << true;
    QTest::newRow("plain, hidden frame, no effects")
        << plain << photo << "" << true << false << false << false;
}

void TestZEditor::installTakesOffAndRestores()
{
    QFETCH(QString, visualGuid);
    QFETCH(QString, frameGuid);
    QFETCH(QString, effects);
    QFETCH(bool, frameHidden);
    QFETCH(bool, groupOff);
    QFETCH(bool, frameOff);
    QFETCH(bool, frameShown);

    QScopedPointer<ZSymbol> symbol(newSymbol(visualGuid, frameGuid, effects));
    // The pointers are fetched before the install, because the symbol's own getters return null
    // for whatever the editor holds.
    ZSymbolVisual *visual = symbol->visual();
    ZSymbolFrame *frame = symbol->frame();
    ZSymbolEffectGroup *group = symbol->effect();
    if (frameHidden)
        frame->setVisibleVs(false);
    const QList<ZSymbolEffect *> effectList = group ? group->effects() : QList<ZSymbolEffect *>();
    // The flags are recorded apart from the list, so that an effect coming back switched on or off
    // is noticed even though it is the same object.
    QList<bool> usedFlags;
    for (ZSymbolEffect *effect : effectList)
        usedFlags.append(effect->used());
    // Taken after the frame was hidden, so the hidden state is part of what must come back.
    const QJsonObject before = saved(symbol.data());
    QCOMPARE(visual->position(), QPointF(5, 6));

    ZEditor editor;
    editor.setGuidTemplate(visualGuid);
    editor.setTarget(visual);
    editor.onInstall(explorer());

    // The symbol has no group either because the editor took it or because it never had one.
    QCOMPARE(symbol->effect() == nullptr, groupOff || !group);
    QCOMPARE(symbol->frame() == nullptr, frameOff);
    QCOMPARE(editor.savedEffectGroup(), groupOff ? group : nullptr);
    QCOMPARE(editor.savedFrame(), frameOff ? frame : nullptr);
    // Taking an element off also moves its ownership to the editor, which is what keeps it alive
    // if the symbol is deleted meanwhile.
    if (groupOff)
        QCOMPARE(group->parent(), static_cast<QObject *>(&editor));
    if (frameOff) {
        QCOMPARE(frame->parent(), static_cast<QObject *>(&editor));
        QVERIFY(!frame->symbolParent());
    }
    // A frame that was visible stays so; a hidden one is visible only in rows with frameShown.
    QCOMPARE(frame->visibleVs(), !frameHidden || frameShown);
    // The framed content keeps its place while the frame is off.
    QCOMPARE(visual->position(), QPointF(5, 6));
    QVERIFY(!symbol->finalDisplayElement() ||
            symbol->finalDisplayElement()->parentItem() == symbol.data());
    // Saving while the editor is installed writes the whole symbol.
    if (!frameShown)
        QCOMPARE(saved(symbol.data()), before);

    editor.onUninstall(explorer());
    // Pointers are compared, so the very same objects must return, not recreated copies.
    QCOMPARE(symbol->effect(), group);
    QCOMPARE(symbol->frame(), frame);
    QVERIFY(!editor.savedEffectGroup());
    QVERIFY(!editor.savedFrame());
    if (group) {
        QCOMPARE(group->effects(), effectList);
        QList<bool> usedAfter;
        for (ZSymbolEffect *effect : group->effects())
            usedAfter.append(effect->used());
        QCOMPARE(usedAfter, usedFlags);
        QVERIFY(group->parent() != &editor);
    }
    QVERIFY(frame->parent() != &editor);
    QCOMPARE(frame->symbolParent(), symbol.data());
    // The frame wraps the visual directly exactly when applyEffect() is true, so the nesting order
    // of frame and effects has to be rebuilt too, not just the pointers.
    QCOMPARE(frame->source() == visual, frame->applyEffect());
    QCOMPARE(visual->position(), QPointF(5, 6));
    // Undoes the temporary showing: a frame hidden before the install is hidden again.
    QCOMPARE(frame->visibleVs(), !frameHidden);
    QCOMPARE(saved(symbol.data()), before);
}

void TestZEditor::restoreGoesToSymbolEditedFirst()
{
    const QString text = Lib::textVisualGuid();
    QScopedPointer<ZSymbol> first(newSymbol(text, Lib::photoFrameGuid(), "N"));
    // It has neither frame nor effects, so anything found on it at the end can only have come from
    // the first symbol.
    QScopedPointer<ZSymbol> second(newSymbol(text, QString(), QString()));
    ZSymbolFrame *frame = first->frame();
    ZSymbolEffectGroup *group = first->effect();

    ZEditor editor;
    editor.setGuidTemplate(text);
    editor.setTarget(first->visual());
    editor.onInstall(explorer());
    // The lookup goes by the symbol whose elements are held, not by the current target, and gives
    // null again after the uninstall.
    QCOMPARE(ZEditor::editorHoldingElementsOf(first.data()), &editor);
    QVERIFY(!ZEditor::editorHoldingElementsOf(second.data()));
    // Changing the target while installed leaves the held elements bound to the first symbol;
    // uninstalling must not use the current target to decide where they go.
    editor.setTarget(second->visual());
    QCOMPARE(editor.target(), static_cast<ZEditable *>(second->visual()));
    editor.onUninstall(explorer());

    QCOMPARE(first->frame(), frame);
    QCOMPARE(first->effect(), group);
    QVERIFY(!second->frame());
    QVERIFY(!second->effect());
    QVERIFY(!ZEditor::editorHoldingElementsOf(first.data()));
}

void TestZEditor::restoreIgnoresSizeLimit()
{
    const QString text = Lib::textVisualGuid();
    QScopedPointer<ZSymbol> symbol(newSymbol(text, Lib::photoFrameGuid(), "NN"));
    // QPointer turns null if an element is deleted during the restore. The check before the
    // comparisons matters, since two null pointers would also compare equal.
    QPointer<ZSymbolFrame> frame = symbol->frame();
    QPointer<ZSymbolEffectGroup> group = symbol->effect();

    ZEditor editor;
    editor.setGuidTemplate(text);
    editor.setTarget(symbol->visual());
    editor.onInstall(explorer());
    // With frame and effects off, the visual may grow past the limit.
    symbol->visual()->setEditorRect(QRectF(0, 0, 9000, 30));
    // Makes sure the oversized width really was accepted; if it had been clamped, the restore
    // below would not be tried beyond the limit.
    QCOMPARE(symbol->visual()->editorRect().width(), 9000.0);
    editor.onUninstall(explorer());

    QVERIFY(frame && group);
    QCOMPARE(symbol->frame(), frame.data());
    QCOMPARE(symbol->effect(), group.data());
}

void TestZEditor::elementsOfDeletedSymbolAreFreed()
{
    const QString text = Lib::textVisualGuid();
    // A raw pointer, because the symbol is deleted by hand while the editor is still installed.
    ZSymbol *symbol = newSymbol(text, Lib::photoFrameGuid(), "NT");
    QPointer<ZSymbolFrame> frame = symbol->frame();
    QPointer<ZSymbolEffectGroup> group = symbol->effect();
    QPointer<ZSymbolEffect> effect = group->effects().first();

    ZEditor editor;
    editor.setGuidTemplate(text);
    editor.setTarget(symbol->visual());
    editor.onInstall(explorer());
    QCOMPARE(editor.savedFrame(), frame.data());
    delete symbol;
    QVERIFY(!editor.target());
    // The editor still holds what it took; uninstalling frees it, since no symbol takes it.
    QVERIFY(frame && group && effect);
    // The uninstall has to work with both the target and the original symbol gone. The effect is
    // freed along with its group.
    editor.onUninstall(explorer());
    QVERIFY(!frame);
    QVERIFY(!group);
    QVERIFY(!effect);
}

void TestZEditor::deletedEditorGivesElementsBack()
{
    const QString text = Lib::textVisualGuid();
    QScopedPointer<ZSymbol> symbol(newSymbol(text, Lib::photoFrameGuid(), "N"));
    ZSymbolFrame *frame = symbol->frame();
    ZSymbolEffectGroup *group = symbol->effect();
    {
        // The inner scope ends without onUninstall, so the destructor alone must return the
        // elements. The symbol is declared outside and is still alive to take them.
        ZEditor editor;
        editor.setGuidTemplate(text);
        editor.setTarget(symbol->visual());
        editor.onInstall(explorer());
        QVERIFY(!symbol->frame());
    }
    QCOMPARE(symbol->frame(), frame);
    QCOMPARE(symbol->effect(), group);
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
ZEKRA_TEST_MAIN(TestZEditor)

#include "tst_zeditor.moc"

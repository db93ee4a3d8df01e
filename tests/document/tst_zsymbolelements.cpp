// Symbol elements: the display chain that stacks visual, frame and effects, the effect
// group's positions and ownership, the visual's editor rectangle and anchors, the frame's
// placement of its source, and the elements' own JSON keys.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QPointer>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

using Lib = ZTestTemplateLibrary;

namespace {

// The visual belongs to the caller until setVisual() hands it to a symbol.
ZSymbolVisual *newVisual()
{
    return qobject_cast<ZSymbolVisual *>(
        resource().createVisualByGuid(Lib::visualGuid(), QVariant()));
}

ZSymbolFrame *newFrame(const QString &guid = Lib::photoFrameGuid())
{
    return qobject_cast<ZSymbolFrame *>(resource().createFrameByGuid(guid, QVariant()));
}

// The tag becomes the object name, which order() and the chain tests read. It is separate from
// name(), which the group keeps unique. The used state is set before the effect joins a group, so
// no signal or chain update in a group comes from it.
ZSymbolEffect *newEffect(const QString &tag, bool used = true)
{
    auto *effect =
        qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(Lib::effectGuid(), QVariant()));
    if (effect) {
        effect->setObjectName(tag);
        effect->setUsed(used);
    }
    return effect;
}

// The object names of the group's effects in order, e.g. "ABC".
QString order(const ZSymbolEffectGroup *group)
{
    // Turns the group's order into a string, so a failed comparison prints for example "BCA"
    // instead of pointers.
    QString text;
    for (const ZSymbolEffect *effect : group->effects())
        text += effect->objectName();
    return text;
}

// The number of live elements of a class the engine object owns.
template <typename T> int liveElements()
{
    // Deletions requested with deleteLater() are carried out first, so an element that is only
    // waiting to be deleted does not count as alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An empty name places no restriction on names. Subclasses of T match too, which covers
    // elements whose templates derive from it.
    return zekra().findChildren<T *>(QString(), Qt::FindDirectChildrenOnly).size();
}

// A symbol with a visual and a group of the effects A, B and C, all used.
struct EffectSymbol
{
    // The group is filled before setEffect() attaches it, so the chain is first built with all
    // three effects in place. The symbol owns visual and group, and the two raw pointers are valid
    // only while it lives.
    EffectSymbol()
    {
        symbol.reset(ZSymbol::createSymbol());
        visual = newVisual();
        symbol->setVisual(visual, false);
        group = new ZSymbolEffectGroup(symbol.data());
        for (const char *tag : { "A", "B", "C" })
            group->appendEffect(newEffect(QLatin1String(tag)));
        symbol->setEffect(group, false);
    }
    // Looks the effect up by its present position, so effect(1) is another effect after an insert,
    // a move or a removal. The index must lie within the group.
    ZSymbolEffect *effect(int i) const { return group->effects().at(i); }

    QScopedPointer<ZSymbol> symbol;
    ZSymbolVisual *visual = nullptr;
    ZSymbolEffectGroup *group = nullptr;
};

} // namespace

// The core and the image folder are shared by all test functions. Counts of live elements are
// therefore compared with a count taken earlier in the same test.
class TestZSymbolElements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void displayChain_data();
    void displayChain();
    void insertEffect_data();
    void insertEffect();
    void moveEffect_data();
    void moveEffect();
    void removeEffectHandsBackOrDeletes();
    void effectTakenFromOtherGroup();
    void effectNamesUniqueInGroup();
    void groupJson();
    void editorRectLimit_data();
    void editorRectLimit();
    void anchorPoints_data();
    void anchorPoints();
    void framePlacesSource();
    void frameSetters();
    void isSolidImage_data();
    void isSolidImage();
    void elementJson();
    void oversizedSymbolLoadFreesRefusedElements();

private:
    ZekraCoreFixture m_core;
    QTemporaryDir m_images;
};

void TestZSymbolElements::initTestCase()
{
    QVERIFY(m_core.installTestTemplates());
    QVERIFY(m_core.start());
    // isSolidImage_data() writes its pictures into this folder, so a folder that could not be
    // created stops the run here.
    QVERIFY(m_images.isValid());
}

void TestZSymbolElements::cleanupTestCase()
{
    m_core.stop();
}

void TestZSymbolElements::displayChain_data()
{
    // A chain reads from the inside out: in "V<F<A<C" V is the source and child item of F, F of A
    // and A of C, and C lies directly in the symbol. Each letter in "outside" is an element that
    // must not be in the chain.
    QTest::addColumn<bool>("withFrame");
    QTest::addColumn<bool>("applyEffect");
    QTest::addColumn<bool>("usedC");
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QString>("outside");
    QTest::newRow("frame applies effects") << true << true << true << "V<F<A<C"
                                           << "B";
    // With applyEffect off, the effects work on the bare visual and the frame goes on top as the
    // last link.
    QTest::newRow("frame over effects") << true << false << true << "V<A<C<F"
                                        << "B";
    QTest::newRow("last effect unused") << true << true << false << "V<F<A"
                                        << "BC";
    // Both changes at once: C drops out and the frame moves to the top, so A is the one effect
    // left between visual and frame.
    QTest::newRow("frame over, last unused") << true << false << false << "V<A<F"
                                             << "BC";
    QTest::newRow("no frame") << false << true << true << "V<A<C"
                              << "B";
}

void TestZSymbolElements::displayChain()
{
    QFETCH(bool, withFrame);
    QFETCH(bool, applyEffect);
    QFETCH(bool, usedC);
    QFETCH(QString, chain);
    QFETCH(QString, outside);

    EffectSymbol s;
    // Translates the letters of the expected strings into elements. The frame is added only in
    // rows that have one.
    QHash<QString, ZAbstractSymbolElement *> named {
        { "V", s.visual }, { "A", s.effect(0) }, { "B", s.effect(1) }, { "C", s.effect(2) }
    };
    if (withFrame) {
        ZSymbolFrame *frame = newFrame();
        QVERIFY(s.symbol->setFrame(frame, false, false));
        named.insert("F", frame);
    }
    // B is switched off before the spy exists, so its change does not count as one of the box
    // changes tested below.
    s.effect(1)->setUsed(false);
    QSignalSpy box(s.symbol.data(), &ZGrabObject::bbxOnSelfChanged);
    // Set after the frame was attached, so the symbol has to rearrange an existing chain instead
    // of building it correctly from the start.
    if (withFrame)
        s.symbol->frame()->setApplyEffect(applyEffect);
    s.effect(2)->setUsed(usedC);
    // A new frame applies effects and C starts out used, so a row with both values true changes
    // nothing here and makes no claim about the signal.
    if (!applyEffect || !usedC)
        QVERIFY(box.count() > 0);

    // Walks from the visual outwards. Each element must have the one before it as source and the
    // one after it as parent item; the first has no source, and the last has the symbol as parent.
    const QStringList stack = chain.split(QLatin1Char('<'));
    for (int i = 0; i < stack.size(); ++i) {
        ZAbstractSymbolElement *element = named.value(stack.at(i));
        QCOMPARE(element->symbolParent(), s.symbol.data());
        QVERIFY(element->visibleVs());
        if (i == 0)
            QVERIFY(!element->source());
        else
            QCOMPARE(element->source(), named.value(stack.at(i - 1)));
        QQuickItem *above = i + 1 < stack.size() ? named.value(stack.at(i + 1))
                                                 : static_cast<QQuickItem *>(s.symbol.data());
        QCOMPARE(element->parentItem(), above);
    }
    QCOMPARE(s.symbol->finalDisplayElement(), named.value(stack.last()));
    // An element outside the chain has neither parent item nor source but still belongs to the
    // symbol, so switching it on again can bring it back.
    for (const QChar tag : outside) {
        ZAbstractSymbolElement *element = named.value(QString(tag));
        QVERIFY(!element->parentItem());
        QVERIFY(!element->source());
        QCOMPARE(element->symbolParent(), s.symbol.data());
    }
}

void TestZSymbolElements::insertEffect_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("inserted");
    QTest::addColumn<QString>("result");
    // Valid positions run from 0 up to and including the count: with three effects, 3 appends,
    // while 4 and -1 are refused.
    QTest::newRow("at 0") << "new" << 0 << true << "XABC";
    QTest::newRow("in the middle") << "new" << 2 << true << "ABXC";
    QTest::newRow("at count appends") << "new" << 3 << true << "ABCX";
    QTest::newRow("past count refused") << "new" << 4 << false << "ABC";
    QTest::newRow("negative refused") << "new" << -1 << false << "ABC";
    QTest::newRow("null refused") << "null" << 0 << false << "ABC";
    QTest::newRow("already in group refused") << "member" << 0 << false << "ABC";
}

void TestZSymbolElements::insertEffect()
{
    QFETCH(QString, what);
    QFETCH(int, index);
    QFETCH(bool, inserted);
    QFETCH(QString, result);

    EffectSymbol s;
    // Holds the new effect in case the insert is refused. In the other rows it stays null, since
    // the effect is then either null or one that the group already owns.
    QScopedPointer<ZSymbolEffect> created(what == QLatin1String("new") ? newEffect("X") : nullptr);
    ZSymbolEffect *effect = what == QLatin1String("member") ? s.effect(2) : created.data();
    QSignalSpy changed(s.group, &ZSymbolEffectGroup::effectsChanged);
    QCOMPARE(s.group->insertEffect(index, effect), inserted);
    QCOMPARE(order(s.group), result);
    // A refused insert must not announce a change.
    QCOMPARE(changed.count(), inserted ? 1 : 0);
    if (inserted) {
        // The group owns the effect now. Without take() the scoped pointer would delete it as
        // well.
        created.take();
        QCOMPARE(effect->group(), s.group);
        QCOMPARE(effect->symbolParent(), s.symbol.data());
    } else if (created) {
        // A refused effect goes back to its caller untouched, with neither group nor symbol, and
        // the scoped pointer frees it.
        QVERIFY(!created->group());
        QVERIFY(!created->symbolParent());
    }
    // The chain follows the group: its top is the last effect.
    QCOMPARE(s.symbol->finalDisplayElement(), s.group->effects().last());
}

void TestZSymbolElements::moveEffect_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("result");
    // The target is the position the effect has after the move, and the count is accepted as
    // another way to say last. Moving A to 3 or to 2 thus both give "BCA".
    QTest::newRow("first to count goes last") << 0 << 3 << "BCA";
    QTest::newRow("first to last position") << 0 << 2 << "BCA";
    QTest::newRow("middle to count goes last") << 1 << 3 << "ACB";
    QTest::newRow("last to first") << 2 << 0 << "CAB";
    QTest::newRow("second to first") << 1 << 0 << "BAC";
    QTest::newRow("from count refused") << 3 << 0 << "ABC";
    QTest::newRow("to past count refused") << 0 << 4 << "ABC";
    QTest::newRow("negative from refused") << -1 << 0 << "ABC";
    QTest::newRow("negative to refused") << 0 << -1 << "ABC";
    // Moving an effect to where it already is counts as no change, so no signal is expected, just
    // as for a refused move.
    QTest::newRow("same position") << 1 << 1 << "ABC";
}

void TestZSymbolElements::moveEffect()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, result);

    EffectSymbol s;
    QSignalSpy changed(s.group, &ZSymbolEffectGroup::effectsChanged);
    s.group->moveEffect(from, to);
    QCOMPARE(order(s.group), result);
    // Rows that expect the order to stay "ABC" are those where the move is refused or pointless,
    // so the expected order also decides the expected number of signals.
    QCOMPARE(changed.count(), result == QLatin1String("ABC") ? 0 : 1);
    // The chain is rebuilt in the new order.
    const QList<ZSymbolEffect *> effects = s.group->effects();
    QCOMPARE(effects.first()->source(), static_cast<ZAbstractSymbolElement *>(s.visual));
    QCOMPARE(effects.at(1)->source(), static_cast<ZAbstractSymbolElement *>(effects.at(0)));
    QCOMPARE(effects.at(2)->source(), static_cast<ZAbstractSymbolElement *>(effects.at(1)));
    QCOMPARE(effects.last()->parentItem(), static_cast<QQuickItem *>(s.symbol.data()));
}

void TestZSymbolElements::removeEffectHandsBackOrDeletes()
{
    EffectSymbol s;
    // The pointers are kept apart from s.effect(i) because the positions shift with each removal,
    // and they turn null when an effect is deleted.
    QPointer<ZSymbolEffect> a = s.effect(0);
    QPointer<ZSymbolEffect> b = s.effect(1);
    QPointer<ZSymbolEffect> c = s.effect(2);

    // Not deleting hands the effect back detached from group, symbol, item tree and source.
    QVERIFY(s.group->removeEffect(b, false));
    QVERIFY(b);
    QVERIFY(!b->group());
    QVERIFY(!b->symbolParent());
    QVERIFY(!b->parentItem());
    QVERIFY(!b->source());
    QCOMPARE(order(s.group), QStringLiteral("AC"));
    // With B gone, C takes its input directly from A.
    QCOMPARE(c->source(), static_cast<ZAbstractSymbolElement *>(a.data()));
    // B is no longer in the group, so removing it again fails. Null is refused too, even with the
    // delete flag set.
    QVERIFY(!s.group->removeEffect(b, false));
    QVERIFY(!s.group->removeEffect(nullptr, true));
    // Handed back without being deleted, the effect belongs to the test.
    delete b.data();

    QVERIFY(s.group->removeEffect(a, true));
    // No events are processed in between, so the effect is deleted at once and not through
    // deleteLater().
    QVERIFY(!a);
    QCOMPARE(c->source(), static_cast<ZAbstractSymbolElement *>(s.visual));

    // An effect deleted while in the group leaves it; the chain closes over it.
    s.group->appendEffect(newEffect("D"));
    delete c.data();
    QCOMPARE(order(s.group), QStringLiteral("D"));
    QCOMPARE(s.effect(0)->source(), static_cast<ZAbstractSymbolElement *>(s.visual));
    QCOMPARE(s.symbol->finalDisplayElement(), s.effect(0));

    // Clearing without deleting hands every effect back.
    QPointer<ZSymbolEffect> d = s.effect(0);
    s.group->clearAllEffects(false);
    QVERIFY(s.group->isEmpty());
    QVERIFY(d);
    QVERIFY(!d->group());
    delete d.data();
    // An attached but empty group adds nothing to the chain, so the visual itself is the top
    // element again.
    QCOMPARE(s.symbol->finalDisplayElement(), static_cast<ZAbstractSymbolElement *>(s.visual));

    // Deleting the group deletes the effects it holds.
    QPointer<ZSymbolEffect> e = newEffect("E");
    s.group->appendEffect(e);
    // The second argument asks for deletion. The group goes, and it takes the effect it holds with
    // it.
    QVERIFY(s.symbol->setEffect(nullptr, true));
    QVERIFY(!e);
}

void TestZSymbolElements::effectTakenFromOtherGroup()
{
    EffectSymbol first;
    EffectSymbol second;
    ZSymbolEffect *moved = first.effect(1);
    // Inserting an effect that belongs to another group moves it; nobody has to remove it from the
    // first group beforehand.
    QVERIFY(second.group->insertEffect(0, moved));
    QCOMPARE(order(first.group), QStringLiteral("AC"));
    // Both symbols use the tags A, B and C. The first B is the one that moved in, the second is
    // the group's own.
    QCOMPARE(order(second.group), QStringLiteral("BABC"));
    QCOMPARE(moved->group(), second.group);
    QCOMPARE(moved->symbolParent(), second.symbol.data());
    // Position 1 of the first group is now C, which has closed up to A.
    QCOMPARE(first.effect(1)->source(), static_cast<ZAbstractSymbolElement *>(first.effect(0)));

    // A group outside any symbol takes effects too, and gives them no symbol.
    ZSymbolEffectGroup loose;
    QVERIFY(loose.appendEffect(first.effect(0)));
    QVERIFY(!loose.effects().first()->symbolParent());
    QCOMPARE(order(first.group), QStringLiteral("C"));
}

void TestZSymbolElements::effectNamesUniqueInGroup()
{
    EffectSymbol s;
    // The three effects come from one template and would share the name "Test effect". The first
    // keeps it, and the others have to be renamed on joining the group.
    QCOMPARE(s.effect(0)->name(), QStringLiteral("Test effect"));
    QSet<QString> names;
    for (ZSymbolEffect *effect : s.group->effects())
        names.insert(effect->name());
    // A set drops duplicates, so a size of 3 proves that the three names differ.
    QCOMPARE(names.size(), 3);
    QCOMPARE(s.group->name(), QStringLiteral("EFFECT"));
    QCOMPARE(s.effect(0)->parentNamable(), static_cast<ZNamable *>(s.group));
}

void TestZSymbolElements::groupJson()
{
    // A group without effects writes nothing at all, not even an empty list.
    ZSymbolEffectGroup empty;
    QJsonObject json;
    QVERIFY(empty.onSerialize(json, false));
    QVERIFY(json.isEmpty());

    EffectSymbol s;
    s.effect(1)->setUsed(false);
    QVERIFY(s.group->onSerialize(json, false));
    QCOMPARE(json.keys(), QStringList { QStringLiteral("effects") });
    const QJsonArray effects = json.value(QStringLiteral("effects")).toArray();
    QCOMPARE(effects.size(), 3);
    // The key is written for an unused effect only, so A has none while B has false.
    QVERIFY(!effects.at(0).toObject().contains(QStringLiteral("used")));
    QCOMPARE(effects.at(1).toObject().value(QStringLiteral("used")), QJsonValue(false));

    // Reading replaces the group's effects and frees the ones it held; members that are no
    // effect are freed too.
    const int framesBefore = liveElements<ZSymbolFrame>();
    QJsonObject frameJson;
    QScopedPointer<ZSymbolFrame> frame(newFrame());
    QVERIFY(frame->onSerialize(frameJson, false));
    // Five entries go in: three effects, a frame and a number. Only the three effects are kept.
    QJsonArray mixed = effects;
    mixed.append(frameJson);
    mixed.append(5);
    QJsonObject input { { QStringLiteral("effects"), mixed } };
    ZSymbolEffectGroup group;
    // An effect already in the group before reading. Loading must delete it and not append the new
    // ones behind it.
    QPointer<ZSymbolEffect> old = newEffect("old");
    group.appendEffect(old);
    QVERIFY(group.onSerialize(input, true));
    QVERIFY(!old);
    QCOMPARE(group.count(), 3);
    QVERIFY(group.effects().at(0)->used());
    QVERIFY(!group.effects().at(1)->used());
    QCOMPARE(liveElements<ZSymbolFrame>(), framesBefore + 1);
}

void TestZSymbolElements::editorRectLimit_data()
{
    QTest::addColumn<bool>("withFrame");
    QTest::addColumn<int>("effect"); // -1 none, 0 unused, 1 used
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("accepted");
    // The limit matters only when a frame or a used effect is on the symbol. A bare visual, or one
    // with nothing but an unused effect, may grow past 8000.
    QTest::newRow("visual only, 8001") << false << -1 << 8001.0 << true;
    QTest::newRow("frame, 8001") << true << -1 << 8001.0 << false;
    QTest::newRow("frame, exactly 8000") << true << -1 << 8000.0 << true;
    QTest::newRow("used effect, 8001") << false << 1 << 8001.0 << false;
    QTest::newRow("unused effect, 8001") << false << 0 << 8001.0 << true;
}

void TestZSymbolElements::editorRectLimit()
{
    QFETCH(bool, withFrame);
    QFETCH(int, effect);
    QFETCH(double, width);
    QFETCH(bool, accepted);

    QScopedPointer<ZSymbol> symbol(ZSymbol::createSymbol());
    ZSymbolVisual *visual = newVisual();
    symbol->setVisual(visual, false);
    // The frame goes on while the visual still has its small template size, so it is accepted.
    // What the test examines is the later resizing, not the attaching.
    if (withFrame)
        QVERIFY(symbol->setFrame(newFrame(), false, false));
    // The effect is created unused when the column says 0, so it is never in use while it is on
    // the symbol.
    if (effect >= 0)
        QVERIFY(symbol->addElement(newEffect("A", effect == 1)));

    // A refused rectangle must leave the old one in place and must not be cut down to the limit.
    const QRectF before = visual->editorRect();
    QSignalSpy changed(visual, &ZSymbolVisual::editorRectChanged);
    QSignalSpy info(&logger(), &ZLogger::infoChanged);
    visual->setEditorRect(QRectF(0, 0, width, 10));
    QCOMPARE(visual->editorRect(), accepted ? QRectF(0, 0, width, 10) : before);
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    // A refusal logs exactly one message and emits no change signal.
    QCOMPARE(info.count(), accepted ? 0 : 1);
    if (!accepted) {
        QCOMPARE(info.first().first().toString(),
                 QStringLiteral("Don't support symbol with effect or frame to set large size"));
    }
    // A (fuzzily) equal rectangle changes nothing.
    visual->setEditorRect(visual->editorRect().adjusted(0, 0, 1e-13, 0));
    QCOMPARE(changed.count(), accepted ? 1 : 0);
}

void TestZSymbolElements::anchorPoints_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("point");
    // The nine points form a grid counted row by row from the top left, so the index is row * 3 +
    // column. Index 5 is row 1, column 2: x = 10 + 100 = 110 and y = 20 + 50 / 2 = 45.
    QTest::newRow("top-left") << 0 << QPointF(10, 20);
    QTest::newRow("top centre") << 1 << QPointF(60, 20);
    QTest::newRow("right centre") << 5 << QPointF(110, 45);
    QTest::newRow("centre") << 4 << QPointF(60, 45);
    QTest::newRow("bottom-left") << 6 << QPointF(10, 70);
    QTest::newRow("bottom-right") << 8 << QPointF(110, 70);
}

void TestZSymbolElements::anchorPoints()
{
    QFETCH(int, index);
    QFETCH(QPointF, point);
    // The visual stands alone here: anchor points come from its editor rectangle and need neither
    // symbol nor template.
    ZSymbolVisual visual;
    visual.setEditorRect(QRectF(10, 20, 100, 50));
    QCOMPARE(visual.getAnchorPointCount(), 9);
    QCOMPARE(visual.getAnchorPointByIndex(index), point);
}

void TestZSymbolElements::framePlacesSource()
{
    QScopedPointer<ZSymbol> symbol(ZSymbol::createSymbol());
    ZSymbolVisual *visual = newVisual();
    symbol->setVisual(visual, false);
    ZSymbolFrame *frame = newFrame();

    // Without a source only the stored values change.
    QSignalSpy moved(frame, &ZSymbolFrame::visualPosChanged);
    frame->setVisualOffset(QPointF(5, 6));
    frame->setVisualScale(2);
    // The signal reports a move of the source, so none is emitted while there is nothing to move.
    // The values are kept nevertheless.
    QCOMPARE(moved.count(), 0);
    QCOMPARE(frame->visualOffset(), QPointF(5, 6));

    // A new source gets the stored placement.
    QVERIFY(symbol->setFrame(frame, false, false));
    QCOMPARE(frame->source(), static_cast<ZAbstractSymbolElement *>(visual));
    // The offset and scale set before the frame had a source are applied as soon as the visual
    // becomes one.
    QCOMPARE(visual->position(), QPointF(5, 6));
    QCOMPARE(visual->scale(), 2.0);

    // Attaching the frame may already have emitted the signal, so the count starts afresh.
    moved.clear();
    frame->setVisualOffset(QPointF(5, 6));
    // Setting the offset it already has emits nothing.
    QCOMPARE(moved.count(), 0);
    frame->setVisualOffset(QPointF(7, 8));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(visual->position(), QPointF(7, 8));

    // Resetting touches the source only; the stored placement stays for a later source.
    frame->resetVisualOffsetAndScale();
    QCOMPARE(visual->position(), QPointF(0, 0));
    QCOMPARE(visual->scale(), 1.0);
    QCOMPARE(frame->visualOffset(), QPointF(7, 8));
    QCOMPARE(frame->visualScale(), 2.0);
}

void TestZSymbolElements::frameSetters()
{
    QScopedPointer<ZSymbolFrame> frame(newFrame());
    QCOMPARE(frame->frameType(), int(ZSymbolFrame::FT_PhotoFrame));
    QSignalSpy type(frame.data(), &ZSymbolFrame::frameTypeChanged);
    // None of these values may change the type or emit the signal, so the switch to the mask frame
    // below is the first change counted.
    for (int ignored : { 4, -1, 7, 1 })
        frame->setFrameType(ignored);
    QCOMPARE(type.count(), 0);
    frame->setFrameType(ZSymbolFrame::FT_MaskFrame);
    QCOMPARE(frame->frameType(), int(ZSymbolFrame::FT_MaskFrame));
    QCOMPARE(type.count(), 1);

    QSignalSpy margins(frame.data(), &ZSymbolFrame::marginsChanged);
    frame->setMargins(3);
    frame->setMargins(3);
    // Two calls with the same value give two signals: unlike the frame type and the visual offset,
    // the margins are not compared with their old value.
    QCOMPARE(margins.count(), 2);
    QCOMPARE(frame->name(), QStringLiteral("FRAME"));

    // A frame made without a template has an unknown type and a size of 1 by 1, and applies
    // effects unless told otherwise.
    ZSymbolFrame plain;
    QCOMPARE(plain.frameType(), int(ZSymbolFrame::FT_UnKnown));
    QVERIFY(plain.applyEffect());
    QCOMPARE(plain.size(), QSizeF(1, 1));
}

void TestZSymbolElements::isSolidImage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("solid");

    const QString dir = m_images.path() + QLatin1Char('/');
    // The pictures are written here, before the test function runs, and the rows carry only their
    // paths. Together the rows show that the centre pixel alone decides whether an image counts as
    // solid.
    QImage opaque(10, 10, QImage::Format_ARGB32);
    opaque.fill(QColor(10, 20, 30, 255));
    opaque.save(dir + QStringLiteral("opaque.png"));
    QImage hole = opaque;
    // In a 10 by 10 image the centre is pixel 10 / 2 = 5 in both directions. Changing the copy
    // detaches it, so "opaque" itself stays solid for the later files.
    hole.setPixelColor(5, 5, QColor(0, 0, 0, 0));
    hole.save(dir + QStringLiteral("hole.png"));
    QImage almost = opaque;
    // An alpha of 254 is one short of full, so the centre must be completely opaque to count.
    almost.setPixelColor(5, 5, QColor(0, 0, 0, 254));
    almost.save(dir + QStringLiteral("almost.png"));
    QImage dot(3, 3, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    // The reverse of the hole: the eight outer pixels are transparent and only the centre, (1, 1)
    // in a 3 by 3 image, is opaque, yet the image counts as solid.
    dot.setPixelColor(1, 1, Qt::red);
    dot.save(dir + QStringLiteral("dot.png"));
    opaque.save(dir + QStringLiteral("photo.jpg"));
    QFile broken(dir + QStringLiteral("broken.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();

    QTest::newRow("opaque") << dir + "opaque.png" << true;
    QTest::newRow("transparent centre") << dir + "hole.png" << false;
    QTest::newRow("almost opaque centre") << dir + "almost.png" << false;
    QTest::newRow("only the centre pixel opaque") << dir + "dot.png" << true;
    // JPEG has no alpha channel, so such a file is solid.
    QTest::newRow("jpeg") << dir + "photo.jpg" << true;
    // A file that cannot be read as an image, like one that does not exist, counts as not solid.
    QTest::newRow("not an image") << dir + "broken.png" << false;
    QTest::newRow("missing") << dir + "missing.png" << false;
}

void TestZSymbolElements::isSolidImage()
{
    QFETCH(QString, file);
    QFETCH(bool, solid);
    ZSymbolFrame frame;
    QCOMPARE(frame.isSolidImage(QUrl::fromLocalFile(file)), solid);
}

void TestZSymbolElements::elementJson()
{
    QScopedPointer<ZSymbolFrame> frame(newFrame());
    frame->setApplyEffect(false);
    frame->setMargins(4);
    frame->setVisualOffset(QPointF(3, 4.5));
    frame->setVisualScale(2);
    QJsonObject json;
    QVERIFY(frame->onSerialize(json, false));
    QCOMPARE(json.value(QStringLiteral("type_info")).toString(),
             QStringLiteral("FRAME:") + Lib::photoFrameGuid());
    QCOMPARE(json.value(QStringLiteral("applyEffect")), QJsonValue(false));
    QCOMPARE(json.value(QStringLiteral("marginsValue")).toDouble(), 4.0);
    // The offset is stored as text in the form point(x,y), not as an object or an array.
    QCOMPARE(json.value(QStringLiteral("visualOffset")).toString(), QStringLiteral("point(3,4.5)"));
    QCOMPARE(json.value(QStringLiteral("visualScale")).toDouble(), 2.0);

    QScopedPointer<ZSymbolFrame> loaded(newFrame());
    loaded->setApplyEffect(false);
    QVERIFY(loaded->onSerialize(json, true));
    QVERIFY(!loaded->applyEffect());
    QCOMPARE(loaded->margins(), 4.0);
    QCOMPARE(loaded->visualOffset(), QPointF(3, 4.5));
    QCOMPARE(loaded->visualScale(), 2.0);
    // A frame stored without "applyEffect" applies effects; a broken offset reads as (0, 0).
    json.remove(QStringLiteral("applyEffect"));
    json.insert(QStringLiteral("visualOffset"), QStringLiteral("garbage"));
    // Reads into the same frame again, which holds false from the first load. The missing key must
    // therefore set the value back to true and not just leave it as it was.
    QVERIFY(loaded->onSerialize(json, true));
    QVERIFY(loaded->applyEffect());
    QCOMPARE(loaded->visualOffset(), QPointF(0, 0));

    // "used" is written only for an unused effect; without it an effect loads as used.
    QScopedPointer<ZSymbolEffect> effect(newEffect("A"));
    QJsonObject used;
    QVERIFY(effect->onSerialize(used, false));
    QVERIFY(!used.contains(QStringLiteral("used")));
    effect->setUsed(false);
    QJsonObject unused;
    QVERIFY(effect->onSerialize(unused, false));
    QCOMPARE(unused.value(QStringLiteral("used")), QJsonValue(false));
    // The effect is unused at this point, so reading JSON without the key has to switch it on
    // again.
    QVERIFY(effect->onSerialize(used, true));
    QVERIFY(effect->used());
}

void TestZSymbolElements::oversizedSymbolLoadFreesRefusedElements()
{
    QJsonObject json;
    {
        // The block deletes the source symbol with its elements before the counts below are taken;
        // only the JSON outlives it.
        QScopedPointer<ZSymbol> symbol(ZSymbol::createSymbol());
        symbol->setVisual(newVisual(), false);
        QVERIFY(symbol->setFrame(newFrame(), false, false));
        QVERIFY(symbol->addElement(newEffect("A")));
        QVERIFY(symbol->onSerialize(json, false));
    }
    // The visual's editor rectangle follows its size: make it larger than the limit.
    QJsonObject visual = json.value(QStringLiteral("visual")).toObject();
    // The nested objects are copies, so the new width has to be put back into each enclosing
    // object in turn.
    QJsonObject item = visual.value(QStringLiteral("item_attributes")).toObject();
    item.insert(QStringLiteral("width"), 9000);
    visual.insert(QStringLiteral("item_attributes"), item);
    json.insert(QStringLiteral("visual"), visual);

    // Frames and effects are counted by type, so the visual that the loaded symbol keeps does not
    // disturb the comparison.
    const int frames = liveElements<ZSymbolFrame>();
    const int effects = liveElements<ZSymbolEffect>();
    QScopedPointer<ZSymbol> loaded(ZSymbol::createSymbol());
    QVERIFY(loaded->onSerialize(json, true));
    QVERIFY(loaded->visual());
    QCOMPARE(loaded->visual()->editorRect().width(), 9000.0);
    QVERIFY(!loaded->frame());
    // Either outcome is fine here: no group at all, or one from which the refused effects are
    // missing.
    QVERIFY(!loaded->effect() || loaded->effect()->isEmpty());
    // liveElements() runs pending deletions first, so a refused element that was handed to
    // deleteLater() counts as freed.
    QCOMPARE(liveElements<ZSymbolFrame>(), frames);
    QCOMPARE(liveElements<ZSymbolEffect>(), effects);
}

ZEKRA_TEST_MAIN(TestZSymbolElements)

#include "tst_zsymbolelements.moc"

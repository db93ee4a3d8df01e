// The symbol: its JSON form with visual, frame and effects made from templates, clones, its
// own container file, the size limit for frames and effects, rotation and opacity without a
// page, and saving while an editor holds the symbol's effects and frame.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"
#include "view/ZExplorer.h"

#include "document/ZEditor.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

using Library = ZTestTemplateLibrary;
using SymbolPtr = std::unique_ptr<ZSymbol>;

// Gives null when the created object is not a ZSymbolVisual, and qobject_cast passes a null
// through, so a wrong guid shows up as a null pointer. makeFullSymbol() checks for that before it
// uses the result.
ZSymbolVisual *makeVisual(const QString &guid = Library::visualGuid())
{
    return qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, QVariant()));
}

ZSymbolFrame *makeFrame(const QString &guid = Library::photoFrameGuid())
{
    return qobject_cast<ZSymbolFrame *>(resource().createFrameByGuid(guid, QVariant()));
}

// The new effect belongs to the caller until a group or symbol accepts it. addElement() returns
// false without taking it, and then the caller has to delete it, as sizeLimit() does.
ZSymbolEffect *makeEffect(const QString &guid = Library::effectGuid())
{
    return qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(guid, QVariant()));
}

// The flag false makes onSerialize write. A failed write only logs a warning and still returns
// what was written so far, so the failure surfaces in the comparison the caller makes next.
QJsonObject save(ZSymbol *symbol)
{
    QJsonObject json;
    if (!symbol->onSerialize(json, false))
        qWarning() << "the symbol did not write itself";
    return json;
}

// Takes the JSON by value because onSerialize works on a modifiable reference. The caller can
// therefore still compare its own object with a later save. A failed read gives null, and the
// half-read symbol is freed on return.
SymbolPtr load(QJsonObject json)
{
    SymbolPtr symbol(ZSymbol::createSymbol());
    if (!symbol->onSerialize(json, true))
        return nullptr;
    return symbol;
}

// Symbol elements alive anywhere below the engine object.
int liveElements()
{
    // Groups are searched for separately because they are not counted as ZAbstractSymbolElement. A
    // full symbol thus adds six: visual, frame, three effects and the group. Pending deferred
    // deletions are not run here, so an element waiting for one would still be counted.
    return zekra().findChildren<ZAbstractSymbolElement *>().size() +
        zekra().findChildren<ZSymbolEffectGroup *>().size();
}

// A symbol with every kind of state: visual, photo frame and effects A (used), B (unused,
// changes geometry) and C (used), changed attributes, placement and layer-list state.
SymbolPtr makeFullSymbol(const QString &visualGuid = Library::visualGuid())
{
    // The visual goes on first because later steps need it. Null comes back when a template cannot
    // be created or an effect is refused, so each test that builds a full symbol checks the result
    // before using it.
    SymbolPtr symbol(ZSymbol::createSymbol());
    ZSymbolVisual *visual = makeVisual(visualGuid);
    ZSymbolFrame *frame = makeFrame();
    if (!visual || !frame)
        return nullptr;
    symbol->setVisual(visual, false);
    symbol->setFrame(frame, false, false);
    // The first addElement() call on a symbol without effects also creates the group; the later
    // ones append to it. A and C come from the same template, so position tells them apart, not
    // type.
    for (const QString &guid :
         { Library::effectGuid(), Library::transformEffectGuid(), Library::effectGuid() }) {
        ZSymbolEffect *effect = makeEffect(guid);
        if (!effect || !symbol->addElement(effect))
            return nullptr;
    }
    // Index 1 is B. Turning it off takes it out of the display chain but leaves it in the group,
    // so it must still be saved and cloned.
    symbol->effect()->effects().at(1)->setUsed(false);
    // The values from here on differ from what a fresh element or symbol has. A load that only
    // recreated the templates would therefore not match the saved JSON.
    visual->attribute()->setProperty("label", QStringLiteral("changed"));
    frame->setVisualOffset(QPointF(3, 4));
    frame->setVisualScale(0.5);
    symbol->setName(QStringLiteral("Balloon"));
    symbol->setPosition(QPointF(10.5, 20.25));
    // A symbol without a visual ignores setRotationZ(), as rotationWithoutPage() shows, so this
    // call has to come after setVisual().
    symbol->setRotationZ(30);
    symbol->setOpacityVs(0.5);
    symbol->setLocked(true);
    symbol->setExpand(false);
    symbol->setFlagColor(QColor(0x11, 0x22, 0x33, 0x80));
    return symbol;
}

// The display chain of the full symbol: V under F under A under C, B outside the item tree.
void verifyFullChain(ZSymbol *symbol)
{
    // A failing QVERIFY in a helper returns from the helper only, not from the test that called
    // it. This check comes first because the lines below dereference all three pointers.
    QVERIFY(symbol->visual() && symbol->frame() && symbol->effect());
    const QList<ZSymbolEffect *> effects = symbol->effect()->effects();
    QCOMPARE(effects.size(), 3);
    // QCOMPARE needs the same type on both sides, hence the casts to QQuickItem.
    QCOMPARE(symbol->visual()->parentItem(), static_cast<QQuickItem *>(symbol->frame()));
    QCOMPARE(symbol->frame()->parentItem(), static_cast<QQuickItem *>(effects.at(0)));
    // A sits directly under C because the unused B between them is skipped.
    QCOMPARE(effects.at(0)->parentItem(), static_cast<QQuickItem *>(effects.at(2)));
    QCOMPARE(effects.at(2)->parentItem(), static_cast<QQuickItem *>(symbol));
    QVERIFY(!effects.at(1)->parentItem());
    QVERIFY(!effects.at(1)->used());
}

} // namespace

// All test functions share one running core, and the elements they create live below its engine
// object. Tests that check for leaks therefore compare liveElements() with a count taken at their
// own start, not with a fixed number.
class TestZSymbol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // If either check fails, Qt Test runs none of the test functions, so they can rely on a
        // started core and installed templates.
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    void newSymbol()
    {
        SymbolPtr symbol(ZSymbol::createSymbol());
        QCOMPARE(symbol->size(), QSizeF(100, 100));
        QCOMPARE(symbol->position(), QPointF(0, 0));
        QVERIFY(!symbol->locked());
        QVERIFY(symbol->expand());
        QCOMPARE(symbol->opacity(), 1.0);
        QCOMPARE(symbol->flagColor(), QColor(231, 231, 231, 255));
        QCOMPARE(symbol->transformOrigin(), QQuickItem::TopLeft);
        QVERIFY(!symbol->page());
        QCOMPARE(symbol->icon(), QUrl(QStringLiteral("qrc:/images/defaultSymbolIcon.png")));

        const QJsonObject json = save(symbol.get());
        // The colour is written with alpha first: 231 is e7 in hex and alpha 255 is ff, which
        // gives #ffe7e7e7.
        QCOMPARE(json.value("flagColor").toString(), QStringLiteral("#ffe7e7e7"));
        QVERIFY(!json.contains("type_info"));
        // Parts the symbol does not have are left out altogether, not written as null or empty
        // values.
        QVERIFY(!json.contains("visual"));
        QVERIFY(!json.contains("frame"));
        QVERIFY(!json.contains("effect"));
        // The symbol's own rotationZ and opacityVs are stored instead of the Qt Quick properties.
        // The item's opacity also contains the focus opacity (see opacity()), so storing it would
        // make a passing focus state permanent.
        const QJsonObject item = json.value("item_attributes").toObject();
        QVERIFY(item.contains("rotationZ"));
        QVERIFY(item.contains("opacityVs"));
        QVERIFY(!item.contains("rotation"));
        QVERIFY(!item.contains("opacity"));
    }

    void createdByTypeInfo()
    {
        // The factory returns the general ZGrabObject type and hands ownership to the caller. The
        // cast below proves that the string led to a real ZSymbol.
        std::unique_ptr<ZGrabObject> item(ZGrabObject::createByTypeInfo(QStringLiteral("SYMBOL")));
        QVERIFY(qobject_cast<ZSymbol *>(item.get()));
        QCOMPARE(item->getTypeInfo(), QStringLiteral("SYMBOL"));
    }

    void savesAndLoadsBack()
    {
        // Counted before the inner block, which destroys both symbols at its closing brace. The
        // last check then sees whether an element outlived them.
        const int before = liveElements();
        {
            SymbolPtr symbol = makeFullSymbol();
            QVERIFY(symbol);
            verifyFullChain(symbol.get());
            const QJsonObject json = save(symbol.get());
            // The unused effect B is part of the list too, so the list has three entries although
            // the display chain shows two effects.
            QCOMPARE(json.value("effect").toArray().size(), 3);
            QCOMPARE(json.value("lock").toBool(), true);
            QCOMPARE(json.value("expand").toBool(), false);
            // Alpha 0x80 moves to the front, followed by red 11, green 22 and blue 33.
            QCOMPARE(json.value("flagColor").toString(), QStringLiteral("#80112233"));
            QCOMPARE(json.value("visual").toObject().value("type_info").toString(),
                     "VISUAL:" + Library::visualGuid());
            QCOMPARE(json.value("frame").toObject().value("type_info").toString(),
                     "FRAME:" + Library::photoFrameGuid());

            SymbolPtr loaded = load(json);
            QVERIFY(loaded);
            // Comparing the second save with the first covers each stored key at once. The
            // separate checks after it catch a value that was lost while writing, which would be
            // missing from both saves and so compare equal.
            QCOMPARE(save(loaded.get()), json);
            verifyFullChain(loaded.get());
            QCOMPARE(loaded->name(), QStringLiteral("Balloon"));
            QCOMPARE(loaded->position(), QPointF(10.5, 20.25));
            QCOMPARE(loaded->rotationZ(), 30.0);
            // The saved opacityVs of 0.5 times the focus opacity of 1 on a new symbol gives 0.5.
            QCOMPARE(loaded->opacity(), 0.5);
            QCOMPARE(loaded->frame()->visualOffset(), QPointF(3, 4));
            QCOMPARE(loaded->visual()->attribute()->property("label").toString(),
                     QStringLiteral("changed"));
            QCOMPARE(loaded->visual()->guidTemplate(), Library::visualGuid());
        }
        QCOMPARE(liveElements(), before);
    }

    void cloneIsEqualAndIndependent()
    {
        SymbolPtr symbol = makeFullSymbol();
        QVERIFY(symbol);
        // This save is the reference for the whole test. The copy has to match it, and the
        // original has to match it still after the copy was changed and deleted.
        const QJsonObject json = save(symbol.get());
        SymbolPtr copy(qobject_cast<ZSymbol *>(symbol->clone()));
        QVERIFY(copy);
        QCOMPARE(save(copy.get()), json);
        verifyFullChain(copy.get());
        QVERIFY(!copy->page());
        QVERIFY(!copy->parentItem());
        QVERIFY(copy->visual() != symbol->visual());
        QVERIFY(copy->frame() != symbol->frame());
        QVERIFY(copy->effect() != symbol->effect());

        // Changes the copy at three depths: the attributes of its visual, an effect in its group
        // and the symbol itself. If the two symbols shared any of these objects, the change would
        // appear in the original's JSON.
        copy->visual()->attribute()->setProperty("label", QStringLiteral("copy"));
        copy->effect()->effects().at(0)->setUsed(false);
        copy->setFlagColor(Qt::red);
        QCOMPARE(save(symbol.get()), json);
        // Deleting the copy deletes its elements. The original must keep its own, with the display
        // chain intact.
        copy.reset();
        QCOMPARE(save(symbol.get()), json);
        verifyFullChain(symbol.get());
    }

    // Members of the wrong JSON type are skipped (or give the default flag colour); elements
    // that are not what their key names are freed, not kept.
    void readsDefensively_data()
    {
        // Each row holds a single JSON member without braces; the test adds them. A group size of
        // -1 means no group was created, which is not the same as 0 for an empty group.
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<bool>("hasVisual");
        QTest::addColumn<int>("effectGroupSize"); // -1: no group
        QTest::newRow("flag colour not a string") << QByteArray("\"flagColor\": 5") << false << -1;
        QTest::newRow("flag colour not a colour")
            << QByteArray("\"flagColor\": \"nope\"") << false << -1;
        QTest::newRow("lock not a bool") << QByteArray("\"lock\": \"yes\"") << false << -1;
        QTest::newRow("visual not an object") << QByteArray("\"visual\": \"x\"") << false << -1;
        QTest::newRow("visual of unknown template")
            << QByteArray("\"visual\": {\"type_info\": \"VISUAL:nope\"}") << false << -1;
        // The type info is valid, so an effect can be created, but it is no visual. It has to be
        // freed again, and the live count in the test would reveal one that was kept.
        QTest::newRow("effect in the visual's place")
            << ("\"visual\": {\"type_info\": \"EFFECT:" + Library::effectGuid().toLatin1() + "\"}")
            << false << -1;
        QTest::newRow("symbol in the visual's place")
            << QByteArray("\"visual\": {\"type_info\": \"SYMBOL\"}") << false << -1;
        QTest::newRow("visual in the frame's place")
            << ("\"frame\": {\"type_info\": \"VISUAL:" + Library::visualGuid().toLatin1() + "\"}")
            << false << -1;
        // An empty array still creates a group, holding 0 effects, whereas the object in the last
        // row creates none.
        QTest::newRow("empty effect list") << QByteArray("\"effect\": []") << false << 0;
        // Of the four entries, two are no objects and one is a visual. Only the effect at the end
        // is kept, so the group has size 1.
        QTest::newRow("effect list of strangers")
            << ("\"effect\": [1, \"x\", {\"type_info\": \"VISUAL:" +
                Library::visualGuid().toLatin1() +
                "\"}, {\"type_info\": \"EFFECT:" + Library::effectGuid().toLatin1() + "\"}]")
            << false << 1;
        QTest::newRow("effect not a list") << QByteArray("\"effect\": {}") << false << -1;
    }

    void readsDefensively()
    {
        QFETCH(QByteArray, member);
        QFETCH(bool, hasVisual);
        QFETCH(int, effectGroupSize);
        const int before = liveElements();
        {
            const QJsonObject json = QJsonDocument::fromJson("{" + member + "}").object();
            // A mistyped row would fail to parse and give an empty object, and the test would then
            // pass without testing anything. This check stops that.
            QVERIFY(!json.isEmpty());
            // A bad member must not make the whole load fail: the symbol is still created and
            // keeps its defaults for what could not be read.
            SymbolPtr symbol = load(json);
            QVERIFY(symbol);
            QCOMPARE(bool(symbol->visual()), hasVisual);
            QVERIFY(!symbol->frame());
            QCOMPARE(symbol->effect() ? symbol->effect()->count() : -1, effectGroupSize);
            QVERIFY(!symbol->locked());
            QCOMPARE(symbol->flagColor(), QColor(231, 231, 231));
            // The group counts as one and each effect in it as one more. For the list of strangers
            // that is before + 1 + 1, so the visual created from the third entry must already be
            // gone, without an event loop running in between.
            QCOMPARE(liveElements(),
                     before + (hasVisual ? 1 : 0) +
                         (effectGroupSize >= 0 ? 1 + effectGroupSize : 0));
        }
        QCOMPARE(liveElements(), before);
    }

    void opacity()
    {
        // The visible opacity is the product of opacityVs and the focus opacity: 0.5 times 0.5
        // gives 0.25, and with the focus opacity back at 1 it is 0.5.
        ZSymbol symbol;
        QSignalSpy changed(&symbol, &ZSymbol::opacityVsChanged);
        symbol.setFocusOpacity(0.5);
        symbol.setOpacityVs(0.5);
        QCOMPARE(symbol.opacity(), 0.25);
        symbol.setFocusOpacity(1);
        QCOMPARE(symbol.opacity(), 0.5);
        // Of the three setter calls so far, only setOpacityVs() counts. A change of the focus
        // opacity alters the visible opacity without emitting opacityVsChanged.
        QCOMPARE(changed.count(), 1);
        symbol.setOpacityVs(0.5);
        QCOMPARE(changed.count(), 1);
    }

    void rotationWithoutPage()
    {
        // Without a visual the rotation is ignored: the value stays 0 and no signal is emitted.
        SymbolPtr empty(ZSymbol::createSymbol());
        QSignalSpy emptyChanged(empty.get(), &ZSymbol::rotationZChanged);
        empty->setRotationZ(90);
        QCOMPARE(empty->rotationZ(), 0.0);
        QCOMPARE(empty->rotation(), 0.0);
        QCOMPARE(emptyChanged.count(), 0);

        SymbolPtr symbol(ZSymbol::createSymbol());
        symbol->setVisual(makeVisual(), false);
        QSignalSpy changed(symbol.get(), &ZSymbol::rotationZChanged);
        // The position is set before the rotation so that the check below can show that a turn by
        // 90 degrees leaves it at (5, 6).
        symbol->setPosition(QPointF(5, 6));
        symbol->setRotationZ(90);
        QCOMPARE(symbol->rotationZ(), 90.0);
        QCOMPARE(symbol->rotation(), 90.0);
        QCOMPARE(symbol->position(), QPointF(5, 6));
        QCOMPARE(changed.count(), 1);
        symbol->setRotationZ(90);
        QCOMPARE(changed.count(), 1);
        // Without a page there is nothing to place the editor rectangle on.
        QCOMPARE(symbol->editorRectOnParent(), QRectF());
        // This is the visual's rectangle in the symbol's own coordinates, so neither the position
        // (5, 6) nor the rotation shows in it.
        QCOMPARE(symbol->editorRectOnSelf(), QRectF(0, 0, 100, 80));
        // The four layer queries answer -1 for a symbol that is on no page.
        QCOMPARE(symbol->topLayerZ(), -1.0);
        QCOMPARE(symbol->bottomLayerZ(), -1.0);
        QCOMPARE(symbol->upLayerZ(), -1.0);
        QCOMPARE(symbol->downLayerZ(), -1.0);
    }

    void restoreEditorRect_data()
    {
        QTest::addColumn<bool>("flipH");
        QTest::addColumn<bool>("flipV");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("none") << false << false << QRectF(10, 20, 100, 50);
        // A flip moves the origin to the opposite edge and negates the extent, so the same area is
        // covered. Horizontally x becomes 10 + 100 = 110 with width -100; vertically y becomes 20
        // + 50 = 70 with height -50.
        QTest::newRow("horizontal") << true << false << QRectF(110, 20, -100, 50);
        QTest::newRow("vertical") << false << true << QRectF(10, 70, 100, -50);
        QTest::newRow("both") << true << true << QRectF(110, 70, -100, -50);
    }

    void restoreEditorRect()
    {
        QFETCH(bool, flipH);
        QFETCH(bool, flipV);
        QFETCH(QRectF, expected);
        QCOMPARE(ZSymbol::computeRestoreEditorRect(QRectF(10, 20, 100, 50), flipH, flipV),
                 expected);
    }

    void kinds()
    {
        SymbolPtr text(ZSymbol::createSymbol());
        QVERIFY(!text->isTextVisual());
        text->setVisual(makeVisual(Library::textVisualGuid()), false);
        QVERIFY(text->isTextVisual());
        QVERIFY(!text->isImageVisual());
        QVERIFY(text->supportedVisualHitTest());
        // A plain effect leaves hit testing on the visual supported. An effect that changes
        // geometry takes it away, but only while it is used.
        ZSymbolEffect *plain = makeEffect();
        QVERIFY(text->addElement(plain));
        QVERIFY(text->supportedVisualHitTest());
        ZSymbolEffect *transforming = makeEffect(Library::transformEffectGuid());
        QVERIFY(text->addElement(transforming));
        QVERIFY(!text->supportedVisualHitTest());
        transforming->setUsed(false);
        QVERIFY(text->supportedVisualHitTest());
        // addElement() accepts frames as well as effects. The transforming effect is already
        // switched off here, so the loss of hit testing below is due to the frame alone.
        QVERIFY(text->addElement(makeFrame()));
        QVERIFY(text->isPhotoFrame());
        QVERIFY(!text->isMaskFrame());
        QVERIFY(!text->supportedVisualHitTest());
        QCOMPARE(text->name(), QStringLiteral("Test text"));
    }

    // Frames and effects on a symbol whose visual is larger than the document allows.
    void sizeLimit_data()
    {
        // The limit is 8000 for each side and includes 8000 itself. It is not a limit on area:
        // 8000 by 8000 passes, while 8001 by 10 does not.
        QTest::addColumn<QSizeF>("visualSize");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString frameMessage = QStringLiteral("Don't support set frame for large symbol");
        const QString effectMessage = QStringLiteral("Don't support set effect for large symbol");
        QTest::newRow("frame at the limit") << QSizeF(8000, 8000) << "frame" << QString();
        QTest::newRow("frame too wide") << QSizeF(8001, 10) << "frame" << frameMessage;
        QTest::newRow("frame too high") << QSizeF(10, 8001) << "frame" << frameMessage;
        QTest::newRow("effect group at the limit") << QSizeF(8000, 8000) << "group" << QString();
        QTest::newRow("effect group too wide") << QSizeF(8001, 10) << "group" << effectMessage;
        QTest::newRow("first effect too high") << QSizeF(10, 8001) << "effect" << effectMessage;
        QTest::newRow("first effect at the limit") << QSizeF(8000, 10) << "effect" << QString();
    }

    void sizeLimit()
    {
        QFETCH(QSizeF, visualSize);
        QFETCH(QString, element);
        QFETCH(QString, message);
        SymbolPtr symbol(ZSymbol::createSymbol());
        ZSymbolVisual *visual = makeVisual();
        symbol->setVisual(visual, false);
        // The visual must be enlarged before a frame or effect is attached, because afterwards
        // setEditorRect() would itself refuse a size beyond the limit.
        visual->setEditorRect(QRectF(QPointF(0, 0), visualSize));
        QCOMPARE(symbol->editorRectOnSelf().size(), visualSize);
        // The spy starts after the resizing, so it counts only messages caused by attaching the
        // element.
        QSignalSpy info(&logger(), &ZLogger::infoChanged);

        bool accepted = false;
        bool attached = false;
        // A refused element stays with its caller. Holding it here deletes it at the end of the
        // test; an accepted one belongs to the symbol and must not be put here.
        std::unique_ptr<QObject> refused;
        if (element == QLatin1String("frame")) {
            ZSymbolFrame *frame = makeFrame();
            accepted = symbol->setFrame(frame, false, false);
            attached = symbol->frame() == frame;
            if (!attached)
                refused.reset(frame);
        } else if (element == QLatin1String("group")) {
            auto *group = new ZSymbolEffectGroup();
            QVERIFY(group->appendEffect(makeEffect()));
            accepted = symbol->setEffect(group, false);
            attached = symbol->effect() == group;
            if (!attached) {
                // A refused group keeps the effects it had, and deleting the group deletes them
                // with it.
                QCOMPARE(group->count(), 1);
                refused.reset(group);
            }
        } else {
            ZSymbolEffect *effect = makeEffect();
            accepted = symbol->addElement(effect);
            // The symbol starts without a group, so effect() is null after a refusal and has to be
            // tested before it is used.
            attached = symbol->effect() && symbol->effect()->containsEffect(effect);
            if (!attached) {
                // Left with its caller, in no group.
                QVERIFY(!effect->group());
                QVERIFY(!symbol->effect());
                refused.reset(effect);
            }
        }
        // The return value and the actual state are compared separately, so a call that reports
        // success without attaching, or the reverse, fails.
        QCOMPARE(accepted, message.isEmpty());
        QCOMPARE(attached, message.isEmpty());
        QCOMPARE(info.count(), message.isEmpty() ? 0 : 1);
        // An accepted element logs nothing, and first() on an empty list is not allowed.
        if (!message.isEmpty())
            QCOMPARE(info.first().first().toString(), message);
    }

    // Taking elements off and putting back what an editor took are never refused, whatever
    // the size.
    void removalAndRestoreIgnoreTheLimit()
    {
        // The frame and the effect go on while the symbol has no visual and so is small enough to
        // accept them.
        SymbolPtr symbol(ZSymbol::createSymbol());
        ZSymbolFrame *frame = makeFrame();
        QVERIFY(symbol->setFrame(frame, false, false));
        QVERIFY(symbol->addElement(makeEffect()));
        ZSymbolEffectGroup *group = symbol->effect();
        ZSymbolVisual *large = makeVisual();
        // The visual gets its size before it joins the symbol. Once inside a symbol with a frame
        // and an effect, it would refuse 9000, whereas setVisual() accepts a visual that is
        // already large.
        large->setEditorRect(QRectF(0, 0, 9000, 9000));
        symbol->setVisual(large, false);
        QCOMPARE(symbol->editorRectOnSelf().width(), 9000.0);

        QSignalSpy info(&logger(), &ZLogger::infoChanged);
        // Neither call deletes what it takes off: frame and group are used again below, and until
        // they are restored no symbol owns them.
        QVERIFY(symbol->setFrame(nullptr, false, true));
        QVERIFY(symbol->setEffect(nullptr, false));
        QVERIFY(!frame->symbolParent());
        QVERIFY(!group->symbolParent());
        // At a width of 9000, setEffect() and setFrame() would refuse and log a message. The
        // restore functions skip the limit, so the message count below stays 0.
        symbol->restoreEffect(group);
        symbol->restoreFrame(frame);
        QCOMPARE(symbol->frame(), frame);
        QCOMPARE(symbol->effect(), group);
        QCOMPARE(info.count(), 0);
        QCOMPARE(large->parentItem(), static_cast<QQuickItem *>(frame));
    }

    // A file that names a visual beyond the limit together with a frame and effects: both
    // are refused and freed.
    void loadRefusesLargeFrameAndEffects()
    {
        // The JSON is kept outside the block so that the symbol it came from is gone before the
        // live elements are counted.
        QJsonObject json;
        {
            SymbolPtr symbol = makeFullSymbol();
            QVERIFY(symbol);
            json = save(symbol.get());
        }
        // QJsonObject::value() returns a copy, so the changed width has to be inserted back level
        // by level: into the item attributes, then the visual, then the symbol.
        QJsonObject visual = json.value("visual").toObject();
        QJsonObject item = visual.value("item_attributes").toObject();
        item.insert("width", 9000);
        visual.insert("item_attributes", item);
        json.insert("visual", visual);

        const int before = liveElements();
        QSignalSpy info(&logger(), &ZLogger::infoChanged);
        SymbolPtr loaded = load(json);
        QVERIFY(loaded);
        QCOMPARE(loaded->editorRectOnSelf().width(), 9000.0);
        QVERIFY(!loaded->frame());
        QVERIFY(!loaded->effect());
        // One message is for the frame and one for the effects as a whole; the three effects do
        // not log one each.
        QCOMPARE(info.count(), 2);
        // Only the visual survives. The frame, the group and its effects must have been freed by
        // the time load() returns.
        QCOMPARE(liveElements(), before + 1);
        QCOMPARE(loaded->visual()->parentItem(), static_cast<QQuickItem *>(loaded.get()));
    }

    void ownFile_data()
    {
        QTest::addColumn<bool>("compressed");
        QTest::newRow("container") << true;
        QTest::newRow("folder") << false;
    }

    void ownFile()
    {
        QFETCH(bool, compressed);
        QTemporaryDir folder;
        // The same file name serves both forms. As a container the file stands alone; as a folder
        // save it has an image directory beside it, which the check after saving uses to tell the
        // forms apart.
        const QUrl url = QUrl::fromLocalFile(folder.path() + QStringLiteral("/balloon.zis"));
        SymbolPtr symbol = makeFullSymbol();
        QVERIFY(symbol);
        QVERIFY(symbol->saveToUrl(url, 1, compressed));
        QVERIFY(QFileInfo(url.toLocalFile()).isFile());
        QCOMPARE(QDir(folder.path()).exists(QStringLiteral("image")), !compressed);

        SymbolPtr loaded(ZSymbol::createSymbol());
        // Loading gets the same flag as saving, since the caller states which of the two forms the
        // file has.
        QVERIFY(loaded->loadFromUrl(url, compressed));
        QCOMPARE(save(loaded.get()), save(symbol.get()));
        verifyFullChain(loaded.get());
    }

    void unreadableFileFails_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not json") << QByteArray("{ not json");
        QTest::newRow("json array") << QByteArray("[1, 2]");
    }

    void unreadableFileFails()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/broken.zis");
        // The block closes the file at its end, so the content is on disk before it is loaded.
        // With empty content no file is created at all.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        SymbolPtr symbol(ZSymbol::createSymbol());
        // Each kind of content has to fail in both forms, and the same symbol is used twice, so a
        // failed load must also leave it fit for another try.
        QVERIFY(!symbol->loadFromUrl(QUrl::fromLocalFile(path), false));
        QVERIFY(!symbol->loadFromUrl(QUrl::fromLocalFile(path), true));
        QVERIFY(!symbol->visual());
    }

    // While an editor has taken the effect group and the frame off a text symbol, the symbol
    // still saves, copies and files itself whole; the edit's end puts both back, even when
    // the visual grew beyond the limit meanwhile.
    void savingWhileAnEditorHoldsElements()
    {
        SymbolPtr symbol = makeFullSymbol(Library::textVisualGuid());
        QVERIFY(symbol);
        // Taken while the symbol still has its frame and effects. The saves made during the edit
        // must equal this one.
        const QJsonObject json = save(symbol.get());
        ZSymbolFrame *frame = symbol->frame();
        ZSymbolEffectGroup *group = symbol->effect();

        ZEditor editor;
        editor.setGuidTemplate(Library::textVisualGuid());
        // The target has to be set before onInstall(), which takes the frame and the effect group
        // off the target's symbol and keeps them until onUninstall().
        editor.setTarget(symbol->visual());
        editor.onInstall(explorer());
        QVERIFY(!symbol->frame());
        QVERIFY(!symbol->effect());
        QCOMPARE(editor.savedFrame(), frame);
        QCOMPARE(editor.savedEffectGroup(), group);

        // The symbol's own frame() and effect() are null now, yet the JSON must contain both, so
        // saving has to include what the editor holds. Cloning and writing to a file are held to
        // the same JSON.
        QCOMPARE(save(symbol.get()), json);
        SymbolPtr copy(qobject_cast<ZSymbol *>(symbol->clone()));
        QVERIFY(copy);
        QCOMPARE(save(copy.get()), json);
        verifyFullChain(copy.get());
        QTemporaryDir folder;
        const QUrl url = QUrl::fromLocalFile(folder.path() + QStringLiteral("/edited.zis"));
        QVERIFY(symbol->saveToUrl(url, 0, true));
        SymbolPtr fromFile(ZSymbol::createSymbol());
        QVERIFY(fromFile->loadFromUrl(url, true));
        QCOMPARE(save(fromFile.get()), json);

        // Accepted only because the frame and the effects are off the symbol at the moment; with
        // them on, a width of 9000 would be refused.
        symbol->visual()->setEditorRect(QRectF(0, 0, 9000, 30));
        QCOMPARE(symbol->editorRectOnSelf().width(), 9000.0);
        // Puts back the very same objects, not copies, although the symbol is now too wide for
        // setFrame() and setEffect().
        editor.onUninstall(explorer());
        QCOMPARE(symbol->frame(), frame);
        QCOMPARE(symbol->effect(), group);
        verifyFullChain(symbol.get());
        QVERIFY(!editor.savedFrame());
        QVERIFY(!editor.savedEffectGroup());
    }

    // Deleting a symbol deletes its elements; elements taken off without deletion live on.
    void ownership()
    {
        const int before = liveElements();
        // A QPointer turns null when its object is deleted, so the checks after the block can tell
        // deleted elements from living ones.
        QPointer<ZSymbolVisual> visual;
        QPointer<ZSymbolFrame> frame;
        QPointer<ZSymbolEffect> effect;
        {
            SymbolPtr symbol = makeFullSymbol();
            QVERIFY(symbol);
            visual = symbol->visual();
            frame = symbol->frame();
            effect = symbol->effect()->effects().first();
            // Moved to another symbol: taken from the first.
            SymbolPtr other(ZSymbol::createSymbol());
            other->setVisual(visual, false);
            QVERIFY(!symbol->visual());
            QCOMPARE(visual->symbolParent(), other.get());
            // With false as the second argument the frame is only detached. From here on the test
            // owns it and has to delete it below, or the final count would be one too high.
            symbol->removeElement(frame, false);
            QVERIFY(!symbol->frame());
            QVERIFY(!frame->symbolParent());
            QVERIFY(!frame->parentItem());
        }
        // The visual died with the symbol it had moved to, and the effect died with the first
        // symbol.
        QVERIFY(!visual);
        QVERIFY(!effect);
        QVERIFY(frame);
        delete frame.data();
        QCOMPARE(liveElements(), before);
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZSymbol)
#include "tst_zsymbol.moc"

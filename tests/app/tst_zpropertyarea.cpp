// The property strip and its decoration editors on the page view, through the real undo
// history: the page and symbol parts, rotation, size and line length, one undo step per
// gesture, deleting decorations of a selection, the category menu, the frame picker and
// frame editor, the effect list, the store links, and screenshots with the bubbles open.
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZPropertyStripHost.h"
#include "ZQuickItems.h"
#include "ZTestCompare.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZAttributeEditor.h"
#include "document/ZBackground.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "geo/MapStage/ZMapLabels.h"
#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZEngine.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZPopup.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QUndoStack>

#include <cmath>
#include <memory>

using Lib = ZTestTemplateLibrary;

namespace {

// Template identifiers under which the tests create visuals, frames and backgrounds.
// frameFromPicker and stampMaskStampKeepsTheMainImage compare the frame ones with guidTemplate()
// as plain strings, so letter case counts as well as the digits.
const QString kLineGuid = QStringLiteral("8323E3AF-9370-4267-9DC1-1AEF9AAF4762");
const QString kRectangleGuid = QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF");
const QString kPhotoFrameGuid = QStringLiteral("D05478DA-8C2C-47A9-B726-CD2B98186FC2");
const QString kMaskFrameGuid = QStringLiteral("E6D23673-F204-45B8-990D-19A04B7680C9");
const QString kPictureBackgroundGuid = QStringLiteral("F1810F8C-D078-4767-89D1-3B172A25AD04");
const QString kColourBackgroundGuid = QStringLiteral("EA843419-44BB-4DF5-8E4F-BE53AE99D1A4");

using ZTestCompare::near;

// Records the order in which the notify signals of chosen properties fire, by property name.
class PropertyOrder : public QObject
{
    Q_OBJECT
public:
    // Connects by meta-method because the properties are known only by name at run time. A name
    // that object lacks, or a property without a notify signal, is skipped silently, so a caller
    // may pass a list that also holds names of another object. A skipped name shows up later as a
    // gap in order, not as an error here.
    void watch(QObject *object, const QStringList &names)
    {
        const QMetaObject *meta = object->metaObject();
        for (const QString &name : names) {
            const int index = meta->indexOfProperty(name.toLatin1().constData());
            if (index < 0)
                continue;
            const QMetaMethod notify = meta->property(index).notifySignal();
            // The slot is found by its signature text, so record() must stay a slot without
            // parameters. Renaming it would give an invalid method here, and no connection would
            // be made.
            const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("record()"));
            if (notify.isValid() && connect(object, notify, this, slot))
                m_names.insert(qMakePair(object, notify.methodIndex()), name);
        }
    }
    // Holds each name once, at the place of its first signal. If a property notifies twice during
    // one redo, the second signal leaves the list as it is.
    QStringList order;

public slots:
    void record()
    {
        // sender() and senderSignalIndex() are meaningful only while a signal is calling this
        // slot. The index is the one QMetaMethod::methodIndex() gave in watch(), so the pair finds
        // the name again. A plain call would find no name and record nothing.
        const QString name = m_names.value(qMakePair(sender(), senderSignalIndex()));
        if (!name.isEmpty() && !order.contains(name))
            order << name;
    }

private:
    // The key needs the object as well as the signal index: indexes are counted per class, so a
    // frame and its attribute object may use the same number for different signals.
    QHash<QPair<QObject *, int>, QString> m_names;
};

} // namespace

// Qt Test runs the private slots in order of declaration: initTestCase once, then init and cleanup
// around each test and each of its data rows, then cleanupTestCase. A slot ending in _data fills
// the rows for the test of the same name. Page, selection and undo history belong to the shared
// fixture, so a test prepares its own symbols and clears the history before it counts steps.
class TestZPropertyArea : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // The strip.
    void partsFollowTheSelection();
    void detailAreaHostsTheAttributeEditor();
    void sizeRowHiddenInsideAGroup();
    void groupShowsItsKindAndName();
    void labelGroupShowsItsLabelStyle();
    void groupSizeIsItsBox();
    void backgroundKindChoosesItsProperties_data();
    void backgroundKindChoosesItsProperties();
    void rotation_data();
    void rotation();
    void lineLengthAndAngle();
    void size_data();
    void size();
    void mergeIds_data();
    void mergeIds();
    void undoKeysInAField_data();
    void undoKeysInAField();
    void sliderDragByMouseIsOneStep();
    void deleteDecorationsOfASelection();

    // The editors.
    void categoryMenuHeight_data();
    void categoryMenuHeight();
    void frameFromPicker_data();
    void frameFromPicker();
    void kindButtonInForceAddsNoStep();
    void stampMaskStampKeepsTheMainImage();
    void pictureLinksUseTheFileDialog_data();
    void pictureLinksUseTheFileDialog();
    void adjustInput_data();
    void adjustInput();
    void effectSwitchAndTrash();
    void dragThirdEffectAboveFirst();
    void addedEffectIsSelectedAlone();
    void requestedPanelOpensItsOptions_data();
    void requestedPanelOpensItsOptions();
    void collectedEffectStyleFromPicker();
    void storeLinks_data();
    void storeLinks();
    void screenshots();

private:
    QQuickItem *stripChild(const char *name) const { return m_host.child(name); }
    QObject *stub(const char *name) const { return m_host.stub(name); }
    // The bubble of a loader of the strip, opened.
    QQuickItem *openBubble(const char *loaderName);
    // Undo steps are counted on a cleared stack: the history keeps only the last three.
    int steps() const { return history().undoStack()->count(); }
    // Returns the count right after clearing, 0, so that tests can write their expectation as
    // before + n. Clearing drops the commands, so whatever a test did up to this call can no
    // longer be undone. Call it after the preparation and before the gesture to be counted, and
    // take no more than three steps until the next call.
    int startCounting() const
    {
        history().undoStack()->clear();
        return 0;
    }
    QString lastStepText() const
    {
        // Takes the last command on the stack, whether done or undone, since count() includes
        // undone commands. Ask for the text right after the gesture, before any undo.
        const QUndoStack *stack = history().undoStack();
        return stack->count() > 0 ? stack->command(stack->count() - 1)->text() : QString();
    }
    void emitUpdate(QQuickItem *input, const QVariant &value, const QVariant &editStartTime);
    ZSymbol *selectOne(ZSymbol *symbol);
    ZSymbol *addLine(const QPointF &from, const QPointF &to);
    ZSymbol *withEffects(ZSymbol *symbol, int count);
    // The cells of the category picker in bubble, top to bottom.
    static QList<QQuickItem *> pickerCells(QQuickItem *bubble)
    {
        return visibleItemsByPosition(bubble, QStringLiteral("pickerCell"));
    }

    ZPageViewFixture m_fixture;
    // Built from m_fixture, so it has to be declared after it: members are constructed in order of
    // declaration and destroyed in reverse.
    ZPropertyStripHost m_host { m_fixture };
    // Borrowed from m_host, which creates the strip in initTestCase and destroys it in
    // cleanupTestCase.
    QQuickItem *m_strip = nullptr;
};

QQuickItem *TestZPropertyArea::openBubble(const char *loaderName)
{
    return openLoaderBubble(stripChild(loaderName));
}

// Reports a value from an input as the user's edit would: editStartTime false for a typed
// value, one shared number for the values of one continuous edit.
void TestZPropertyArea::emitUpdate(QQuickItem *input, const QVariant &value,
                                   const QVariant &editStartTime)
{
    // A failed check in Qt Test returns from the function it stands in. Here that is this helper
    // only: the failure is recorded, and the calling test goes on with its next statement.
    QVERIFY(input);
    QVERIFY(QMetaObject::invokeMethod(input, "updateValue", Q_ARG(QVariant, value),
                                      Q_ARG(QVariant, editStartTime)));
}

// Returns what the designer now treats as the edit symbol, not simply its argument. Tests wrap the
// call in QVERIFY when any edit symbol will do and in QCOMPARE when it must be this one. The true
// replaces the old selection; without it a symbol is added, as partsFollowTheSelection shows, and
// two selected symbols leave no edit symbol.
ZSymbol *TestZPropertyArea::selectOne(ZSymbol *symbol)
{
    designer().select(symbol, true);
    return designer().editSymbol();
}

// A straight line of the shipped library from "from" to "to" (stage coordinates of its
// control points, relative to the symbol).
ZSymbol *TestZPropertyArea::addLine(const QPointF &from, const QPointF &to)
{
    // The cast gives null both for a missing visual and for one that is not a ZShape. Callers get
    // nullptr in these cases and check it before they go on.
    auto *visual = qobject_cast<ZShape *>(resource().createVisualByGuid(kLineGuid, QVariant()));
    if (!visual || !visual->geometry())
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setPosition(QPointF(300, 300));
    // The two control points are the ends of the line, and lineLengthAndAngle computes the
    // expected length and angle from them. The symbol's own position plays no part in either.
    visual->geometry()->setControlPoint(0, from);
    visual->geometry()->setControlPoint(1, to);
    m_fixture.stage()->appendSymbol(symbol);
    return symbol;
}

// Gives symbol count effects (the test effect and the transform effect by turns) through the
// history.
ZSymbol *TestZPropertyArea::withEffects(ZSymbol *symbol, int count)
{
    for (int i = 0; i < count; ++i) {
        // Finds the effect that is last at the moment, or null while the symbol has none. Each
        // level of the condition guards the next: the group may be missing, its count may be zero,
        // and last() must not be called on an empty list. With count 3 the effects are test,
        // transform, test.
        ZSymbolEffect *last = symbol->effect() && symbol->effect()->count() > 0
            ? symbol->effect()->effectObjects().isEmpty()
                ? nullptr
                : qobject_cast<ZSymbolEffect *>(symbol->effect()->effectObjects().last())
            : nullptr;
        history().addSymbolEffect(symbol, i % 2 ? Lib::transformEffectGuid() : Lib::effectGuid(),
                                  last);
    }
    return symbol;
}

void TestZPropertyArea::initTestCase()
{
    // Comes first, since the fixture and the strip are started afterwards and the QML used here is
    // loaded from qrc paths.
    initProgramResources();
    QVERIFY(m_fixture.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
    ZekraCoreFixture &core = m_fixture.core();
    // The shipped library has no effects: the test effects and the decoration packages are
    // added, then the library reads its folders again.
    QVERIFY(Lib(core.templateFolder()).addTestEffects());
    QVERIFY(Lib(core.templateFolder()).addToolTemplates());
    // The library has been read by startOnLibrary already, so files added later become known only
    // after uninitialize and a new initialize on the same two folders.
    resource().uninitialize();
    QVERIFY(resource().initialize(QUrl::fromLocalFile(core.templateFolder()),
                                  QUrl::fromLocalFile(core.resourceFolder())));
    // These packages go into the resource folder, while the effects and tools went into the
    // template folder. The second round of uninitialize and initialize makes them known; the
    // pickers' cells depend on it.
    QVERIFY(Lib::addDecorationPackages(core.resourceFolder(), kRectangleGuid));
    resource().uninitialize();
    QVERIFY(resource().initialize(QUrl::fromLocalFile(core.templateFolder()),
                                  QUrl::fromLocalFile(core.resourceFolder())));

    // The strip is created only after the last initialize, so it starts on the finished library.
    QVERIFY(m_host.create());
    m_strip = m_host.strip();
    // Puts the stub under the name zManagerDialog for QML. storeLinks then reads from the stub
    // which type the manager was asked to open, and no real dialog comes up.
    zekra().registerContextProperty(QStringLiteral("zManagerDialog"), stub("managerDialog"));
}

void TestZPropertyArea::cleanupTestCase()
{
    // The strip goes before the fixture stops, the reverse of initTestCase, because the host works
    // on the fixture.
    m_host.destroy();
    m_fixture.stop();
}

void TestZPropertyArea::init()
{
    // Gives each test and each data row its page. The tests count on an 800 x 600 page holding
    // three symbols, named Red, Green and Blue, without effects or frames, unturned and at full
    // opacity; changing that page would upset many expected numbers below.
    QVERIFY(m_host.setUpPage());
}

void TestZPropertyArea::cleanup()
{
    m_host.tearDownPage();
}

// --- The strip ---

void TestZPropertyArea::partsFollowTheSelection()
{
    // The three pointers are used through all the selection changes below. The parts are switched
    // by active and visible, so the items themselves have to stay alive; the size and line
    // columns, in contrast, are looked up again after a selection.
    QQuickItem *pagePart = stripChild("pagePropertyArea");
    QQuickItem *symbolPart = stripChild("symbolPropertyArea");
    QQuickItem *decorations = stripChild("decorationRow");
    QVERIFY(pagePart && symbolPart && decorations);
    QCOMPARE(m_strip->height(), 102.0);
    QVERIFY(pagePart->property("active").toBool());
    QVERIFY(!symbolPart->property("active").toBool());
    QVERIFY(!decorations->isVisible());

    QVERIFY(selectOne(m_fixture.symbol(QStringLiteral("Red"))));
    QVERIFY(!pagePart->property("active").toBool());
    QVERIFY(symbolPart->property("active").toBool());
    QVERIFY(decorations->isVisible());
    QVERIFY(stripChild("shapeStylePicker")->isVisible());

    // A second symbol brings the page part back.
    designer().select(m_fixture.symbol(QStringLiteral("Green")));
    QVERIFY(!designer().editSymbol());
    QVERIFY(pagePart->property("active").toBool());
    QVERIFY(!symbolPart->property("active").toBool());
    QVERIFY(!decorations->isVisible());
    // Without edit symbol the detail area hosts nothing.
    QVERIFY(stripChild("detailArea")->childItems().isEmpty());
}

void TestZPropertyArea::detailAreaHostsTheAttributeEditor()
{
    auto *visual = qobject_cast<ZSymbolVisual *>(
        resource().createVisualByGuid(Lib::toolVisualGuid(), QVariant()));
    QVERIFY(visual);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    m_fixture.stage()->appendSymbol(symbol);
    // The editor belongs to the visual, and the strip only borrows it. While the symbol is the
    // edit symbol, the editor is a child of the detail area and as wide as it. When the selection
    // moves on, its parent item becomes null but the editor itself lives on, which is why it can
    // still be asked for its parent at the end.
    QQuickItem *editor = visual->attributeEditor();
    QVERIFY(editor);
    QQuickItem *area = stripChild("detailArea");
    QVERIFY(selectOne(symbol));
    QCOMPARE(editor->parentItem(), area);
    QCOMPARE(editor->width(), area->width());

    // A symbol without attribute editor releases it.
    QVERIFY(selectOne(m_fixture.symbol(QStringLiteral("Red"))));
    QVERIFY(!editor->parentItem());
    QVERIFY(area->childItems().isEmpty());
}

void TestZPropertyArea::sizeRowHiddenInsideAGroup()
{
    QQuickItem *sizeRow = stripChild("pageSizeRow");
    QVERIFY(sizeRow);
    QVERIFY(sizeRow->isVisible());
    QCOMPARE(stripChild("pageSizeText")->property("text").toString(), QStringLiteral("800 x 600"));

    ZSymbol *group = m_fixture.addGroup(QRectF(50, 50, 200, 100));
    // Makes the group's inner page the design page, as when the user works inside the group. The
    // row is then looked up anew on each try instead of through sizeRow, so the test does not
    // depend on the row item surviving the change of page.
    designer().setDesignPage(ZPageViewFixture::groupPage(group));
    QTRY_VERIFY(!stripChild("pageSizeRow")->isVisible());
    designer().setDesignPage(m_fixture.stage());
    QTRY_VERIFY(stripChild("pageSizeRow")->isVisible());
}

// A group's strip says what it is and names it in the interface's words: the kind "组合", the
// group's own name and the size of its members' box, with no text of the program's own (such
// as "GROUP") and no English at all.
void TestZPropertyArea::groupShowsItsKindAndName()
{
    designer().select(QList<ZSymbol *> { m_fixture.symbol(QStringLiteral("Red")),
                                         m_fixture.symbol(QStringLiteral("Green")) },
                      true);
    // Groups the current selection and leaves the new group selected. value(0) gives null for an
    // empty selection, where at(0) would stop the program, so a failed grouping ends in the check
    // that follows.
    history().composeComponent(QString());
    ZSymbol *group = designer().symbolSelection().value(0);
    QVERIFY(group && group->isPageVisual());
    QCOMPARE(group->name(), QStringLiteral("组合1"));
    QCOMPARE(selectOne(group), group);

    QQuickItem *area = stripChild("detailArea");
    QTRY_VERIFY(findItem(area, QStringLiteral("pageKind")));
    // Searches the area again on each call, so it is fit for the QTRY macros even if the editor is
    // rebuilt meanwhile. A missing item yields no text, and the comparison fails instead of a null
    // pointer being used.
    const auto shown = [area](const char *name) {
        QQuickItem *item = findItem(area, QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    };
    QCOMPARE(shown("pageKind"), QStringLiteral("组合"));
    QCOMPARE(shown("pageName"), QStringLiteral("组合1"));
    const QRectF box = group->visual()->editorRect();
    // Guards the comparison below: a group with an empty box would show a size of 0 × 0, which
    // would match the expected text just as well.
    QVERIFY(box.width() > 1 && box.height() > 1);
    QCOMPARE(shown("pageSize"),
             QStringLiteral("尺寸：%1 × %2").arg(qRound(box.width())).arg(qRound(box.height())));
    // A new name shows at once.
    group->setName(QStringLiteral("山丘"));
    QTRY_COMPARE(shown("pageName"), QStringLiteral("山丘"));
    group->setName(QStringLiteral("组合1"));

    QStringList texts;
    // Walks the item tree below the detail area level by level and gathers the texts that are
    // visible. QQuickText is a private Qt class, so it is recognised by its class name instead of
    // a cast.
    QList<QQuickItem *> pending { area };
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        pending << item->childItems();
        if (item->inherits("QQuickText") && item->isVisible())
            texts << item->property("text").toString();
    }
    // Covers the letters A to Z in both cases only. The digits, the colon and the × of the size
    // line are outside it and may appear.
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QVERIFY2(!texts.join(QLatin1Char('|')).contains(latin), qPrintable(texts.join(" | ")));

    QVERIFY(m_fixture.renderFrame());
    QVERIFY(!m_host.saveScreenshotWithPopups(QStringLiteral("property-strip-group")).isEmpty());
}

// A group holding a turned member shows the size of its box, which holds the member's
// corners, at once and again after an undo and a redo of the grouping.
// A map sheet's label group shows its label style in place of a group's editor: a typed size
// is one undo step, a size out of range is refused with a reason and the field shows the size
// kept, the halo box switches the halo.
void TestZPropertyArea::labelGroupShowsItsLabelStyle()
{
    ZSymbol *group = m_fixture.addGroup(QRectF(50, 50, 200, 100));
    auto *page = qobject_cast<ZPage *>(group->visual());
    QVERIFY(page);
    // Marks the group's page with a default label style. It is the marking that makes the strip
    // load the label panel; the plain group at the end of this test has none.
    ZMapLabels::markGroup(page, ZMapLabelStyle());
    QCOMPARE(selectOne(group), group);

    QQuickItem *loader = stripChild("mapLabelLoader");
    QVERIFY(loader);
    QTRY_VERIFY(loader->property("item").value<QQuickItem *>());
    auto *panel = loader->property("item").value<QQuickItem *>();
    QVERIFY(panel->isVisible());
    QVERIFY(stripChild("detailArea")->childItems().isEmpty());
    QQuickItem *size = findItem(panel, QStringLiteral("labelSize"));
    QQuickItem *message = findItem(panel, QStringLiteral("labelMessage"));
    QVERIFY(size && message);
    QCOMPARE(size->property("text").toString().toDouble(), 9.0);
    // This local hides the member function steps(), so the comparisons below read the stack
    // directly. The stack is not cleared here; only the difference from this number matters.
    const int steps = history().undoStack()->count();

    emitUpdate(size, 12.0, false);
    QCOMPARE(ZMapLabels::style(page).size, 12.0);
    QCOMPARE(history().undoStack()->count(), steps + 1);
    QCOMPARE(history().undoStack()->undoText(), QStringLiteral("修改注记样式"));
    QCOMPARE(size->property("text").toString().toDouble(), 12.0);

    emitUpdate(size, 100.0, false);
    QCOMPARE(ZMapLabels::style(page).size, 12.0);
    QCOMPARE(history().undoStack()->count(), steps + 1);
    QVERIFY2(message->property("text").toString().contains(QStringLiteral("字号")),
             qPrintable(message->property("text").toString()));

    QQuickItem *halo = findItem(panel, QStringLiteral("labelHalo"));
    QVERIFY(halo);
    // Calls the check box's updateChecked with the new state, as emitUpdate does with updateValue
    // for number fields. The box is expected to show the halo only after the style has changed,
    // hence the wait for checked.
    QVERIFY(QMetaObject::invokeMethod(halo, "updateChecked", Q_ARG(bool, true)));
    QVERIFY(ZMapLabels::style(page).halo);
    QTRY_VERIFY(halo->property("checked").toBool());
    QVERIFY(m_fixture.renderFrame());
    QVERIFY(waitForStillWindowAndPopups(m_fixture.window()));
    QVERIFY(
        !m_host.saveScreenshotWithPopups(QStringLiteral("property-strip-map-labels")).isEmpty());

    // Two undos suffice: the first takes back the halo, the second the size from 12 to 9. The
    // refused 100 left no step. Comparing the whole style also shows that neither edit changed
    // anything else.
    history().undo();
    history().undo();
    QVERIFY(ZMapLabels::style(page) == ZMapLabelStyle());
    QTRY_COMPARE(size->property("text").toString().toDouble(), 9.0);

    // A plain group shows no label style.
    ZSymbol *plain = m_fixture.addGroup(QRectF(300, 50, 100, 100));
    QCOMPARE(selectOne(plain), plain);
    // The loader drops the panel here, so panel, size, message and halo must not be used after
    // this point.
    QTRY_VERIFY(!loader->property("item").value<QQuickItem *>());
}

void TestZPropertyArea::groupSizeIsItsBox()
{
    ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
    ZSymbol *green = m_fixture.symbol(QStringLiteral("Green"));
    // Turned before the grouping, directly on the symbol and outside the history, so the undo and
    // redo below concern the grouping alone.
    red->setRotationZ(30);
    designer().select(QList<ZSymbol *> { red, green }, true);
    history().composeComponent(QString());
    ZSymbol *group = designer().symbolSelection().value(0);
    QVERIFY(group && group->isPageVisual());
    QCOMPARE(selectOne(group), group);

    const QRectF box = group->visual()->editorRect();
    // mapRectToItem returns the upright rectangle around the turned member in the group's
    // coordinates, which is what the group's box has to hold.
    const QRectF turned = red->mapRectToItem(group->visual(), red->editorRectOnSelf());
    // The rectangle is shrunk by a millionth on each side, since the mapped corners carry rounding
    // errors and may lie a hair outside a box that touches them.
    QVERIFY(box.contains(turned.adjusted(1e-6, 1e-6, -1e-6, -1e-6)));
    const QString expected =
        QStringLiteral("尺寸：%1 × %2").arg(qRound(box.width())).arg(qRound(box.height()));
    QQuickItem *area = stripChild("detailArea");
    // Captures area by reference because area is looked up again after the redo; a captured copy
    // would keep searching the old item.
    const auto shown = [&area] {
        QQuickItem *item = findItem(area, QStringLiteral("pageSize"));
        return item ? item->property("text").toString() : QString();
    };
    QTRY_COMPARE(shown(), expected);
    history().undo();
    history().redo();
    // The group is taken from the selection again, since the pointer from before the undo need not
    // be the group that the redo brings back.
    group = designer().symbolSelection().value(0);
    QVERIFY(group);
    QCOMPARE(selectOne(group), group);
    area = stripChild("detailArea");
    QTRY_COMPARE(shown(), expected);
}

void TestZPropertyArea::backgroundKindChoosesItsProperties_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("file");
    QTest::newRow("picture") << kPictureBackgroundGuid
                             << QStringLiteral("ZImageBackgroundProperty.qml");
    QTest::newRow("plain colour") << kColourBackgroundGuid
                                  << QStringLiteral("ZColorBackgroundProperty.qml");
}

void TestZPropertyArea::backgroundKindChoosesItsProperties()
{
    QFETCH(QString, guid);
    QFETCH(QString, file);
    // The plain colour row changes nothing: it expects the page to have that background from
    // init(). Only the picture row goes through modifyPageBackground.
    if (guid != kColourBackgroundGuid)
        QVERIFY(history().modifyPageBackground(m_fixture.stage(), guid));
    QQuickItem *properties = stripChild("backgroundProperties");
    QVERIFY(properties);
    // Only the end of the address is compared, so the folder of the QML file does not matter. The
    // wait for Ready that follows proves that the file loaded as well as that it was chosen.
    QTRY_VERIFY(properties->property("source").toUrl().toString().endsWith(file));
    QTRY_COMPARE(properties->property("status").toInt(), 1); // Loader.Ready
}

void TestZPropertyArea::rotation_data()
{
    // stored is the symbol's angle before the test, and a row without a typed value only looks at
    // how that angle is shown. The symbol keeps the angle it was given, while the strip shows it
    // turned by a full circle into the range around zero: 270 - 360 = -90, 190 - 360 = -170, -200
    // + 360 = 160.
    QTest::addColumn<double>("stored");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<double>("expectedStored");
    QTest::addColumn<int>("expectedShown");
    QTest::newRow("270 shows -90") << 270.0 << QVariant() << 270.0 << -90;
    QTest::newRow("typed 190 stays 190, shows -170") << 0.0 << QVariant(190) << 190.0 << -170;
    QTest::newRow("-200 shows 160") << -200.0 << QVariant() << -200.0 << 160;
    QTest::newRow("typed -45") << 30.0 << QVariant(-45) << -45.0 << -45;
}

void TestZPropertyArea::rotation()
{
    QFETCH(double, stored);
    QFETCH(QVariant, typed);
    QFETCH(double, expectedStored);
    QFETCH(int, expectedShown);
    ZSymbol *symbol = m_fixture.symbol(QStringLiteral("Blue"));
    // Written directly to the symbol, before it is selected and counted, so the starting angle is
    // not an undo step.
    symbol->setRotationZ(stored);
    QVERIFY(selectOne(symbol));
    const int before = startCounting();
    if (typed.isValid()) {
        emitUpdate(stripChild("rotationInput"), typed, false);
        QCOMPARE(steps(), before + 1);
    }
    QCOMPARE(symbol->rotationZ(), expectedStored);
    QCOMPARE(stripChild("rotationInput")->property("text").toString(),
             QString::number(expectedShown));
    // The slider takes the same converted angle as the field, so both controls agree even where
    // the stored angle lies outside their range.
    QCOMPARE(stripChild("rotationSlider")->property("bindingValue").toDouble(),
             double(expectedShown));
}

void TestZPropertyArea::lineLengthAndAngle()
{
    // The ends differ by 30 and 40, so the length is the square root of 900 + 1600, which is 50.
    ZSymbol *line = addLine(QPointF(10, 10), QPointF(40, 50));
    QVERIFY(line);
    QVERIFY(selectOne(line));
    QTRY_VERIFY(stripChild("lineColumn"));
    // A line has the length and angle column in place of the width and height column, and the
    // strip holds only the one that suits the edit symbol. Other tests wait for sizeColumn in the
    // same way after selecting a rectangle.
    QVERIFY(!stripChild("sizeColumn"));
    QQuickItem *lineColumn = stripChild("lineColumn");
    QCOMPARE(lineColumn->property("lineLength").toDouble(), 50.0);
    const double angle = zMath().getAngleByLine(10, 10, 40, 50);
    QVERIFY(near(lineColumn->property("lineAngle").toDouble(), angle, 1e-6));
    QCOMPARE(stripChild("lengthInput")->property("value").toInt(), 50);

    auto *geometry = qobject_cast<ZShape *>(line->visual())->geometry();
    // Measures the line from its control points, so the checks see the document and not merely
    // what the strip displays.
    const auto length = [geometry] {
        const QPointF a = geometry->controlPoint(0);
        const QPointF b = geometry->controlPoint(1);
        return std::hypot(b.x() - a.x(), b.y() - a.y());
    };

    // Two typed lengths are two undo steps; the angle stays.
    const int before = startCounting();
    emitUpdate(stripChild("lengthInput"), 100, false);
    QVERIFY(near(length(), 100, 1e-6));
    QTRY_VERIFY(near(lineColumn->property("lineLength").toDouble(), 100, 1e-6));
    emitUpdate(stripChild("lengthInput"), 120, false);
    QVERIFY(near(length(), 120, 1e-6));
    QCOMPARE(steps(), before + 2);
    QVERIFY(near(lineColumn->property("lineAngle").toDouble(), angle, 1e-6));
    // A change below 0.00001 is no change.
    emitUpdate(stripChild("lengthInput"), 120.000001, false);
    // The value differs from 120 by only 0.000001, so the count stays at two.
    QCOMPARE(steps(), before + 2);
    // 50 % is half the length.
    emitUpdate(stripChild("lengthPercentInput"), 50, false);
    // The percentage refers to the present length, not the first one: half of 120 is 60. This is
    // the third step since the stack was cleared, and one undo leads back to 120.
    QVERIFY(near(length(), 60, 1e-6));
    history().undo();
    QVERIFY(near(length(), 120, 1e-6));
}

void TestZPropertyArea::size_data()
{
    // The rectangle starts at 100 x 50 in each row. When locked, the other side follows in
    // proportion: width 200 doubles the width, so the height goes from 50 to 100. Unlocked, it
    // stays at 50. A percentage applies to the present size, so 50 % twice gives 50 x 25 and then
    // 25 x 12.5.
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QSizeF>("expected");
    QTest::newRow("width 200 locked")
        << true << QStringLiteral("widthInput") << QVariantList { 200 } << QSizeF(200, 100);
    QTest::newRow("width 200 unlocked")
        << false << QStringLiteral("widthInput") << QVariantList { 200 } << QSizeF(200, 50);
    QTest::newRow("height 100 locked")
        << true << QStringLiteral("heightInput") << QVariantList { 100 } << QSizeF(200, 100);
    QTest::newRow("50 % twice is a quarter") << true << QStringLiteral("widthPercentInput")
                                             << QVariantList { 50, 50 } << QSizeF(25, 12.5);
    QTest::newRow("height 50 % unlocked")
        << false << QStringLiteral("heightPercentInput") << QVariantList { 50 } << QSizeF(100, 25);
}

void TestZPropertyArea::size()
{
    QFETCH(bool, locked);
    QFETCH(QString, input);
    QFETCH(QVariantList, values);
    QFETCH(QSizeF, expected);
    ZSymbol *symbol =
        m_fixture.addRectangle(QRectF(300, 200, 100, 50), Qt::blue, QPen(Qt::NoPen), "Box");
    QVERIFY(selectOne(symbol));
    QTRY_VERIFY(stripChild("sizeColumn"));
    QQuickItem *column = stripChild("sizeColumn");
    column->setProperty("locked", locked);
    ZSymbolVisual *visual = symbol->visual();
    // Gives the middle of the rectangle in the coordinates of the symbol's parent. A resize may
    // change both the visual's rectangle and the symbol's place, and only this mapped point shows
    // whether the rectangle grew evenly around its centre.
    const auto centre = [symbol, visual] {
        return symbol->mapToItem(symbol->parentItem(), visual->editorRect().center());
    };
    const QPointF oldCentre = centre();
    const int before = startCounting();
    // Each value is sent as typed, so the row with two values must give two steps and needs two
    // undos to return to 100 x 50.
    for (const QVariant &value : values)
        emitUpdate(findItem(m_strip, input), value, false);
    QCOMPARE(visual->editorRect().size(), expected);
    QVERIFY(near(centre().x(), oldCentre.x(), 1e-6) && near(centre().y(), oldCentre.y(), 1e-6));
    QCOMPARE(steps(), before + values.size());
    for (int i = 0; i < values.size(); ++i)
        history().undo();
    QCOMPARE(visual->editorRect().size(), QSizeF(100, 50));
}

void TestZPropertyArea::undoKeysInAField_data()
{
    // A key is one of the words undo, redo, shift redo and enter, or else digits that replace the
    // field's text. width is the rectangle's width after the last key, shown the field's text, and
    // index the number of steps in force.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("index");
    QTest::newRow("typed value put back")
        << QStringList { "200", "undo" } << 100.0 << QStringLiteral("100") << 0;
    QTest::newRow("entered value undone")
        << QStringList { "200", "enter", "undo" } << 100.0 << QStringLiteral("100") << 0;
    QTest::newRow("undone value redone")
        << QStringList { "200", "enter", "undo", "redo" } << 200.0 << QStringLiteral("200") << 1;
    QTest::newRow("redone with shift") << QStringList { "200", "enter", "undo", "shift redo" }
                                       << 200.0 << QStringLiteral("200") << 1;
    // Traced: 200 is entered (index 1), then 300 is typed. The first undo only puts the text back
    // to 200 and leaves the index at 1; the second undoes the step, so the width is 100 and the
    // index 0.
    QTest::newRow("undo twice after a put back")
        << QStringList { "200", "enter", "300", "undo", "undo" } << 100.0 << QStringLiteral("100")
        << 0;
    // After the undo the width is 100 and a step waits to be redone. With 300 typed but not
    // entered, the redo key neither replaces the text nor steps the history, so the field shows
    // 300 while the document still has 100.
    QTest::newRow("redo keeps a typed value")
        << QStringList { "200", "enter", "undo", "300", "redo" } << 100.0 << QStringLiteral("300")
        << 0;
}

// Undo and redo keys in a number field of the strip never change its text alone: a typed value
// the document lacks is put back; otherwise the document's history steps and the field shows the
// size after the step. The focus leaving at the end enters what the field shows.
void TestZPropertyArea::undoKeysInAField()
{
    QFETCH(QStringList, keys);
    QFETCH(double, width);
    QFETCH(QString, shown);
    QFETCH(int, index);
    ZSymbol *symbol =
        m_fixture.addRectangle(QRectF(300, 200, 100, 50), Qt::blue, QPen(Qt::NoPen), "Box");
    QVERIFY(selectOne(symbol));
    QTRY_VERIFY(stripChild("sizeColumn"));
    stripChild("sizeColumn")->setProperty("locked", false);
    QQuickItem *input = findItem(m_strip, QStringLiteral("widthInput"));
    QVERIFY(input);
    QQuickItem *field = nullptr;
    QList<QQuickItem *> pending { input };
    while (!pending.isEmpty() && !field) {
        QQuickItem *item = pending.takeFirst();
        // The text item lies somewhere inside the input. QQuickTextInput is a private Qt class,
        // hence the test by class name.
        if (item->inherits("QQuickTextInput"))
            field = item;
        pending << item->childItems();
    }
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), QStringLiteral("100"));
    startCounting();

    QQuickView *window = m_fixture.window();
    // Activation is asynchronous, and key events reach the field only when the window has the
    // focus and the field the active focus. Without the two waits the first keys could be lost.
    window->requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow *>(window));
    // A click on the number starts typing with the text selected.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      ZPageViewFixture::toWindow(field, QPointF(5, field->height() / 2)));
    QTRY_VERIFY(field->hasActiveFocus());
    for (const QString &key : keys) {
        if (key == QLatin1String("undo")) {
            QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        } else if (key == QLatin1String("redo")) {
            QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
        } else if (key == QLatin1String("shift redo")) {
            QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (key == QLatin1String("enter")) {
            QTest::keyClick(window, Qt::Key_Return);
        } else {
            // Selects the old text first, so the digits replace it instead of being added to it.
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            for (const QChar digit : key)
                QTest::keyClick(window, digit.toLatin1());
        }
    }
    QCOMPARE(field->property("text").toString(), shown);
    QCOMPARE(symbol->visual()->editorRect().width(), width);
    // Checks index() and not count(), because an undone step stays on the stack for redo and would
    // still be counted.
    QCOMPARE(history().undoStack()->index(), index);
    // What the field shows is what the document holds, or a typed value still to be entered.
    if (shown != QString::number(width)) {
        // Ending the edit enters the pending value: in the row that shows 300 over a width of 100,
        // the rectangle becomes 300 wide.
        QVERIFY(QMetaObject::invokeMethod(input, "finishEdit"));
        QCOMPARE(symbol->visual()->editorRect().width(), shown.toDouble());
    } else {
        // Here field and document agree, so ending the edit must not add a step; the index stays
        // what it was after the last key.
        QVERIFY(QMetaObject::invokeMethod(input, "finishEdit"));
        QCOMPARE(history().undoStack()->index(), index);
    }
}

void TestZPropertyArea::mergeIds_data()
{
    // slider and input are two controls for the same property, which is read by name from the page
    // or the symbol. Opacity has a different property name on each: opacityVs on a symbol, opacity
    // on the page.
    QTest::addColumn<bool>("page");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("property");
    QTest::newRow("symbol opacity")
        << false << QStringLiteral("symbolOpacitySlider") << QStringLiteral("symbolOpacityInput")
        << QStringLiteral("opacityVs");
    QTest::newRow("page opacity") << true << QStringLiteral("pageOpacitySlider")
                                  << QStringLiteral("pageOpacityInput")
                                  << QStringLiteral("opacity");
    QTest::newRow("rotation") << false << QStringLiteral("rotationSlider")
                              << QStringLiteral("rotationInput") << QStringLiteral("rotationZ");
}

// The values of one slider drag (one edit start time) are one undo step; a typed value is
// its own, and two typed values are two.
void TestZPropertyArea::mergeIds()
{
    QFETCH(bool, page);
    QFETCH(QString, slider);
    QFETCH(QString, input);
    QFETCH(QString, property);
    QObject *target = m_fixture.stage();
    if (!page) {
        target = m_fixture.symbol(QStringLiteral("Red"));
        QVERIFY(selectOne(qobject_cast<ZSymbol *>(target)));
    }
    // Opacity is stored from 0 to 1, while its field takes percent: typed 40 is stored as 0.4.
    // Rotation uses the same number in both places. The slider gets 0.9, 0.8, 0.7 for opacity and
    // 90, 80, 70 for rotation.
    const bool percent = property != QLatin1String("rotationZ");
    const int before = startCounting();
    // Any number will do as long as the three calls share it. The shared start is what joins them
    // into one step; the typed values pass false and stay apart.
    const qint64 start = 1700000000123;
    for (double v : { 0.9, 0.8, 0.7 })
        emitUpdate(findItem(m_strip, slider), percent ? v : v * 100, start);
    QCOMPARE(steps(), before + 1);
    QVERIFY(near(target->property(property.toLatin1()).toDouble(), percent ? 0.7 : 70, 1e-6));
    emitUpdate(findItem(m_strip, input), 50, false);
    emitUpdate(findItem(m_strip, input), 40, false);
    QCOMPARE(steps(), before + 3);
    QVERIFY(near(target->property(property.toLatin1()).toDouble(), percent ? 0.4 : 40, 1e-6));
    // One step for the drag and two for the typed values make three, as many as the history keeps.
    // Undoing them leads back to full opacity, or to an angle of 0.
    history().undo();
    history().undo();
    history().undo();
    QVERIFY(near(target->property(property.toLatin1()).toDouble(), percent ? 1 : 0, 1e-6));
}

void TestZPropertyArea::sliderDragByMouseIsOneStep()
{
    ZSymbol *symbol = m_fixture.symbol(QStringLiteral("Red"));
    QVERIFY(selectOne(symbol));
    QQuickItem *slider = stripChild("symbolOpacitySlider");
    QVERIFY(slider);
    // Waits until the slider has been laid out; before that its width is no use for computing the
    // points to press and release.
    QTRY_VERIFY(slider->width() > 20);
    QQuickWindow *window = slider->window();
    const int y = int(slider->mapToScene(QPointF(0, slider->height() / 2)).y());
    const int right = int(slider->mapToScene(QPointF(slider->width() - 3, 0)).x());
    const int middle = int(slider->mapToScene(QPointF(slider->width() / 2, 0)).x());
    const int before = startCounting();
    // Presses near the right end, where full opacity lies, and moves left by 5 pixels at a time to
    // the middle. The result should be close to 0.5; the bound of 0.7 leaves room for the handle
    // and for rounding to whole pixels. The press, the moves and the release have to end in one
    // step, so a single undo restores 1.0.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(right, y));
    for (int x = right; x >= middle; x -= 5)
        QTest::mouseMove(window, QPoint(x, y), 5);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(middle, y));
    QVERIFY(symbol->opacityVs() < 0.7);
    QCOMPARE(steps(), before + 1);
    history().undo();
    QCOMPARE(symbol->opacityVs(), 1.0);
}

void TestZPropertyArea::deleteDecorationsOfASelection()
{
    const QList<ZSymbol *> symbols = m_fixture.symbols();
    QCOMPARE(symbols.size(), 3);
    // Each symbol gets one effect and a photo frame through the history. That is more steps than
    // the history keeps, which does no harm, as the stack is cleared before each count.
    for (ZSymbol *symbol : symbols) {
        withEffects(symbol, 1);
        history().modifySymbolFrame(symbol, kPhotoFrameGuid);
        QVERIFY(symbol->effect() && symbol->effect()->count() == 1);
        QVERIFY(symbol->frame());
    }
    QList<QObject *> all;
    for (ZSymbol *symbol : symbols)
        all << symbol;
    designer().select(all, true);

    int before = startCounting();
    QVERIFY(QMetaObject::invokeMethod(m_strip, "deleteSelectionEffects"));
    // One step for three symbols: the deletion is grouped, so the single undo below must bring the
    // effects back on all of them.
    QCOMPARE(steps(), before + 1);
    QCOMPARE(lastStepText(), QStringLiteral("delete effect"));
    // A symbol may be left with no effect group or with an empty one; both count as having no
    // effects.
    for (ZSymbol *symbol : symbols)
        QVERIFY(!symbol->effect() || symbol->effect()->count() == 0);
    history().undo();
    for (ZSymbol *symbol : symbols)
        QVERIFY(symbol->effect() && symbol->effect()->count() == 1);

    // Clearing the stack here also drops the undone deletion of the effects. The effects stay
    // restored, and the frames are counted from zero.
    before = startCounting();
    QVERIFY(QMetaObject::invokeMethod(m_strip, "deleteSelectionFrames"));
    QCOMPARE(steps(), before + 1);
    QCOMPARE(lastStepText(), QStringLiteral("delete frame"));
    for (ZSymbol *symbol : symbols)
        QVERIFY(!symbol->frame());
    history().undo();
    for (ZSymbol *symbol : symbols)
        QVERIFY(symbol->frame());
}

// --- The editors ---

void TestZPropertyArea::categoryMenuHeight_data()
{
    // counts gives the number of entries in each sub-category. The height is 24 for one fixed row,
    // then for each sub-category 24 for its title, 24 per entry and 1 extra. For 2 and 5 that is
    // 24 + (24 + 48 + 1) + (24 + 120 + 1) = 242, or 10 * 24 + 2. For 30 it would be 769, so the
    // limit of 500 applies.
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<double>("height");
    QTest::newRow("no sub-category") << QList<int>() << 24.0;
    QTest::newRow("one of 3") << QList<int> { 3 } << 5 * 24.0 + 1;
    QTest::newRow("2 and 5") << QList<int> { 2, 5 } << 10 * 24.0 + 2;
    QTest::newRow("empty sub-category") << QList<int> { 0, 1 } << 4 * 24.0 + 2;
    QTest::newRow("18 is 481") << QList<int> { 18 } << 481.0;
    QTest::newRow("capped at 500") << QList<int> { 30 } << 500.0;
}

void TestZPropertyArea::categoryMenuHeight()
{
    QFETCH(QList<int>, counts);
    QFETCH(double, height);
    QStringList subs;
    for (int count : counts) {
        QStringList items;
        for (int i = 0; i < count; ++i)
            items << QStringLiteral("{ guid: \"g%1\", name: \"item %1\" }").arg(i);
        // An entry needs only a guid and a name here. In the entry text above, one arg() fills
        // both places marked %1.
        subs << QStringLiteral("{ name: \"sub\", items: [%1] }").arg(items.join(QLatin1Char(',')));
    }
    // The parentheses around the braces make QML read them as an object; bare braces would be
    // taken as a block of statements.
    const QByteArray qml =
        QStringLiteral("import QtQuick 2.5\nimport \"qrc:/Docker/qml\"\n"
                       "ZCategorizeMenu { categorize: ({ subCategorize: [%1] }) }")
            .arg(subs.join(QLatin1Char(',')))
            .toUtf8();
    // The test owns the created menu and deletes it at the end of the row. Its height is read
    // without showing it.
    std::unique_ptr<QObject> menu(m_fixture.core().createQml(qml));
    QVERIFY(menu);
    QCOMPARE(menu->property("height").toDouble(), height);
}

void TestZPropertyArea::frameFromPicker_data()
{
    // cell is the place in the picker from the top; the picker is expected to hold exactly two.
    // order ends with margins, which belongs to the frame itself, while the names before it belong
    // to the frame's attribute object.
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("frameGuid");
    QTest::addColumn<QStringList>("order");
    // The frame's default border scale is its starting value, so writing it changes nothing
    // and it leaves no trace in the order.
    QTest::newRow("photo frame") << 0 << kPhotoFrameGuid
                                 << QStringList { "frame",         "maskFrame", "borderLeft",
                                                  "borderRight",   "borderTop", "borderBottom",
                                                  "tileMode",      "hue",       "saturation",
                                                  "lightness",     "opacity",   "colour",
                                                  "sourceOrderUp", "margins" };
    QTest::newRow("mask frame") << 1 << kMaskFrameGuid
                                << QStringList { "image", "opacity", "mode", "reverse", "margins" };
}

void TestZPropertyArea::frameFromPicker()
{
    QFETCH(int, cell);
    QFETCH(QString, frameGuid);
    QFETCH(QStringList, order);
    ZSymbol *symbol = m_fixture.symbol(QStringLiteral("Blue"));
    QVERIFY(selectOne(symbol));
    QQuickItem *bubble = openBubble("frameSelectLoader");
    QVERIFY(bubble);
    QList<QQuickItem *> cells;
    // The assignment inside the comparison fills cells again on every try, so after success the
    // list holds the same two items that were counted.
    QTRY_COMPARE((cells = pickerCells(bubble)).size(), 2);

    const int before = startCounting();
    clickItem(cells.at(cell));
    QCOMPARE(steps(), before + 1);
    QCOMPARE(lastStepText(), QStringLiteral("Reset Frame"));
    ZSymbolFrame *frame = symbol->frame();
    QVERIFY(frame);
    QCOMPARE(frame->guidTemplate(), frameGuid);
    // This pointer is used again after the undo has taken the frame off the symbol. That works
    // because the undone step keeps the frame alive, and the comparison after the redo confirms
    // that the same frame object returns.
    QObject *attributes = frame->attribute();
    if (frameGuid == kPhotoFrameGuid) {
        QVERIFY(attributes->property("frame").toUrl().toString().endsWith("stamp.png"));
        QVERIFY(attributes->property("maskFrame").toUrl().toString().endsWith("clip.png"));
        QCOMPARE(attributes->property("borderLeft").toInt(), 10);
        QCOMPARE(attributes->property("borderBottom").toInt(), 13);
        QCOMPARE(attributes->property("tileMode").toInt(), 2);
        QVERIFY(near(attributes->property("lightness").toDouble(), 0.3, 1e-6));
        QVERIFY(attributes->property("colour").toBool());
        QVERIFY(attributes->property("sourceOrderUp").toBool());
        QCOMPARE(frame->margins(), 4.0);
    } else {
        QVERIFY(attributes->property("image").toUrl().toString().endsWith("mask.png"));
        QCOMPARE(attributes->property("mode").toInt(), 1);
        QVERIFY(attributes->property("reverse").toBool());
        QVERIFY(near(attributes->property("opacity").toDouble(), 0.8, 1e-6));
        QCOMPARE(frame->margins(), 6.0);
    }

    // Redoing the step writes the attributes again in the order they were written.
    history().undo();
    QVERIFY(!symbol->frame());
    PropertyOrder recorder;
    // The recorder is connected between undo and redo, so it hears only the writes of the redo.
    // The whole list may be passed for the attribute object, since names it lacks are skipped;
    // margins is then watched on the frame.
    recorder.watch(attributes, order);
    recorder.watch(frame, { QStringLiteral("margins") });
    history().redo();
    QCOMPARE(symbol->frame(), frame);
    // Compares the complete list: a property written out of turn fails it, and so does one that
    // sends no signal because its value did not change.
    QCOMPARE(recorder.order, order);
}

void TestZPropertyArea::kindButtonInForceAddsNoStep()
{
    ZSymbol *symbol = m_fixture.symbol(QStringLiteral("Blue"));
    QVERIFY(selectOne(symbol));
    QQuickItem *bubble = openBubble("frameOptionLoader");
    QVERIFY(bubble);
    QQuickItem *editor = findItem(bubble, QStringLiteral("frameEditor"));
    int before = startCounting();
    // The symbol has no frame yet, so the click on a kind creates a photo frame with the tile mode
    // of that kind: 2 for stamp.
    clickItem(findItem(editor, QStringLiteral("frameKind_stamp")));
    QCOMPARE(steps(), before + 1);
    QCOMPARE(lastStepText(), QStringLiteral("Create ImageFrame"));
    QVERIFY(symbol->frame());
    QCOMPARE(symbol->frame()->attribute()->property("tileMode").toInt(), 2);
    QTRY_COMPARE(editor->property("checkedKind").toString(), QStringLiteral("stamp"));
    QVERIFY(findItem(editor, QStringLiteral("frameKind_stamp"))->property("checked").toBool());

    before = startCounting();
    clickItem(findItem(editor, QStringLiteral("frameKind_stamp")));
    // The kind is already in force, so the click must leave the document and the history alone. An
    // empty step would make the user's next undo appear to do nothing.
    QCOMPARE(steps(), before);
    // Another photo kind only changes the tile mode.
    clickItem(findItem(editor, QStringLiteral("frameKind_center")));
    QCOMPARE(steps(), before + 1);
    // The centre kind is tile mode -1 on the same photo frame, so this counts as the one step
    // since the stack was cleared.
    QCOMPARE(symbol->frame()->attribute()->property("tileMode").toInt(), -1);
    QCOMPARE(editor->property("checkedKind").toString(), QStringLiteral("center"));
}

void TestZPropertyArea::stampMaskStampKeepsTheMainImage()
{
    ZSymbol *symbol = m_fixture.symbol(QStringLiteral("Blue"));
    QVERIFY(selectOne(symbol));
    // A stamp frame with the library's stamp picture.
    const QList<QQuickItem *> cells = pickerCells(openBubble("frameSelectLoader"));
    QCOMPARE(cells.size(), 2);
    clickItem(cells.first());
    // Closes the picker before the options are opened from another loader, so that only one bubble
    // is up.
    ZPopup::closeAllPopups();
    QVERIFY(symbol->frame());
    // The main picture sits in the property frame of a photo frame and in image of a mask frame.
    // This copy of its address is what both changes of kind are compared with.
    const QUrl stamp = symbol->frame()->attribute()->property("frame").toUrl();
    QVERIFY(stamp.toString().endsWith("stamp.png"));

    QQuickItem *editor = findItem(openBubble("frameOptionLoader"), QStringLiteral("frameEditor"));
    QVERIFY(editor);
    QTRY_COMPARE(editor->property("checkedKind").toString(), QStringLiteral("stamp"));
    int before = startCounting();
    clickItem(findItem(editor, QStringLiteral("frameKind_mask")));
    // Changing from a photo frame to a mask frame replaces the whole frame, as the new template
    // guid shows, yet it has to be a single step that takes the picture along.
    QCOMPARE(steps(), before + 1);
    QCOMPARE(lastStepText(), QStringLiteral("modify mask frame"));
    QCOMPARE(symbol->frame()->guidTemplate(), kMaskFrameGuid);
    QCOMPARE(symbol->frame()->attribute()->property("image").toUrl(), stamp);

    clickItem(findItem(editor, QStringLiteral("frameKind_stamp")));
    QCOMPARE(steps(), before + 2);
    QCOMPARE(lastStepText(), QStringLiteral("Create ImageFrame"));
    QCOMPARE(symbol->frame()->guidTemplate(), kPhotoFrameGuid);
    QCOMPARE(symbol->frame()->attribute()->property("frame").toUrl(), stamp);
    QCOMPARE(symbol->frame()->attribute()->property("tileMode").toInt(), 2);
    // The mask frame has no maskFrame picture to hand back, yet the photo frame must end up with
    // its clip picture again as well as the main picture.
    QVERIFY(symbol->frame()
                ->attribute()
                ->property("maskFrame")
                .toUrl()
                .toString()
                .endsWith("clip.png"));
}

void TestZPropertyArea::pictureLinksUseTheFileDialog_data()
{
    QTest::addColumn<QString>("frameGuid");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("property");
    QTest::newRow("photo frame picture")
        << kPhotoFrameGuid << QStringLiteral("mainPictureLink") << QStringLiteral("frame");
    QTest::newRow("photo frame mask")
        << kPhotoFrameGuid << QStringLiteral("maskPictureLink") << QStringLiteral("maskFrame");
    QTest::newRow("mask frame picture")
        << kMaskFrameGuid << QStringLiteral("mainPictureLink") << QStringLiteral("image");
}

void TestZPropertyArea::pictureLinksUseTheFileDialog()
{
    QFETCH(QString, frameGuid);
    QFETCH(QString, link);
    QFETCH(QString, property);
    // Writes a real picture file, so that the address handed over by the dialog below points to
    // something that can be loaded.
    const QString picture =
        Lib::writePicture(m_fixture.core().resourceFolder() + QStringLiteral("/pictures"),
                          QStringLiteral("chosen.png"), 30, 20);
    QVERIFY(!picture.isEmpty());
    ZSymbol *symbol = m_fixture.symbol(QStringLiteral("Blue"));
    history().modifySymbolFrame(symbol, frameGuid);
    QVERIFY(selectOne(symbol));
    QQuickItem *bubble = openBubble("frameOptionLoader");
    QVERIFY(bubble);
    // Counted only from here on, since giving the symbol its frame above went through the history
    // too.
    const int before = startCounting();
    clickItem(findItem(bubble, link));
    QQuickItem *dialog = findItem(bubble, QStringLiteral("framePictureDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("isOpen").toBool());
    QVariant answered;
    // Calls the dialog's answer function in place of a user choosing a file. Functions written in
    // QML take and return QVariant, hence the argument types; a true result means that the dialog
    // took the answer.
    QVERIFY(QMetaObject::invokeMethod(dialog, "answer", Q_RETURN_ARG(QVariant, answered),
                                      Q_ARG(QVariant, QUrl::fromLocalFile(picture)),
                                      Q_ARG(QVariant, QString())));
    QVERIFY(answered.toBool());
    QCOMPARE(steps(), before + 1);
    QCOMPARE(symbol->frame()->attribute()->property(property.toLatin1()).toUrl(),
             QUrl::fromLocalFile(picture));
}

void TestZPropertyArea::adjustInput_data()
{
    // The same input serves two properties with different conversions. Typed 20 becomes 10 / 20 =
    // 0.5 as the border scale of a photo frame, and 20 / 100 = 0.2 as the opacity of a mask frame.
    QTest::addColumn<QString>("frameGuid");
    QTest::addColumn<QString>("property");
    QTest::addColumn<double>("expected");
    QTest::newRow("photo frame: 10 / value")
        << kPhotoFrameGuid << QStringLiteral("borderScale") << 0.5;
    QTest::newRow("mask frame: value / 100") << kMaskFrameGuid << QStringLiteral("opacity") << 0.2;
}

void TestZPropertyArea::adjustInput()
{
    QFETCH(QString, frameGuid);
    QFETCH(QString, property);
    QFETCH(double, expected);
    ZSymbol *symbol = m_fixture.symbol(QStringLiteral("Blue"));
    history().modifySymbolFrame(symbol, frameGuid);
    QVERIFY(selectOne(symbol));
    QQuickItem *bubble = openBubble("frameOptionLoader");
    QVERIFY(bubble);
    QQuickItem *adjust = findItem(bubble, QStringLiteral("adjustInput"));
    QVERIFY(adjust && adjust->isVisible());
    const int before = startCounting();
    emitUpdate(adjust, 20, false);
    QCOMPARE(steps(), before + 1);
    QVERIFY(near(symbol->frame()->attribute()->property(property.toLatin1()).toDouble(), expected,
                 1e-6));
    // The value has to survive the way back from the stored number: 10 / 0.5 and 0.2 * 100 are
    // both 20. Otherwise the field would jump after each entry.
    QCOMPARE(adjust->property("value").toInt(), 20);
    // A drag of the slider is one more step.
    for (int v : { 30, 40, 50 })
        emitUpdate(adjust, v, qint64(1700000000777));
    // The three values share one edit start, so they add a single step to the typed one.
    QCOMPARE(steps(), before + 2);
    emitUpdate(findItem(bubble, QStringLiteral("marginsInput")), 12, false);
    QCOMPARE(symbol->frame()->margins(), 12.0);
}

void TestZPropertyArea::effectSwitchAndTrash()
{
    ZSymbol *symbol = withEffects(m_fixture.symbol(QStringLiteral("Blue")), 2);
    // Kept as a list of pointers, so the comparison after the undo proves that the deleted effect
    // object itself returns, in its old place, and not a copy.
    const QList<QObject *> effects = symbol->effect()->effectObjects();
    QVERIFY(selectOne(symbol));
    QQuickItem *editor = findItem(openBubble("effectOptionLoader"), QStringLiteral("effectEditor"));
    QVERIFY(editor);
    QList<QQuickItem *> items;
    // Sorted by position on screen, so the first item stands for the first effect and the last for
    // the second. The items are used for both clicks below, which needs the list to keep them when
    // an effect is switched off.
    QTRY_VERIFY((items = visibleItemsByPosition(editor, QStringLiteral("effectItem"))).size() == 2);

    int before = startCounting();
    clickItem(findItem(items.first(), QStringLiteral("usedSwitch")));
    QCOMPARE(steps(), before + 1);
    QVERIFY(!effects.first()->property("used").toBool());
    QVERIFY(effects.last()->property("used").toBool());

    before = startCounting();
    clickItem(findItem(items.last(), QStringLiteral("effectTrash")));
    QCOMPARE(steps(), before + 1);
    QCOMPARE(symbol->effect()->effectObjects(), QList<QObject *> { effects.first() });
    // The list follows: the remaining effect is the selection.
    QTRY_COMPARE(editor->property("currentEffectIdx").toInt(), 0);
    history().undo();
    QCOMPARE(symbol->effect()->effectObjects(), effects);
}

void TestZPropertyArea::dragThirdEffectAboveFirst()
{
    ZSymbol *symbol = withEffects(m_fixture.symbol(QStringLiteral("Blue")), 3);
    const QList<QObject *> effects = symbol->effect()->effectObjects();
    QCOMPARE(effects.size(), 3);
    QVERIFY(selectOne(symbol));
    QQuickItem *bubble = openBubble("effectOptionLoader");
    QVERIFY(bubble);
    QQuickItem *editor = findItem(bubble, QStringLiteral("effectEditor"));
    QVERIFY(editor);
    // The selection starts on the last effect (none expanded); select the middle one.
    QTRY_COMPARE(editor->property("currentEffectIdx").toInt(), 2);
    // Selects an effect other than the one to be dragged, so that the test can tell whether the
    // selection follows the effect or sticks to its index.
    QVERIFY(QMetaObject::invokeMethod(editor, "selectEffect", Q_ARG(QVariant, 1)));
    QCOMPARE(designer().editElement(), qobject_cast<ZEditable *>(effects.at(1)));

    const QList<QQuickItem *> titles =
        visibleItemsByPosition(editor, QStringLiteral("effectTitle"));
    QCOMPARE(titles.size(), 3);
    QQuickWindow *window = titles.first()->window();
    // The drag starts inside the third title and ends a little below the top of the first. Both
    // points are taken before the press, while the titles still stand in their starting places.
    const QPoint from = titles.at(2)->mapToScene(QPointF(60, 17)).toPoint();
    const QPoint to = titles.at(0)->mapToScene(QPointF(60, 10)).toPoint();

    const int before = startCounting();
    QTest::mouseMove(window, from);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    // Moves up in steps of 4 pixels, since a single jump would not resemble a drag. The loop may
    // stop short of the goal by up to 3 pixels; the extra move after it reaches the exact point
    // before the release.
    for (int y = from.y(); y >= to.y(); y -= 4)
        QTest::mouseMove(window, QPoint(from.x(), y), 5);
    QTest::mouseMove(window, to, 5);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(steps(), before + 1);
    const QList<QObject *> moved = symbol->effect()->effectObjects();
    // The third effect comes first and the other two move down, so 0, 1, 2 becomes 2, 0, 1. The
    // selected effect thus goes from index 1 to index 2 and remains the designer's edit element.
    QCOMPARE(moved, (QList<QObject *> { effects.at(2), effects.at(0), effects.at(1) }));
    // The selected effect stays selected at its new place.
    QCOMPARE(editor->property("currentEffectIdx").toInt(), 2);
    QCOMPARE(designer().editElement(), qobject_cast<ZEditable *>(effects.at(1)));

    history().undo();
    QCOMPARE(symbol->effect()->effectObjects(), effects);
}

// The designer's request for the frame or effect panel (sent after a merge) opens the frame
// or effect options of the edit symbol; other names open nothing.
void TestZPropertyArea::requestedPanelOpensItsOptions_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("opened");
    QTest::newRow("frame") << "framePanel"
                           << "frameOptionLoader";
    QTest::newRow("effect") << "effectPanel"
                            << "effectOptionLoader";
    QTest::newRow("other") << "layerPanel" << QString();
}

void TestZPropertyArea::requestedPanelOpensItsOptions()
{
    QFETCH(QString, panel);
    QFETCH(QString, opened);
    // The symbol has both an effect and a frame, so either options bubble has something to show,
    // and only the requested name decides which one opens.
    ZSymbol *symbol = withEffects(m_fixture.symbol(QStringLiteral("Blue")), 1);
    history().modifySymbolFrame(symbol, kPhotoFrameGuid);
    QVERIFY(selectOne(symbol));
    const char *loaders[] = { "frameOptionLoader", "effectOptionLoader" };
    // A loader has no item until its bubble is first opened, so both a null item and a hidden one
    // count as not shown.
    auto shown = [this](const char *loader) {
        auto *bubble = qvariant_cast<QQuickItem *>(stripChild(loader)->property("item"));
        return bubble && bubble->isVisible();
    };
    emit designer().requstShowPanel(panel);
    if (opened.isEmpty()) {
        // Nothing may open. The strip answers the request with a call queued on the event
        // loop, which makes any bubble it opens at once: once the posted events are delivered
        // the answer has been given.
        QCoreApplication::processEvents();
    } else {
        QTRY_VERIFY(shown(qPrintable(opened)));
    }
    // Checks the loaders that were not asked for, so a request that opened both bubbles fails too.
    for (const char *loader : loaders) {
        if (QLatin1String(loader) != opened)
            QVERIFY2(!shown(loader), loader);
    }
}

void TestZPropertyArea::addedEffectIsSelectedAlone()
{
    ZSymbol *symbol = withEffects(m_fixture.symbol(QStringLiteral("Blue")), 3);
    const QList<QObject *> effects = symbol->effect()->effectObjects();
    QVERIFY(selectOne(symbol));
    QQuickItem *editor = findItem(openBubble("effectOptionLoader"), QStringLiteral("effectEditor"));
    QVERIFY(editor);
    // With the first effect selected, the new one comes right after it.
    QVERIFY(QMetaObject::invokeMethod(editor, "selectEffect", Q_ARG(QVariant, 0)));
    clickItem(findItem(editor, QStringLiteral("addEffectButton")));
    // The menu is read from the editor after the click on the button, and the next check fails if
    // the click has not provided one.
    QQuickItem *menu = qvariant_cast<QQuickItem *>(editor->property("__categoryMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QQuickItem *entry = findItem(menu, QStringLiteral("menuEntry"));
    QVERIFY(entry);
    // The stack is cleared after the menu has opened, so the one step counted comes from choosing
    // the entry.
    const int before = startCounting();
    clickItem(entry);
    QCOMPARE(steps(), before + 1);
    const QList<QObject *> now = symbol->effect()->effectObjects();
    QCOMPARE(now.size(), 4);
    QObject *added = nullptr;
    // The new effect is recognised as the one missing from the earlier list, so the check of its
    // index does not depend on where it was expected.
    for (QObject *effect : now) {
        if (!effects.contains(effect))
            added = effect;
    }
    QVERIFY(added);
    QCOMPARE(now.indexOf(added), 1);
    QCOMPARE(editor->property("currentEffectIdx").toInt(), 1);
    QCOMPARE(designer().editElement(), qobject_cast<ZEditable *>(added));
    // Adding also folds up the others: only the new effect may be expanded.
    for (QObject *effect : now)
        QCOMPARE(effect->property("expand").toBool(), effect == added);
}

// An effect style collected with the star of the picker's package applies to another symbol
// with a click on its cell: that symbol's effects are those collected, in one undo step.
void TestZPropertyArea::collectedEffectStyleFromPicker()
{
    // Turns an effect group into JSON so that groups of different symbols can be compared by
    // content; their pointers differ even when the effects are alike. No group gives an empty
    // object.
    const auto jsonOf = [](ZSymbolEffectGroup *group) {
        QJsonObject json;
        if (group)
            group->onSerialize(json, false);
        return json;
    };
    ZResourcePackage *package = resource().findPackageByGuid(Lib::decorationEffectPackageGuid());
    QVERIFY(package && package->effectCategorize());
    // Reads the package afresh on each call, so that it can be polled while the collected style is
    // being added. A missing sub-category counts as an empty list.
    const auto collectedGuids = [package] {
        QStringList guids;
        if (ZSubCategorize *sub = package->effectCategorize()->querySubCategorize(QString())) {
            for (const ZAbstractCategorizeItem *item : sub->itemList())
                guids << item->guid();
        }
        return guids;
    };
    const QStringList before = collectedGuids();

    ZSymbol *source = withEffects(m_fixture.symbol(QStringLiteral("Red")), 2);
    const QJsonObject sourceJson = jsonOf(source->effect());
    QVERIFY(selectOne(source));
    QQuickItem *bubble = openBubble("effectSelectLoader");
    QVERIFY(bubble);
    QTRY_COMPARE(pickerCells(bubble).size(), before.size());
    clickItem(findVisible(bubble, QStringLiteral("collectButton")));
    QStringList guids;
    // Collecting gives the style a guid the test cannot know in advance. It is found below as the
    // one that was not there before.
    QTRY_COMPARE((guids = collectedGuids()).size(), before.size() + 1);
    QString guid;
    for (const QString &each : guids) {
        if (!before.contains(each))
            guid = each;
    }
    QVERIFY(!guid.isEmpty());
    ZPopup::closeAllPopups();

    ZSymbol *target = withEffects(m_fixture.symbol(QStringLiteral("Blue")), 1);
    ZSymbolEffectGroup *old = target->effect();
    const QJsonObject oldJson = jsonOf(old);
    // Makes sure that applying the style will change something: the target has one effect, the
    // source two. Without this difference the comparison after the click would prove nothing.
    QVERIFY(oldJson != sourceJson);
    QVERIFY(selectOne(target));
    bubble = openBubble("effectSelectLoader");
    QVERIFY(bubble);
    QList<QQuickItem *> cells;
    QTRY_COMPARE((cells = pickerCells(bubble)).size(), guids.size());
    QQuickItem *cell = nullptr;
    for (QQuickItem *each : cells) {
        // A cell carries no guid of its own. The entry it shows is the modelData of its QML
        // context, and the guid is read from that object.
        const QObject *item =
            qmlContext(each)->contextProperty(QStringLiteral("modelData")).value<QObject *>();
        if (item && item->property("guid").toString() == guid)
            cell = each;
    }
    QVERIFY(cell);

    const int stepsBefore = startCounting();
    clickItem(cell);
    QCOMPARE(steps(), stepsBefore + 1);
    // Applying the style gives the target a new group with equal content. The source must keep its
    // two effects, so nothing is moved or shared, and the undo below must put back the very group
    // the target had before.
    QVERIFY(target->effect() && target->effect() != old);
    QCOMPARE(jsonOf(target->effect()), sourceJson);
    QCOMPARE(source->effect()->count(), 2);
    history().undo();
    QCOMPARE(target->effect(), old);
    QCOMPARE(jsonOf(target->effect()), oldJson);
}

void TestZPropertyArea::storeLinks_data()
{
    // For one picker, use is the text its link for more must pass to the main window, and
    // managerType is the resource type its manage link must open.
    QTest::addColumn<QString>("loader");
    QTest::addColumn<QString>("use");
    QTest::addColumn<int>("managerType");
    QTest::newRow("effects") << QStringLiteral("effectSelectLoader") << QStringLiteral("特效")
                             << int(ZResource::PT_Effect);
    QTest::newRow("frames") << QStringLiteral("frameSelectLoader") << QStringLiteral("边框")
                            << int(ZResource::PT_PhotoFrame);
    QTest::newRow("shape styles") << QStringLiteral("shapeStyleBubbleLoader")
                                  << QStringLiteral("形状样式") << int(ZResource::PT_ShapeStyle);
}

void TestZPropertyArea::storeLinks()
{
    QFETCH(QString, loader);
    QFETCH(QString, use);
    QFETCH(int, managerType);
    QVERIFY(selectOne(m_fixture.symbol(QStringLiteral("Red"))));
    QQuickItem *bubble = openBubble(loader.toLatin1().constData());
    QVERIFY(bubble);
    clickItem(findItem(bubble, QStringLiteral("moreLink")));
    // The main window is a stub too, and storeUse holds what it was last asked for, so no store
    // page opens during the test.
    QCOMPARE(stub("zMainWindow")->property("storeUse").toString(), use);
    QTRY_VERIFY(!bubble->isVisible());

    // Opened a second time because following the first link closes the bubble.
    bubble = openBubble(loader.toLatin1().constData());
    QVERIFY(bubble);
    clickItem(findItem(bubble, QStringLiteral("manageLink")));
    QCOMPARE(stub("managerDialog")->property("openedType").toInt(), managerType);
    QTRY_VERIFY(!bubble->isVisible());
}

void TestZPropertyArea::screenshots()
{
    ZSymbol *symbol = withEffects(m_fixture.symbol(QStringLiteral("Blue")), 2);
    history().modifySymbolFrame(symbol, kPhotoFrameGuid);
    QVERIFY(selectOne(symbol));
    QVERIFY(openBubble("effectOptionLoader"));
    QVERIFY(m_fixture.renderFrame());
    QVERIFY(waitForStillWindowAndPopups(m_fixture.window()));
    QVERIFY(!m_host.saveScreenshotWithPopups(QStringLiteral("property-strip-effect-options"))
                 .isEmpty());
    // The effect box shows the symbol itself: blue in its middle.
    QQuickItem *view = findItem(stripChild("effectSelector"), QStringLiteral("symbolView"));
    QVERIFY(view && view->isVisible() && view->width() > 0);
    const QImage frame = m_fixture.grabWindow();
    // Scene coordinates are in logical pixels, while the grabbed image is in device pixels. Both
    // coordinates are multiplied by the device pixel ratio: on a screen with ratio 2, the point
    // (100, 40) is read at (200, 80).
    const QPointF middle = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
    const QColor pixel = frame.pixelColor(int(middle.x() * frame.devicePixelRatio()),
                                          int(middle.y() * frame.devicePixelRatio()));
    // The limits leave room for smoothing and for slight colour changes in rendering, yet an empty
    // or white box fails, because its red and green would be high.
    QVERIFY2(pixel.blue() > 200 && pixel.red() < 60 && pixel.green() < 60,
             qPrintable(pixel.name()));
    // Each bubble is closed before the next is opened, so each screenshot shows just one.
    ZPopup::closeAllPopups();

    QVERIFY(openBubble("frameOptionLoader"));
    QVERIFY(m_fixture.renderFrame());
    QVERIFY(waitForStillWindowAndPopups(m_fixture.window()));
    QVERIFY(
        !m_host.saveScreenshotWithPopups(QStringLiteral("property-strip-frame-options")).isEmpty());
    ZPopup::closeAllPopups();

    QVERIFY(openBubble("frameSelectLoader"));
    QVERIFY(m_fixture.renderFrame());
    QVERIFY(waitForStillWindowAndPopups(m_fixture.window()));
    QVERIFY(
        !m_host.saveScreenshotWithPopups(QStringLiteral("property-strip-frame-picker")).isEmpty());
    ZPopup::closeAllPopups();

    // With nothing selected the strip returns to its page part, which the last screenshot records.
    designer().unselectAll();
    QVERIFY(m_fixture.renderFrame());
    QVERIFY(!m_host.saveScreenshotWithPopups(QStringLiteral("property-strip-page")).isEmpty());
}

// The moc output has to be included after this, because the classes with Q_OBJECT are declared in
// a .cpp file and have no header for moc to work from.
ZEKRA_TEST_MAIN(TestZPropertyArea)
#include "tst_zpropertyarea.moc"

// The history's operations on whole symbols and stages: each is one undo step under its macro
// text (or none at all when it would change nothing), undoes and redoes to the same document,
// and places, orders, arranges and restyles the symbols as the numbers below say.
#include "ZHistoryReplay.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "document/arguments/ZString.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZSymbolOperations.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QUndoCommand>
#include <QUndoStack>

#include <functional>
#include <memory>

using Lib = ZTestTemplateLibrary;

namespace {

// A visual with a box of its own size that takes the size of the editor rectangle it is
// given; a negative width is kept as a flip in its attribute "flip", so the editor rectangle
// shows it and the document records it.
const QString kBoxGuid = QStringLiteral("7E57A1A1-0000-4000-8000-00000000B0C5");
const char kBoxQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolVisual {
    width: 100
    height: 80
    editorRect: Qt.rect(0, 0, width * attr.flip, height)
    onResetEditorRect: {
        attr.flip = rect.width < 0 ? -1 : 1
        width = Math.abs(rect.width)
        height = Math.abs(rect.height)
    }
    Item {
        width: parent.width
        height: parent.height
    }
    ZAttribute {
        id: attr
        property real flip: 1
    }
}
)";

const QString kUnknownGuid = QStringLiteral("00000000-DEAD-4000-8000-000000000000");

// The main stage's size in these tests.
constexpr double kPageWidth = 1000;
constexpr double kPageHeight = 600;

QUndoStack *stack()
{
    return history().undoStack();
}

ZStage *mainStage()
{
    return document().mainStage();
}

// The command of the last step, or null.
const QUndoCommand *lastStep()
{
    const int index = stack()->index();
    return index > 0 ? stack()->command(index - 1) : nullptr;
}

// A free symbol with a box visual of the rectangle's size, placed at its top-left corner.
ZSymbol *newBox(const QRectF &rect, const QString &name)
{
    auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kBoxGuid, {}));
    if (!visual)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->adjustEditorRectOnSelf(QRectF(QPointF(0, 0), rect.size()));
    symbol->setPosition(rect.topLeft());
    symbol->setName(name);
    return symbol;
}

// A box symbol on page; z 0 keeps the z the page gives it.
ZSymbol *place(ZPage *page, const QRectF &rect, const QString &name, double z = 0)
{
    ZSymbol *symbol = newBox(rect, name);
    page->appendSymbol(symbol);
    if (z != 0)
        symbol->setZ(z);
    return symbol;
}

ZSymbol *symbolNamed(const QString &name, ZPage *page = nullptr)
{
    return (page ? page : mainStage())->getSymbolByName(name);
}

QList<ZSymbol *> symbolsNamed(const QStringList &names, ZPage *page = nullptr)
{
    QList<ZSymbol *> symbols;
    for (const QString &name : names)
        symbols << symbolNamed(name, page);
    return symbols;
}

QList<QObject *> objects(const QList<ZSymbol *> &symbols)
{
    return QList<QObject *>(symbols.begin(), symbols.end());
}

// The names of the page's symbols, lowest z first.
QStringList layerOrder(ZPage *page = nullptr)
{
    return (page ? page : mainStage())->symbolChildrenName();
}

QStringList stageNames()
{
    QStringList names;
    for (const ZStage *stage : document().stages())
        names << stage->name();
    return names;
}

// A group symbol "G" on page holding box symbols of the given names; its page in groupPage.
ZSymbol *placeGroup(ZPage *page, const QStringList &children, ZPage **groupPage,
                    double rotation = 0)
{
    auto *group = new ZPage();
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(group, true);
    symbol->setName(QStringLiteral("G"));
    page->appendSymbol(symbol);
    double x = 0;
    for (const QString &name : children) {
        place(group, QRectF(x, 0, 100, 80), name);
        x += 150;
    }
    symbol->setRotationZ(rotation);
    *groupPage = group;
    return symbol;
}

// The value of the text argument of a text symbol, or a null text.
QString textOf(const ZSymbol *symbol)
{
    const QObject *attributes =
        symbol && symbol->visual() ? symbol->visual()->attribute() : nullptr;
    const auto *text = attributes
        ? qobject_cast<ZString *>(qvariant_cast<QObject *>(attributes->property("text")))
        : nullptr;
    return text ? text->value().toString() : QString();
}

// A free symbol of the text style visual carrying text.
ZSymbol *newText(const QString &text, const QString &name)
{
    auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(
        Lib::textStyleVisualGuid(), QVariantMap { { "text", text } }));
    if (!visual)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setName(name);
    return symbol;
}

ZSymbolFrame *newFrame()
{
    return qobject_cast<ZSymbolFrame *>(
        resource().createFrameByGuid(Lib::photoFrameGuid(), QVariant()));
}

// A group of one test effect.
ZSymbolEffectGroup *newEffects()
{
    auto *effects = new ZSymbolEffectGroup(nullptr);
    effects->appendEffect(
        qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(Lib::effectGuid(), {})));
    return effects;
}

// Records whether the in-macro flag was set while the document changed: follows the symbols
// of the main stage and of a group page, their visuals, the main stage's list and the stage
// list.
class FlagProbe
{
public:
    explicit FlagProbe(ZPage *groupPage = nullptr)
    {
        const auto record = [this] {
            m_changed = true;
            m_flagSeen = m_flagSeen || history().suspendBeginMacro();
        };
        QList<ZSymbol *> symbols = mainStage()->symbolChildren();
        if (groupPage)
            symbols += groupPage->symbolChildren();
        for (ZSymbol *symbol : symbols) {
            QObject::connect(symbol, &QQuickItem::xChanged, &m_context, record);
            QObject::connect(symbol, &QQuickItem::yChanged, &m_context, record);
            QObject::connect(symbol, &QQuickItem::zChanged, &m_context, record);
            QObject::connect(symbol, &ZSymbol::rotationZChanged, &m_context, record);
            QObject::connect(symbol, &ZSymbol::opacityVsChanged, &m_context, record);
            if (symbol->visual())
                QObject::connect(symbol->visual(), &ZSymbolVisual::editorRectChanged, &m_context,
                                 record);
        }
        QObject::connect(mainStage(), &ZPage::symbolChildrenChanged, &m_context, record);
        QObject::connect(&document(), &ZDocument::stagesChanged, &m_context, record);
    }

    bool changed() const { return m_changed; }
    bool flagSeen() const { return m_flagSeen; }

private:
    QObject m_context;
    bool m_changed = false;
    bool m_flagSeen = false;
};

QString replayFailure(const QList<ZHistoryReplay::Edit> &edits)
{
    QString failure;
    return ZHistoryReplay::run(edits, &failure) ? QString() : failure;
}

} // namespace

class TestZHistorySymbols : public QObject
{
    Q_OBJECT

public:
    // The operations of the step table.
    enum Operation {
        DeleteStages,
        MoveSymbols,
        MoveToTop,
        RemoveStages,
        MoveStages,
        Compose,
        Split,
        Order,
        Align,
        AlignOne,
        Layout,
        LayoutCenter,
        LayoutRefPage,
        LayoutCenterRefPage,
        Equal,
        MirrorLeftRight,
        MirrorUpDown,
        Rotate,
        ApplyFormat,
        RemoveSymbols,
        AddStage,
    };
    Q_ENUM(Operation)

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        Lib library(m_core.templateFolder());
        QVERIFY(library.addTextStyleVisual());
        QVERIFY(library.addTemplate(Lib::Visual, kBoxGuid, QStringLiteral("TT_VISUAL"), kBoxQml,
                                    QStringLiteral("Test box")));
        QVERIFY(m_core.start());
        explorer()->setSize(QSizeF(1000, 800));

        // Collected items are saved as the program saves them, then the library reads them.
        QVERIFY(Lib::addCollectedItems(m_core.resourceFolder()));
        resource().uninitialize();
        QVERIFY(resource().initialize(QUrl::fromLocalFile(m_core.templateFolder()),
                                      QUrl::fromLocalFile(m_core.resourceFolder())));
    }

    void cleanupTestCase() { m_core.stop(); }

    void init()
    {
        QVERIFY(document().create());
        // Shown again at its new size, so the view fits it as it will after every return.
        designer().setDesignPage(nullptr);
        mainStage()->setSize(QSizeF(kPageWidth, kPageHeight));
        designer().setDesignPage(mainStage());
        QCOMPARE(stack()->count(), 0);
    }

    void cleanup()
    {
        while (history().suspendBeginMacro())
            history().endMacro();
        designer().unselectAll();
        document().close();
        QCOMPARE(stack()->count(), 0);
    }

    void steps_data();
    void steps();
    void replaySequence();
    void moveSymbols_data();
    void moveSymbols();
    void moveStage_data();
    void moveStage();
    void align_data();
    void align();
    void turnedGroupIsLeftAlone_data();
    void turnedGroupIsLeftAlone();
    void layout_data();
    void layout();
    void equal_data();
    void equal();
    void mirror_data();
    void mirror();
    void rotateIsNotWrapped();
    void order_data();
    void order();
    void removeOnlyChildOfEnteredGroup_data();
    void removeOnlyChildOfEnteredGroup();
    void nothingToChangeLeavesNoStep();
    void removeSelectionOfStages();
    void newStageByTemplate_data();
    void newStageByTemplate();
    void addingNeedsAPage();
    void applyTextFormat();
    void addCollectedSymbol();
    void applyCollectedFormat();
    void collectedStage();

private:
    // Puts the document in the state the operation needs.
    void setUp(Operation operation);
    void run(Operation operation);

    ZekraCoreFixture m_core;
    // The page of the group that setUp made, if any.
    QPointer<ZPage> m_groupPage;
};

// --- One step each, under its macro text ---------------------------------------------------------

void TestZHistorySymbols::setUp(Operation operation)
{
    m_groupPage = nullptr;
    ZDesigner &d = designer();
    const QList<ZSymbol *> three { place(mainStage(), QRectF(100, 100, 100, 80), "A", 1),
                                   place(mainStage(), QRectF(260, 50, 50, 80), "B", 2),
                                   place(mainStage(), QRectF(450, 200, 200, 120), "C", 3) };
    place(mainStage(), QRectF(700, 300, 100, 80), "D", 4);
    for (int i = 0; i < 5; ++i) {
        auto *stage = new ZStage();
        stage->setName(QStringLiteral("S%1").arg(i));
        document().appendStage(stage);
    }
    switch (operation) {
    case AlignOne:
        d.select(three.first(), true);
        break;
    case Compose:
        // The last ones in the page's stored order: an undo gives symbols back at the end.
        d.select(symbolsNamed({ "C", "D" }), true);
        break;
    case DeleteStages:
        d.select(QList<ZStage *> { document().getStageAt(1), document().getStageAt(3) }, true);
        break;
    case Split: {
        ZPage *page = nullptr;
        placeGroup(mainStage(), { "X", "Y" }, &page);
        m_groupPage = page;
        break;
    }
    case ApplyFormat: {
        ZSymbol *text = newText(QStringLiteral("hello"), QStringLiteral("T"));
        mainStage()->appendSymbol(text);
        d.select(QList<ZSymbol *> { three.first(), text }, true);
        break;
    }
    default:
        d.select(three, true);
        break;
    }
}

void TestZHistorySymbols::run(Operation operation)
{
    ZHistory &h = history();
    const QList<QObject *> stageObjects { document().getStageAt(1), document().getStageAt(3) };
    switch (operation) {
    case DeleteStages:
        h.removeSelection();
        break;
    case MoveSymbols:
        h.moveSymbols(mainStage(), objects(symbolsNamed({ "C", "D" })), symbolNamed("A"));
        break;
    case MoveToTop:
        h.moveSymbols(mainStage(), objects(symbolsNamed({ "A", "B" })), nullptr);
        break;
    case RemoveStages:
        h.removeStages(stageObjects);
        break;
    case MoveStages:
        h.moveStage(stageObjects, document().getStageAt(0), false);
        break;
    case Compose:
        h.composeComponent(QString());
        break;
    case Split:
        h.splitComponent({ symbolNamed("G") });
        break;
    case Order:
        h.orderSelection(QStringLiteral("Bottom"));
        break;
    case Align:
        h.alignSelection(QStringLiteral("Left"), false);
        break;
    case AlignOne:
        h.alignSelection(QStringLiteral("Right"), false);
        break;
    case Layout:
        h.layoutSelection(QStringLiteral("Horizontal"), false);
        break;
    case LayoutCenter:
        h.layoutSelection(QStringLiteral("HorizontalCenter"), false);
        break;
    case LayoutRefPage:
        h.layoutSelection(QStringLiteral("Vertical"), true);
        break;
    case LayoutCenterRefPage:
        h.layoutSelection(QStringLiteral("VerticalCenter"), true);
        break;
    case Equal:
        h.equalSelection(QString());
        break;
    case MirrorLeftRight:
        h.mirror(QStringLiteral("LeftRight"));
        break;
    case MirrorUpDown:
        h.mirror(QStringLiteral("UpDown"));
        break;
    case Rotate:
        h.rotateSymbols(90);
        break;
    case ApplyFormat: {
        ZSymbol *source = newText(QStringLiteral("style"), QStringLiteral("source"));
        source->setOpacityVs(0.5);
        source->setFrame(newFrame(), true, false);
        source->setEffect(newEffects(), true);
        h.symbols().applySymbolFormat(designer().symbolSelection(), source, true);
        break;
    }
    case RemoveSymbols:
        h.removeSymbols(mainStage(), objects(symbolsNamed({ "C", "D" })));
        break;
    case AddStage:
        h.newStageByTemplate(2);
        break;
    }
}

void TestZHistorySymbols::steps_data()
{
    QTest::addColumn<Operation>("operation");
    // The macro text, or a null text for a single command outside any macro.
    QTest::addColumn<QString>("text");
    // Whether the in-macro flag is set while the commands run (beginMacro) or left alone.
    QTest::addColumn<bool>("flagSet");
    QTest::newRow("delete selected stages") << DeleteStages << "DeleteSelection" << true;
    QTest::newRow("drop symbols in the layer list") << MoveSymbols << "move symbols" << true;
    QTest::newRow("drop symbols on no symbol") << MoveToTop << "to top" << true;
    QTest::newRow("remove stages") << RemoveStages << "removeStages" << false;
    QTest::newRow("drop stages in the stage list") << MoveStages << "move froms" << false;
    QTest::newRow("group") << Compose << "Begin Compose" << false;
    QTest::newRow("ungroup") << Split << "split Component" << true;
    QTest::newRow("order") << Order << "order" << true;
    QTest::newRow("align") << Align << "align" << true;
    QTest::newRow("align one symbol to the page") << AlignOne << "align" << true;
    QTest::newRow("distribute") << Layout << "Layout" << true;
    QTest::newRow("distribute centres") << LayoutCenter << "LayoutCenter" << true;
    QTest::newRow("distribute over the page") << LayoutRefPage << "LayoutRefPage" << true;
    QTest::newRow("distribute centres over the page")
        << LayoutCenterRefPage << "LayoutCenterRefPage" << true;
    QTest::newRow("equal size") << Equal << "equal symbol" << true;
    QTest::newRow("mirror left and right") << MirrorLeftRight << "mirror left" << false;
    QTest::newRow("mirror up and down") << MirrorUpDown << "mirror updown" << false;
    QTest::newRow("rotate") << Rotate << "rotation symbols" << false;
    QTest::newRow("apply a format") << ApplyFormat << "apply symbol format" << false;
    QTest::newRow("remove two symbols") << RemoveSymbols << QString() << false;
    QTest::newRow("new stage") << AddStage << QString() << false;
}

// Each operation is exactly one undo step under its macro text, its undo and redo give the
// document back exactly, and the in-macro flag is set only for the macros meant to set it.
void TestZHistorySymbols::steps()
{
    QFETCH(Operation, operation);
    QFETCH(QString, text);
    QFETCH(bool, flagSet);
    setUp(operation);

    std::unique_ptr<FlagProbe> probe;
    const QString failure = replayFailure({ [&] {
        probe.reset(new FlagProbe(m_groupPage));
        run(operation);
    } });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(probe->changed());
    QCOMPARE(probe->flagSeen(), flagSet);
    const QUndoCommand *step = lastStep();
    QVERIFY(step);
    if (text.isNull()) {
        QCOMPARE(step->childCount(), 0);
    } else {
        QCOMPARE(step->text(), text);
        QVERIFY(step->childCount() > 0);
    }
}

// Several operations in a row undo and redo one after the other.
void TestZHistorySymbols::replaySequence()
{
    setUp(Align);
    const QString failure = replayFailure({
        [] { history().rotateSymbols(15); },
        [] { history().layoutSelection(QStringLiteral("Horizontal"), true); },
        [] { history().mirror(QStringLiteral("UpDown")); },
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// --- The layer list ------------------------------------------------------------------------------

void TestZHistorySymbols::moveSymbols_data()
{
    QTest::addColumn<QStringList>("moving");
    QTest::addColumn<QString>("dragTo");
    // The z of A to E afterwards (z 1 to 5 before); empty when nothing changes.
    QTest::addColumn<QList<double>>("z");
    QTest::addColumn<QString>("text");
    const double third = 0.5 / 13;
    QTest::newRow("three onto the first child")
        << QStringList { "E", "C", "D" } << "A"
        << QList<double> { 1, 2, 0.5 + third, 0.5 + 2 * third, 0.5 + 3 * third } << "move symbols";
    QTest::newRow("two onto the fourth child")
        << QStringList { "B", "A" } << "D" << QList<double> { 3 + 1.0 / 12, 3 + 2.0 / 12, 3, 4, 5 }
        << "move symbols";
    QTest::newRow("to the top, keeping their order")
        << QStringList { "B", "A" } << QString() << QList<double> { 6, 7, 3, 4, 5 } << "to top";
    QTest::newRow("block onto one of its own")
        << QStringList { "B", "C", "D" } << "C" << QList<double>() << QString();
    QTest::newRow("topmost block to the top")
        << QStringList { "D", "E" } << QString() << QList<double>() << QString();
    QTest::newRow("a symbol of another page")
        << QStringList { "A", "X" } << "C" << QList<double>() << QString();
}

// A drop puts the symbols between the child below the target (half the lowest z below the
// first child) and the target, in the lower part of that gap, keeping their order.
void TestZHistorySymbols::moveSymbols()
{
    QFETCH(QStringList, moving);
    QFETCH(QString, dragTo);
    QFETCH(QList<double>, z);
    QFETCH(QString, text);
    const QStringList names { "A", "B", "C", "D", "E" };
    for (int i = 0; i < names.size(); ++i)
        place(mainStage(), QRectF(i * 120, 0, 100, 80), names.at(i), i + 1);
    auto *other = new ZStage();
    document().appendStage(other);
    place(other, QRectF(0, 0, 100, 80), "X");
    QList<QObject *> symbols;
    for (const QString &name : moving)
        symbols << (name == "X" ? other->getSymbolByName(name) : symbolNamed(name));

    history().moveSymbols(mainStage(), symbols, dragTo.isEmpty() ? nullptr : symbolNamed(dragTo));

    if (z.isEmpty()) {
        QCOMPARE(stack()->count(), 0);
        return;
    }
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->undoText(), text);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(symbolNamed(names.at(i))->z(), z.at(i));
}

// --- The stage list ------------------------------------------------------------------------------

void TestZHistorySymbols::moveStage_data()
{
    QTest::addColumn<QList<int>>("moving");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("lowerHalf");
    // The stage order afterwards; the same order when only the list is refreshed.
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("stepped");
    QTest::newRow("2 and 4 onto 0, upper half")
        << QList<int> { 4, 2 } << 0 << false << "S2 S4 S0 S1 S3 S5" << true;
    QTest::newRow("2 and 4 onto 0, lower half")
        << QList<int> { 2, 4 } << 0 << true << "S0 S2 S4 S1 S3 S5" << true;
    QTest::newRow("1 onto 4, lower half")
        << QList<int> { 1 } << 4 << true << "S0 S2 S3 S4 S1 S5" << true;
    QTest::newRow("0 and 1 onto 5, upper half")
        << QList<int> { 0, 1 } << 5 << false << "S2 S3 S4 S5 S0 S1" << true;
    QTest::newRow("block onto itself")
        << QList<int> { 2, 3 } << 3 << false << "S0 S1 S2 S3 S4 S5" << false;
}

// The dropped stages arrive as one block in their order, in one step; a block dropped onto
// itself only refreshes the list.
void TestZHistorySymbols::moveStage()
{
    QFETCH(QList<int>, moving);
    QFETCH(int, target);
    QFETCH(bool, lowerHalf);
    QFETCH(QString, order);
    QFETCH(bool, stepped);
    for (int i = 0; i < 6; ++i) {
        auto *stage = new ZStage();
        stage->setName(QStringLiteral("S%1").arg(i));
        document().appendStage(stage);
    }
    QList<QObject *> froms;
    for (int index : moving)
        froms << document().getStageAt(index);
    QSignalSpy refreshed(&document(), &ZDocument::stagesChanged);

    history().moveStage(froms, document().getStageAt(target), lowerHalf);

    QCOMPARE(stageNames().join(' '), order);
    QCOMPARE(stack()->count(), stepped ? 1 : 0);
    if (stepped) {
        QCOMPARE(stack()->undoText(), QStringLiteral("move froms"));
        history().undo();
        QCOMPARE(stageNames().join(' '), QStringLiteral("S0 S1 S2 S3 S4 S5"));
    } else {
        QCOMPARE(refreshed.count(), 1);
    }
}

// --- Alignment and distribution ------------------------------------------------------------------

void TestZHistorySymbols::align_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("args");
    QTest::addColumn<bool>("refPage");
    // The symbols' editor rectangles' top-left corners afterwards.
    QTest::addColumn<QList<QPointF>>("corners");
    // A at (100, 100) 100 x 80, B at (260, 50) 50 x 80, C at (450, 200) 200 x 120; the page
    // is 1000 x 600.
    QTest::newRow("one symbol to the page's right edge")
        << 1 << "Right" << false << QList<QPointF> { { 900, 100 } };
    QTest::newRow("one symbol to the page's middle")
        << 1 << "Vertical" << true << QList<QPointF> { { 100, 260 } };
    QTest::newRow("one symbol, a centre text of distribution")
        << 1 << "HorizontalCenter" << false << QList<QPointF> { { 100, 100 } };
    QTest::newRow("left edges") << 3 << "Left" << false
                                << QList<QPointF> { { 100, 100 }, { 100, 50 }, { 100, 200 } };
    QTest::newRow("right edges") << 3 << "Right" << false
                                 << QList<QPointF> { { 550, 100 }, { 600, 50 }, { 450, 200 } };
    QTest::newRow("top edges") << 3 << "Top" << false
                               << QList<QPointF> { { 100, 50 }, { 260, 50 }, { 450, 50 } };
    QTest::newRow("bottom edges on the page")
        << 3 << "Bottom" << true << QList<QPointF> { { 100, 520 }, { 260, 520 }, { 450, 480 } };
    QTest::newRow("centres on one vertical line")
        << 3 << "Horizontal" << false << QList<QPointF> { { 325, 100 }, { 350, 50 }, { 275, 200 } };
    QTest::newRow("centres on the page's horizontal middle")
        << 3 << "Vertical" << true << QList<QPointF> { { 100, 260 }, { 260, 260 }, { 450, 240 } };
}

void TestZHistorySymbols::align()
{
    QFETCH(int, count);
    QFETCH(QString, args);
    QFETCH(bool, refPage);
    QFETCH(QList<QPointF>, corners);
    setUp(Align);
    const QList<ZSymbol *> symbols = symbolsNamed({ "A", "B", "C" }).mid(0, count);
    designer().select(symbols, true);

    history().alignSelection(args, refPage);

    for (int i = 0; i < count; ++i)
        QCOMPARE(symbols.at(i)->editorRectOnParent().topLeft(), corners.at(i));
    const bool moved = corners.first() != QPointF(100, 100) || count > 1;
    QCOMPARE(stack()->count(), moved ? 1 : 0);
    if (moved)
        QCOMPARE(stack()->undoText(), QStringLiteral("align"));
}

void TestZHistorySymbols::turnedGroupIsLeftAlone_data()
{
    QTest::addColumn<double>("groupRotation");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("moves");
    QTest::newRow("two in a turned group") << 30.0 << 2 << false;
    QTest::newRow("one in a turned group") << 30.0 << 1 << false;
    QTest::newRow("two in a group turned a whole turn") << 360.0 << 2 << true;
    QTest::newRow("two in an upright group") << 0.0 << 2 << true;
}

// Inside a group turned on screen, aligning and distributing do nothing: the group's axes are
// not the page's.
void TestZHistorySymbols::turnedGroupIsLeftAlone()
{
    QFETCH(double, groupRotation);
    QFETCH(int, count);
    QFETCH(bool, moves);
    ZPage *groupPage = nullptr;
    placeGroup(mainStage(), { "X", "Y", "Z" }, &groupPage, groupRotation);
    symbolNamed("Y", groupPage)->setY(40);
    symbolNamed("Z", groupPage)->setX(500);
    designer().setDesignPage(groupPage);
    designer().select(symbolsNamed({ "X", "Y", "Z" }, groupPage).mid(0, count), true);

    history().alignSelection(QStringLiteral("Bottom"), false);
    history().layoutSelection(QStringLiteral("Horizontal"), true);

    QCOMPARE(stack()->count(), moves ? 2 : 0);
}

void TestZHistorySymbols::layout_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<bool>("refPage");
    QTest::addColumn<QList<QRectF>>("rects");
    // The new starts (left or top edges) of the symbols, in the order of rects.
    QTest::addColumn<QList<double>>("starts");
    const QList<QRectF> row {
        { 0, 0, 100, 80 }, { 150, 0, 50, 80 }, { 300, 0, 200, 80 }, { 900, 0, 100, 80 }
    };
    // Gaps 50, 100 and 400 become 550 / 3 each; centres 50 .. 950 go in steps of 300.
    const double gap = 550.0 / 3;
    QTest::newRow("equal gaps") << "Horizontal" << false << row
                                << QList<double> { 0, 100 + gap, 150 + 2 * gap, 900 };
    QTest::newRow("equal centre steps")
        << "HorizontalCenter" << false << row << QList<double> { 0, 325, 550, 900 };
    QTest::newRow("equal gaps over the page, given in another order")
        << "Horizontal" << true << QList<QRectF> { row.at(2), row.at(0), row.at(3), row.at(1) }
        << QList<double> { 480, 110, 790, 320 };
    QTest::newRow("centres over the page")
        << "HorizontalCenter" << true << row << QList<double> { 150, 375, 500, 750 };
    QTest::newRow("wider than the page together")
        << "Horizontal" << true
        << QList<QRectF> { { 10, 0, 400, 80 }, { 20, 100, 300, 80 }, { 30, 200, 500, 80 } }
        << QList<double> { 0, 250, 500 };
    QTest::newRow("rows of a column over the page")
        << "VerticalCenter" << true
        << QList<QRectF> { { 0, 0, 100, 80 }, { 0, 10, 100, 80 }, { 0, 20, 100, 80 } }
        << QList<double> { 110, 260, 410 };
    QTest::newRow("equal gaps in a column")
        << "Vertical" << false
        << QList<QRectF> { { 0, 0, 100, 100 }, { 0, 500, 100, 50 }, { 0, 120, 100, 80 } }
        << QList<double> { 0, 500, 260 };
}

void TestZHistorySymbols::layout()
{
    QFETCH(QString, args);
    QFETCH(bool, refPage);
    QFETCH(QList<QRectF>, rects);
    QFETCH(QList<double>, starts);
    QList<ZSymbol *> symbols;
    for (int i = 0; i < rects.size(); ++i)
        symbols << place(mainStage(), rects.at(i), QString::number(i));
    designer().select(symbols, true);

    history().layoutSelection(args, refPage);

    const bool horizontal = args.startsWith(QLatin1String("Horizontal"));
    for (int i = 0; i < symbols.size(); ++i) {
        const QRectF r = symbols.at(i)->editorRectOnParent();
        QCOMPARE(horizontal ? r.left() : r.top(), starts.at(i));
    }
    QCOMPARE(stack()->count(), 1);
}

// --- Equal size, mirror and rotation -------------------------------------------------------------

void TestZHistorySymbols::equal_data()
{
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::addColumn<QString>("args");
    QTest::addColumn<QList<QSizeF>>("expected");
    QTest::addColumn<QString>("message");
    QTest::newRow("one symbol takes the design page's size")
        << QList<QSizeF> { { 100, 80 } } << "width" << QList<QSizeF> { { kPageWidth, 80 } }
        << QString();
    QTest::newRow("both sizes of the first")
        << QList<QSizeF> { { 100, 80 }, { 50, 20 }, { 300, 200 } } << "both"
        << QList<QSizeF> { { 100, 80 }, { 100, 80 }, { 100, 80 } } << QString();
    QTest::newRow("height of the first") << QList<QSizeF> { { 100, 80 }, { 50, 20 } } << "height"
                                         << QList<QSizeF> { { 100, 80 }, { 50, 80 } } << QString();
    QTest::newRow("first without width") << QList<QSizeF> { { 0, 80 }, { 50, 20 } } << "width"
                                         << QList<QSizeF> { { 0, 80 }, { 50, 20 } }
                                         << "equalSelection: the first symbol has no area";
    QTest::newRow("another without height")
        << QList<QSizeF> { { 100, 80 }, { 50, 0 }, { 30, 30 } } << "width"
        << QList<QSizeF> { { 100, 80 }, { 50, 0 }, { 100, 30 } }
        << "equalSelection: a symbol without area keeps its size";
}

void TestZHistorySymbols::equal()
{
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(QString, args);
    QFETCH(QList<QSizeF>, expected);
    QFETCH(QString, message);
    QList<ZSymbol *> symbols;
    for (const QSizeF &size : sizes)
        symbols << place(mainStage(), QRectF(QPointF(10, 10), size), QString());
    designer().select(symbols, true);
    // What equalSelection leaves alone is told as a warning of the history.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(message));

    history().equalSelection(args);

    for (int i = 0; i < symbols.size(); ++i)
        QCOMPARE(symbols.at(i)->editorRectOnSelf(), QRectF(QPointF(0, 0), expected.at(i)));
    QCOMPARE(stack()->count(), sizes == expected ? 0 : 1);
}

void TestZHistorySymbols::mirror_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<double>("expected");
    QTest::newRow("up and down at 30") << "UpDown" << 30.0 << 150.0;
    QTest::newRow("up and down at 250") << "UpDown" << 250.0 << 290.0;
    QTest::newRow("up and down at -30") << "UpDown" << -30.0 << 210.0;
    QTest::newRow("left and right at 30") << "LeftRight" << 30.0 << 330.0;
    QTest::newRow("left and right upright") << "LeftRight" << 0.0 << 360.0;
}

// A mirrored symbol turns, shows its content flipped (negated editor width) and keeps its
// centre where it was.
void TestZHistorySymbols::mirror()
{
    QFETCH(QString, args);
    QFETCH(double, rotation);
    QFETCH(double, expected);
    ZSymbol *symbol = place(mainStage(), QRectF(200, 150, 100, 80), "A");
    symbol->setRotationZ(rotation);
    const QPointF centre = symbol->editorRectOnParent().center();
    designer().select(symbol, true);

    history().mirror(args);

    QCOMPARE(symbol->rotationZ(), expected);
    QCOMPARE(symbol->editorRectOnSelf(), QRectF(0, 0, -100, 80));
    QVERIFY(QLineF(symbol->editorRectOnParent().center(), centre).length() < 1e-9);
    QCOMPARE(stack()->count(), 1);
    history().undo();
    QCOMPARE(symbol->rotationZ(), rotation);
    QCOMPARE(symbol->editorRectOnSelf(), QRectF(0, 0, 100, 80));
}

void TestZHistorySymbols::rotateIsNotWrapped()
{
    ZSymbol *a = place(mainStage(), QRectF(0, 0, 100, 80), "A");
    ZSymbol *b = place(mainStage(), QRectF(200, 0, 100, 80), "B");
    a->setRotationZ(300);
    designer().select(QList<ZSymbol *> { a, b }, true);

    history().rotateSymbols(90);

    QCOMPARE(a->rotationZ(), 390.0);
    QCOMPARE(b->rotationZ(), 90.0);
    QCOMPARE(stack()->count(), 1);

    // A stage selection has no symbols to turn.
    auto *stage = new ZStage();
    document().appendStage(stage);
    designer().select(stage, true);
    history().rotateSymbols(90);
    history().mirror(QStringLiteral("LeftRight"));
    QCOMPARE(stack()->count(), 1);
}

void TestZHistorySymbols::order_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("layers");
    // A to D at z 1 to 4; B and C selected.
    QTest::newRow("to the top") << "Top"
                                << "A D B C";
    QTest::newRow("to the bottom") << "Bottom"
                                   << "B C A D";
    QTest::newRow("one layer forward") << "Forward"
                                       << "A D B C";
    QTest::newRow("one layer back") << "Back"
                                    << "B C A D";
    QTest::newRow("another text") << "Sideways"
                                  << "A B C D";
}

void TestZHistorySymbols::order()
{
    QFETCH(QString, args);
    QFETCH(QString, layers);
    const QStringList names { "A", "B", "C", "D" };
    for (int i = 0; i < names.size(); ++i)
        place(mainStage(), QRectF(0, 0, 100, 80), names.at(i), i + 1);
    designer().select(symbolsNamed({ "B", "C" }), true);
    QSignalSpy selectionChanged(&designer(), &ZDesigner::symbolSelectionChanged);

    history().orderSelection(args);

    QCOMPARE(layerOrder().join(' '), layers);
    QCOMPARE(stack()->count(), layers == "A B C D" ? 0 : 1);
    QCOMPARE(selectionChanged.count(), 1);

    // Nothing selected: nothing at all.
    designer().unselectAll();
    selectionChanged.clear();
    history().orderSelection(QStringLiteral("Top"));
    QCOMPARE(selectionChanged.count(), 0);
}

// --- Removing ------------------------------------------------------------------------------------

void TestZHistorySymbols::removeOnlyChildOfEnteredGroup_data()
{
    QTest::addColumn<bool>("asList");
    QTest::addColumn<int>("children");
    QTest::newRow("the only child") << false << 1;
    QTest::newRow("the only child as a list") << true << 1;
    QTest::newRow("all children") << true << 2;
}

// Emptying an entered group removes the group itself and leaves it for the page above.
void TestZHistorySymbols::removeOnlyChildOfEnteredGroup()
{
    QFETCH(bool, asList);
    QFETCH(int, children);
    place(mainStage(), QRectF(0, 0, 100, 80), "A");
    ZPage *groupPage = nullptr;
    const QStringList names = QStringList { "X", "Y" }.mid(0, children);
    ZSymbol *group = placeGroup(mainStage(), names, &groupPage);
    designer().setDesignPage(groupPage);

    if (asList)
        history().removeSymbols(groupPage, objects(symbolsNamed(names, groupPage)));
    else
        history().removeSymbol(groupPage, symbolNamed("X", groupPage));

    QCOMPARE(designer().designPage(), mainStage());
    QCOMPARE(group->page(), nullptr);
    QCOMPARE(groupPage->symbolChildrenCount(), children);
    QCOMPARE(stack()->count(), 1);
    history().undo();
    QCOMPARE(group->page(), mainStage());
    QCOMPARE(layerOrder().join(' '), QStringLiteral("A G"));
}

// Operations that would change nothing push nothing, so the redo history survives them.
void TestZHistorySymbols::nothingToChangeLeavesNoStep()
{
    ZSymbol *a = place(mainStage(), QRectF(0, 0, 100, 80), "A");
    ZSymbol *b = place(mainStage(), QRectF(300, 0, 100, 80), "B");
    auto *other = new ZStage();
    document().appendStage(other);
    ZSymbol *x = place(other, QRectF(0, 0, 100, 80), "X");
    designer().select(a, true);
    history().rotateSymbols(45);
    history().undo();
    QVERIFY(history().canRedo());

    history().removeSymbols(mainStage(), { x, &document() });
    history().removeSymbols(nullptr, { a });
    history().removeSymbol(mainStage(), x);
    history().removeStages({ other, mainStage() });
    ZStage loose;
    history().removeStages({ &loose });
    history().removeStage(mainStage());
    designer().select(QList<ZSymbol *> { a, b }, true);
    history().layoutSelection(QStringLiteral("Horizontal"), false);
    history().layoutSelection(QStringLiteral("Diagonal"), false);
    history().alignSelection(QStringLiteral("Middle"), false);
    history().modifySymbolsPosition({ a, b }, { QPointF(1, 1) });
    history().moveStage({ mainStage() }, other, false);

    QVERIFY(history().canRedo());
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->index(), 0);
    QCOMPARE(other->symbolChildrenCount(), 1);
    QCOMPARE(document().stageCount(), 1);
}

void TestZHistorySymbols::removeSelectionOfStages()
{
    setUp(DeleteStages);
    // The main stage never joins a selection of several stages, and is never removed.
    designer().select(
        QList<ZStage *> { mainStage(), document().getStageAt(1), document().getStageAt(3) }, true);
    history().removeSelection();
    QCOMPARE(stageNames().join(' '), QStringLiteral("S0 S2 S4"));
    QVERIFY(mainStage());
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->undoText(), QStringLiteral("DeleteSelection"));
    history().undo();
    QCOMPARE(stageNames().join(' '), QStringLiteral("S0 S1 S2 S3 S4"));
}

// --- Stages --------------------------------------------------------------------------------------

void TestZHistorySymbols::newStageByTemplate_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QString>("order");
    const QSizeF own = ZStage().size();
    QTest::newRow("appended, own size") << -1 << own << "S0 S1 S2 new";
    QTest::newRow("first, the main stage's size")
        << 0 << QSizeF(kPageWidth, kPageHeight) << "new S0 S1 S2";
    QTest::newRow("third, the second's size") << 2 << QSizeF(300, 200) << "S0 S1 new S2";
    QTest::newRow("far beyond the list, own size") << 9 << own << "S0 S1 S2 new";
}

// A new empty stage takes the size of the stage before it, and the document owns it.
void TestZHistorySymbols::newStageByTemplate()
{
    QFETCH(int, index);
    QFETCH(QSizeF, size);
    QFETCH(QString, order);
    const QList<QSizeF> sizes { { 800, 500 }, { 300, 200 }, { 640, 640 } };
    for (int i = 0; i < sizes.size(); ++i) {
        auto *stage = new ZStage();
        stage->setName(QStringLiteral("S%1").arg(i));
        stage->setSize(sizes.at(i));
        document().appendStage(stage);
    }
    ZStage *stage = history().newStageByTemplate(index);
    QVERIFY(stage);
    stage->setName(QStringLiteral("new"));
    QCOMPARE(stage->size(), size);
    QCOMPARE(stageNames().join(' '), order);
    QCOMPARE(QQmlEngine::objectOwnership(stage), QQmlEngine::CppOwnership);
    QCOMPARE(designer().designPage(), stage);
    QCOMPARE(stack()->count(), 1);

    // An unknown GUID gives an empty stage of its own size.
    ZStage *unknown = history().newStageByTemplate(0, kUnknownGuid);
    QVERIFY(unknown);
    QCOMPARE(unknown->size(), ZStage().size());
}

// --- Adding symbols ------------------------------------------------------------------------------

// The operations that need a page do nothing without one (QML may pass null), and make
// nothing they would have to throw away.
void TestZHistorySymbols::addingNeedsAPage()
{
    std::unique_ptr<ZSymbol> symbol(newBox(QRectF(0, 0, 100, 80), "A"));
    history().addSymbol(nullptr, symbol.get());
    history().addSymbol(mainStage(), nullptr);
    history().addSymbols(nullptr, { symbol.get() });
    history().addSymbols(mainStage(), {});
    history().addSymbols(mainStage(), { nullptr });
    QVERIFY(!history().addSymbolByGuid(kUnknownGuid));
    QCOMPARE(stack()->count(), 0);
    QCOMPARE(symbol->page(), nullptr);

    history().addSymbols(mainStage(), { symbol.get(), newBox(QRectF(0, 0, 50, 50), "B") });
    QCOMPARE(layerOrder().join(' '), QStringLiteral("A B"));
    symbol.release();
    QCOMPARE(stack()->count(), 1);
}

// --- Formats -------------------------------------------------------------------------------------

// A text target is replaced by a copy of the text source that carries the target's text,
// centred where the target was; other targets take the source's opacity and lose the frame
// and effects the source does not have.
void TestZHistorySymbols::applyTextFormat()
{
    ZSymbol *box = place(mainStage(), QRectF(0, 0, 100, 80), "A");
    box->setFrame(newFrame(), true, false);
    box->setEffect(newEffects(), true);
    ZSymbol *target = newText(QStringLiteral("hello"), QStringLiteral("T"));
    mainStage()->appendSymbol(target);
    target->setPosition(QPointF(400, 300));
    const QPointF centre = target->bbx().center();
    ZSymbol *source = newText(QStringLiteral("style"), QStringLiteral("S"));
    source->setOpacityVs(0.25);
    QPointer<ZSymbol> sourceGuard(source);

    const QList<ZSymbol *> result =
        history().symbols().applySymbolFormat({ target, box }, source, true);

    QVERIFY(!sourceGuard);
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.first(), box);
    ZSymbol *copy = result.last();
    QVERIFY(copy != target);
    QCOMPARE(copy->page(), mainStage());
    QCOMPARE(target->page(), nullptr);
    QCOMPARE(textOf(copy), QStringLiteral("hello"));
    QCOMPARE(copy->bbx().center(), centre);
    for (ZSymbol *symbol : result) {
        QCOMPARE(symbol->opacityVs(), 0.25);
        QCOMPARE(symbol->frame(), nullptr);
        QCOMPARE(symbol->effect(), nullptr);
    }
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->undoText(), QStringLiteral("apply symbol format"));

    history().undo();
    QCOMPARE(target->page(), mainStage());
    QCOMPARE(layerOrder().join(' '), QStringLiteral("A T"));
    QCOMPARE(box->opacityVs(), 1.0);
    QVERIFY(box->frame());
    QVERIFY(box->effect());

    // A framed source with effects gives each target a copy of its frame and effects; a
    // text target keeps its symbol when the source is no text.
    std::unique_ptr<ZSymbol> framed(newBox(QRectF(0, 0, 10, 10), "F"));
    framed->setFrame(newFrame(), true, false);
    framed->setEffect(newEffects(), true);
    const QList<ZSymbol *> restyled =
        history().symbols().applySymbolFormat({ target, box }, framed.get(), false);
    QCOMPARE(restyled, (QList<ZSymbol *> { target, box }));
    for (ZSymbol *symbol : restyled) {
        QVERIFY(symbol->frame() && symbol->frame() != framed->frame());
        QCOMPARE(symbol->frame()->guidTemplate(), Lib::photoFrameGuid());
        QVERIFY(symbol->effect() && symbol->effect() != framed->effect());
        QCOMPARE(symbol->effect()->count(), 1);
    }

    // No source, or no targets, changes nothing; the source goes when asked.
    QCOMPARE(history().symbols().applySymbolFormat({ box }, nullptr, true),
             QList<ZSymbol *> { box });
    QPointer<ZSymbol> unused(newText(QString(), QString()));
    QCOMPARE(history().symbols().applySymbolFormat({}, unused, true), QList<ZSymbol *>());
    QVERIFY(!unused);
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->index(), 1);
}

// --- Collected items -----------------------------------------------------------------------------

// The library panel's "add" puts the collected symbol in the middle of the view, as one step.
void TestZHistorySymbols::addCollectedSymbol()
{
    history().addSymbolByGuid(kUnknownGuid);
    QCOMPARE(stack()->count(), 0);

    history().addSymbolByGuid(Lib::collectedSymbolGuid());
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(mainStage()->symbolChildrenCount(), 1);
    ZSymbol *symbol = mainStage()->symbolChildren().first();
    QCOMPARE(symbol->opacityVs(), 0.5);
    QCOMPARE(QQmlEngine::objectOwnership(symbol), QQmlEngine::CppOwnership);
    ZExplorer *view = explorer();
    const QPointF viewCentre =
        view->mapToItem(mainStage(), QPointF(view->width() * 0.5, view->height() * 0.5));
    QVERIFY(QLineF(symbol->bbx().center(), viewCentre).length() < 1e-6);
    // Not selected outside mobile mode.
    QVERIFY(designer().noSelection());
    history().undo();
    QCOMPARE(mainStage()->symbolChildrenCount(), 0);
}

// Applying a collected text style swaps the selected text for a restyled copy, which ends up
// selected.
void TestZHistorySymbols::applyCollectedFormat()
{
    ZSymbol *target = newText(QStringLiteral("words"), QStringLiteral("T"));
    mainStage()->appendSymbol(target);
    designer().select(target, true);

    history().applyAllFromatByGuid(kUnknownGuid);
    QCOMPARE(stack()->count(), 0);
    history().applyAllFromatByGuid(Lib::collectedTextStyleGuid());

    QCOMPARE(stack()->count(), 1);
    const QList<ZSymbol *> selection = designer().symbolSelection();
    QCOMPARE(selection.size(), 1);
    QVERIFY(selection.first() != target);
    QCOMPARE(textOf(selection.first()), QStringLiteral("words"));
    QCOMPARE(selection.first()->opacityVs(), 0.75);
    QCOMPARE(target->page(), nullptr);
}

// A collected stage keeps its own size and content.
void TestZHistorySymbols::collectedStage()
{
    ZStage *stage = history().newStageByTemplate(-1, Lib::collectedStageGuid());
    QVERIFY(stage);
    QCOMPARE(stage->size(), QSizeF(640, 480));
    QCOMPARE(stage->symbolChildrenCount(), 1);
    QCOMPARE(document().stageCount(), 1);
    QCOMPARE(stack()->count(), 1);
}

ZEKRA_TEST_MAIN(TestZHistorySymbols)
#include "tst_zhistorysymbols.moc"
